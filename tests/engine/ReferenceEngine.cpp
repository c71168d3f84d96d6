#include "ReferenceEngine.h"
#include "engine/BandControls.h"
#include "engine/BandSplit.h"
#include "engine/Diffusion.h"
#include "engine/Drive.h"
#include "engine/OutputStage.h"
#include "engine/Oversampler.h"
#include "engine/Punch.h"
#include "engine/Stereo.h"

using namespace tklumaris::engine;

//==============================================================================
namespace
{
void startRamp (ReferenceEngine::Ramp& ramp, double rate, double seconds, float value)
{
    ramp.reset (rate, seconds);
    ramp.setCurrentAndTargetValue (value);
}
} // namespace

void ReferenceEngine::prepare (double sr, int block)
{
    sampleRate = sr;
    maxBlockSize = juce::jmax (1, block);
    scopeFifo.reset();
    source.synchroniseControls();

    dryBuffer.setSize (2, maxBlockSize);
    splitBuffer.setSize (2, maxBlockSize);

    // Every path and dry copy lands on the next whole sample after the slowest
    // path's latency; the 8x path has the same first stages as the 4x one plus
    // a third, so it is the slowest.
    float slowestPath = 0.0f;

    for (int b = 0; b < numBands; ++b)
    {
        bandBuffers[(size_t) b].setSize (2, maxBlockSize);
        bandDryBuffers[(size_t) b].setSize (2, maxBlockSize);

        for (int p = 0; p < numPaths; ++p)
        {
            auto& pipeline = pipelines[(size_t) b][(size_t) p];
            preparePipeline (pipeline, b, p, sr);
            slowestPath = juce::jmax (slowestPath, pipeline.oversampler->getLatencyInSamples());
        }
    }

    latency = (int) std::ceil (slowestPath);
    const juce::dsp::ProcessSpec spec { sr, (juce::uint32) maxBlockSize, 2 };

    for (int b = 0; b < numBands; ++b)
    {
        auto& bandDelay = bandDryDelays[(size_t) b];
        bandDelay.setMaximumDelayInSamples (maxDelaySamples);
        bandDelay.prepare (spec);
        bandDelay.setDelay ((float) latency);
        bandDelay.reset();

        for (auto& pipeline : pipelines[(size_t) b])
        {
            const auto makeup = latencyMakeupSamples (*pipeline.oversampler, latency);
            pipeline.latencyMakeup.setSize (2, makeup);
            pipeline.latencyMakeup.clear();
            pipeline.latencyMakeupPos = 0;

            const auto factor = (float) pipeline.oversampler->getOversamplingFactor();
            const auto pathLatency = pipeline.oversampler->getLatencyInSamples() + (float) makeup / factor;
            pipeline.alignDelay.prepare (spec);
            pipeline.alignDelay.setDelay ((float) latency - pathLatency);
            pipeline.alignDelay.reset();
        }
    }

    dryDelay.prepare (spec);
    dryDelay.setDelay ((float) latency);
    dryDelay.reset();

    std::fill (&crossoverState[0][0][0], &crossoverState[0][0][0] + maxCrossoverStages * numCrossovers * 2, 0.0f);
    dryMeanSquare = 0.0f;
    wetMeanSquare = 0.0f;

    const auto splitStyle = choiceIndex (source.rawSplitStyle->load(), 3);

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
    {
        startRamp (crossoverFrequency[k], sr, crossoverRampSeconds, source.rawXover[k]->load());
        startRamp (crossoverOrder[k], sr, crossoverRampSeconds,
                   source.rawSlope[k]->load() + 1.0f + (float) splitStyleExtraStages[splitStyle]);
    }

    const auto heard = audibilityTargets (source.bandRefs);
    for (size_t b = 0; b < (size_t) numBands; ++b)
        startRamp (bandAudibility[b], sr, bandRampSeconds, heard[b]);

    startRamp (inputGain, sr, bandRampSeconds, gainFromDecibels (source.rawInput->load()));
    startRamp (outputGain, sr, bandRampSeconds, gainFromDecibels (source.rawOutput->load()));
    startRamp (mixAmount, sr, bandRampSeconds, source.rawMix->load() * 0.01f);
    startRamp (hqBlend, sr, bandRampSeconds, source.rawHq->load());
    startRamp (bypassBlend, sr, bandRampSeconds, source.rawBypass->load());
    autoGainValue.setCurrentAndTargetValue (1.0f);
}

void ReferenceEngine::preparePipeline (Pipeline& pipeline, int band, int path, double hostRate)
{
    pipeline.oversampler = makePathOversampler (path);
    pipeline.oversampler->initProcessing ((size_t) maxBlockSize);
    pipeline.oversampler->reset();

    pipeline.workBuffer.setSize (2, maxBlockSize);

    const auto rate = hostRate * (double) pipeline.oversampler->getOversamplingFactor();
    pipeline.midHistory.assign (midHistoryLength (rate), 0.0f);
    pipeline.midWritePos = 0;

    for (auto* state : { pipeline.fastEnvelope, pipeline.slowEnvelope, pipeline.diffuseLowpass,
                         pipeline.dcBlockIn, pipeline.dcBlockOut })
        state[0] = state[1] = 0.0f;

    const auto targets = bandTargets (source.bandRefs[(size_t) band], ListenRule::ignored);
    const auto ramps = bandRamps (pipeline);
    for (size_t c = 0; c < ramps.size(); ++c)
        startRamp (*ramps[c], rate, bandRampSeconds, targets[c]);
}

//==============================================================================
// Three crossovers in series, each a cascade of identical one-pole low-passes:
// crossover k takes its low band out of what it receives and hands the rest
// on, so the four bands always add up to the input.  All twenty stages run at
// every sample; the (gliding, fractional) order only picks and blends two
// adjacent stage outputs, so slope changes never jump.
void ReferenceEngine::splitBands (int numSamples)
{
    const auto rate = (float) sampleRate;
    const auto highest = highestCrossoverFrequency (rate);
    const auto targets = limitCrossoverFrequencies (source.rawXover[0]->load(), source.rawXover[1]->load(), source.rawXover[2]->load(), rate);
    const auto splitStyle = source.rawSplitStyle->load();

    for (int k = 0; k < numCrossovers; ++k)
    {
        auto& band = bandBuffers[(size_t) k];
        auto& orderRamp = crossoverOrder[(size_t) k];
        auto& frequencyRamp = crossoverFrequency[(size_t) k];

        for (int ch = 0; ch < 2; ++ch)
            band.copyFrom (ch, 0, splitBuffer, ch, 0, numSamples);

        orderRamp.setTargetValue ((float) crossoverStageCount (source.rawSlope[(size_t) k]->load(), splitStyle));
        frequencyRamp.setTargetValue (targets.frequency[k]);

        float* low[2] { band.getWritePointer (0), band.getWritePointer (1) };
        float* rest[2] { splitBuffer.getWritePointer (0), splitBuffer.getWritePointer (1) };
        float usedFrequency = -1.0f, usedOrder = -1.0f, stageGain = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto order = orderRamp.getNextValue();
            const auto frequency = frequencyRamp.getNextValue();
            const auto corner = frequency < 20.0f ? 20.0f : std::min (frequency, highest);

            if (corner != usedFrequency || order != usedOrder)
            {
                stageGain = crossoverStageGain (corner, order, rate);
                usedFrequency = corner;
                usedOrder = order;
            }

            const auto stages = juce::jlimit (1, maxCrossoverStages, (int) order);
            const auto blend = order - (float) stages;
            const auto nextStage = std::min (stages + 1, maxCrossoverStages);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto x = low[ch][i];
                auto u = x, lowerOutput = 0.0f, upperOutput = 0.0f;

                for (int stage = 1; stage <= maxCrossoverStages; ++stage)
                {
                    auto& s = crossoverState[stage - 1][k][ch];
                    const auto v = (u - s) * stageGain;
                    const auto y = v + s;
                    s = y + v;
                    u = y;

                    if (stage == stages)
                        lowerOutput = y;
                    if (stage == nextStage)
                        upperOutput = y;
                }

                const auto lowBand = lowerOutput + (upperOutput - lowerOutput) * blend;
                low[ch][i] = lowBand;
                rest[ch][i] = x - lowBand;
            }
        }
    }

    for (int ch = 0; ch < 2; ++ch)
        bandBuffers[3].copyFrom (ch, 0, splitBuffer, ch, 0, numSamples);
}

//==============================================================================
void ReferenceEngine::processBand (int band, int numSamples)
{
    auto& dry = bandDryBuffers[(size_t) band];
    auto& dryLine = bandDryDelays[(size_t) band];

    for (int ch = 0; ch < 2; ++ch)
    {
        dry.copyFrom (ch, 0, bandBuffers[(size_t) band], ch, 0, numSamples);
        auto* samples = dry.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            dryLine.pushSample (ch, samples[i]);
            samples[i] = dryLine.popSample (ch);
        }
    }

    for (auto& pipeline : pipelines[(size_t) band])
    {
        for (int ch = 0; ch < 2; ++ch)
            pipeline.workBuffer.copyFrom (ch, 0, bandBuffers[(size_t) band], ch, 0, numSamples);

        setPipelineTargets (pipeline, band);

        auto work = juce::dsp::AudioBlock<float> (pipeline.workBuffer).getSubBlock (0, (size_t) numSamples);
        auto oversampled = pipeline.oversampler->processSamplesUp (work);
        shapeOversampled (pipeline, oversampled);
        makeUpLatency (pipeline, oversampled);
        pipeline.oversampler->processSamplesDown (work);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* samples = pipeline.workBuffer.getWritePointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                pipeline.alignDelay.pushSample (ch, samples[i]);
                samples[i] = pipeline.alignDelay.popSample (ch);
            }
        }
    }
}

void ReferenceEngine::setPipelineTargets (Pipeline& pipeline, int band)
{
    const auto targets = bandTargets (source.bandRefs[(size_t) band], ListenRule::silences);
    const auto ramps = bandRamps (pipeline);
    for (size_t c = 0; c < ramps.size(); ++c)
        ramps[c]->setTargetValue (targets[c]);
}

// The per-sample chain at the oversampled rate: stereo stage, then per channel
// punch, diffusion, the drive curves, a DC blocker on what the drive added,
// band gain and band mix.  Each path leaves the wet difference (processed
// band minus the band as it came in) so that the dry copy carries the rest.
void ReferenceEngine::shapeOversampled (Pipeline& p, juce::dsp::AudioBlock<float>& block)
{
    const auto length = block.getNumSamples();
    if (length == 0)
        return;

    const auto rate = (float) sampleRate * (float) p.oversampler->getOversamplingFactor();
    const auto pole = dcBlockerPole (rate);
    const float attack[2] { onePoleCoefficient (fastAttackSeconds, rate), onePoleCoefficient (slowAttackSeconds, rate) };
    const float release[2] { onePoleCoefficient (fastReleaseSeconds, rate), onePoleCoefficient (slowReleaseSeconds, rate) };
    const auto haasTap = tapDelay (haasDelaySeconds, rate);
    const auto shortSpreadTap = tapDelay (spreadShortDelaySeconds, rate);
    const auto longSpreadTap = tapDelay (spreadLongDelaySeconds, rate);
    const auto historyLength = p.midHistory.size();

    auto tap = [&] (size_t delay) { return p.midHistory[(p.midWritePos + historyLength - delay) % historyLength]; };

    DriveShape shape;
    float shapeDrive = 0.0f, diffusion = 0.0f, diffusionFor = 0.0f, makeup = 1.0f;
    bool coefficientsReady = false;

    float* channels[2] { block.getChannelPointer (0), block.getChannelPointer (1) };

    for (size_t i = 0; i < length; ++i)
    {
        const auto drive = p.driveRamp.getNextValue();
        const auto punch = p.punchRamp.getNextValue() * 0.01f;
        const auto stereo = p.stereoRamp.getNextValue() * 0.01f;
        const auto diffuse = p.diffuseRamp.getNextValue() * 0.01f;
        const auto bandGain = p.bandGainRamp.getNextValue();
        const auto bandMix = p.bandMixRamp.getNextValue() * 0.01f;
        const auto soft = p.softWeight.getNextValue();
        const auto warm = p.warmWeight.getNextValue();
        const auto hard = p.hardWeight.getNextValue();
        const auto haas = p.haasWeight.getNextValue();
        const auto spread = p.spreadWeight.getNextValue();

        const float in[2] { channels[0][i], channels[1][i] };
        const auto mid = (in[0] + in[1]) * 0.5f;
        p.midHistory[p.midWritePos] = mid;
        const auto delayed = delayedMid (haas, spread, tap (haasTap), tap (shortSpreadTap), tap (longSpreadTap));
        p.midWritePos = (p.midWritePos + 1) % historyLength;

        const auto side = (in[0] - in[1]) * 0.5f;
        const auto newSide = shapedSide (side, stereo, delayed);
        const float shaped[2] { mid + newSide, mid - newSide };

        if (! coefficientsReady || drive != shapeDrive)
        {
            shape = makeDriveShape (drive);
            shapeDrive = drive;
        }

        if (! coefficientsReady || diffuse != diffusionFor)
        {
            diffusion = diffusionCoefficient (diffuse, rate);
            makeup = diffusionMakeup (diffuse);
            diffusionFor = diffuse;
        }

        coefficientsReady = true;

        for (int ch = 0; ch < 2; ++ch)
        {
            auto x = shaped[ch];

            const auto level = std::abs (x);
            p.fastEnvelope[ch] = followEnvelope (p.fastEnvelope[ch], level, attack[0], release[0]);
            p.slowEnvelope[ch] = followEnvelope (p.slowEnvelope[ch], level, attack[1], release[1]);
            x *= punchGain (p.fastEnvelope[ch], p.slowEnvelope[ch], punch);

            auto& lowpass = p.diffuseLowpass[ch];
            lowpass = lowpass + (x - lowpass) * diffusion;
            if (diffuse > 0.0f)
                x += diffusionAddition (lowpass, diffuse, makeup);

            auto y = 0.0f;
            if (soft != 0.0f)
                y += soft * softCurve (x, shape.gain, shape.makeup, shape.amount);
            if (warm != 0.0f)
                y += warm * warmCurve (x, shape.gain, shape.makeup, shape.amount, shape.bias, shape.biasTanh);
            if (hard != 0.0f)
                y += hard * hardCurve (x, shape.gain, shape.makeup, shape.amount);

            const auto added = y - x;
            const auto blocked = added - p.dcBlockIn[ch] + pole * p.dcBlockOut[ch];
            p.dcBlockIn[ch] = added;
            p.dcBlockOut[ch] = blocked;

            channels[ch][i] = ((x + blocked) * bandGain - in[ch]) * bandMix;
        }
    }
}

void ReferenceEngine::makeUpLatency (Pipeline& p, juce::dsp::AudioBlock<float>& block)
{
    const auto length = p.latencyMakeup.getNumSamples();
    if (length == 0)
        return;

    auto pos = p.latencyMakeupPos;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* ring = p.latencyMakeup.getWritePointer (ch);
        auto* samples = block.getChannelPointer ((size_t) ch);
        pos = p.latencyMakeupPos;

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            std::swap (ring[pos], samples[i]);
            pos = pos + 1 == length ? 0 : pos + 1;
        }
    }

    p.latencyMakeupPos = pos;
}

//==============================================================================
void ReferenceEngine::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;
    source.synchroniseControls();

    const auto numSamples = buffer.getNumSamples();
    if (numSamples == 0 || buffer.getNumChannels() < 2 || maxBlockSize == 0)
        return;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = sanitise (samples[i]);
    }

    inputPeak = buffer.getMagnitude (0, numSamples);

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const auto n = std::min (numSamples - start, maxBlockSize);
        float* chunk[2] { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };

        for (int ch = 0; ch < 2; ++ch)
            dryBuffer.copyFrom (ch, 0, chunk[ch], n);

        inputGain.setTargetValue (gainFromDecibels (source.rawInput->load()));
        outputGain.setTargetValue (gainFromDecibels (source.rawOutput->load()));
        mixAmount.setTargetValue (source.rawMix->load() * 0.01f);
        hqBlend.setTargetValue (source.rawHq->load());
        bypassBlend.setTargetValue (bypassed ? 1.0f : source.rawBypass->load());

        // The dry signal of mix, auto gain and bypass is the input before
        // input gain, delayed to the plug-in latency.
        for (int i = 0; i < n; ++i)
        {
            const auto gain = inputGain.getNextValue();

            for (int ch = 0; ch < 2; ++ch)
            {
                chunk[ch][i] *= gain;
                dryDelay.pushSample (ch, dryBuffer.getSample (ch, i));
                dryBuffer.setSample (ch, i, dryDelay.popSample (ch));
            }
        }

        for (int ch = 0; ch < 2; ++ch)
            splitBuffer.copyFrom (ch, 0, chunk[ch], n);

        splitBands (n);

        for (int b = 0; b < numBands; ++b)
            processBand (b, n);

        const auto heard = audibilityTargets (source.bandRefs);
        for (size_t b = 0; b < (size_t) numBands; ++b)
            bandAudibility[b].setTargetValue (heard[b]);

        finishChunk (chunk, n);
    }

    outputPeak = buffer.getMagnitude (0, numSamples);
    pushScope (buffer);
}

// Sum of the bands with the quality crossfade, auto gain, mix, output gain,
// safety clipper and bypass crossfade, written back into the host's buffer.
void ReferenceEngine::finishChunk (float* const* channels, int numSamples)
{
    const auto rate = (float) sampleRate;
    const auto detectorCoefficient = onePoleCoefficient (autoGainDetectorSeconds, rate);
    const auto glideStep = autoGainGlideStep (rate);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto hq = hqBlend.getNextValue();
        const auto mix = mixAmount.getNextValue();
        const auto gain = outputGain.getNextValue();
        const auto bypass = bypassBlend.getNextValue();
        float heard[numBands];
        for (size_t b = 0; b < (size_t) numBands; ++b)
            heard[b] = bandAudibility[b].getNextValue();

        float wet[2] {};
        for (int ch = 0; ch < 2; ++ch)
            for (size_t b = 0; b < (size_t) numBands; ++b)
                wet[ch] += heard[b] * ((pipelines[b][0].workBuffer.getSample (ch, i) * (1.0f - hq)
                                        + bandDryBuffers[b].getSample (ch, i))
                                       + pipelines[b][1].workBuffer.getSample (ch, i) * hq);

        const float dry[2] { dryBuffer.getSample (0, i), dryBuffer.getSample (1, i) };
        dryMeanSquare = detectorCoefficient * dryMeanSquare + (1.0f - detectorCoefficient) * 0.5f * (dry[0] * dry[0] + dry[1] * dry[1]);
        wetMeanSquare = detectorCoefficient * wetMeanSquare + (1.0f - detectorCoefficient) * 0.5f * (wet[0] * wet[0] + wet[1] * wet[1]);

        const auto target = autoGainTarget (isOn (source.rawAutoGain->load()), dryMeanSquare, wetMeanSquare);
        const auto current = autoGainValue.getCurrentValue();
        autoGainValue.setCurrentAndTargetValue (current + (target - current) * glideStep);

        const auto limiting = isOn (source.rawLimiter->load());

        for (int ch = 0; ch < 2; ++ch)
        {
            auto out = ((wet[ch] * autoGainValue.getCurrentValue() - dry[ch]) * mix + dry[ch]) * gain;
            if (limiting)
                out = juce::jlimit (-limiterCeiling, limiterCeiling, out);
            out = out + (dry[ch] - out) * bypass;
            channels[ch][i] = sanitise (out);
        }
    }
}

// The analyser gets, per output sample, whichever channel is louder; what does
// not fit into the FIFO is dropped rather than waited for.
void ReferenceEngine::pushScope (const juce::AudioBuffer<float>& buffer)
{
    const auto count = std::min (buffer.getNumSamples(), scopeFifo.getFreeSpace());
    int start1, size1, start2, size2;
    scopeFifo.prepareToWrite (count, start1, size1, start2, size2);

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    auto louder = [&] (int i) { return std::abs (left[i]) >= std::abs (right[i]) ? left[i] : right[i]; };

    for (int i = 0; i < size1; ++i)
        scopeBuffer[(size_t) (start1 + i)] = louder (i);
    for (int i = 0; i < size2; ++i)
        scopeBuffer[(size_t) (start2 + i)] = louder (size1 + i);

    scopeFifo.finishedWrite (size1 + size2);
}
