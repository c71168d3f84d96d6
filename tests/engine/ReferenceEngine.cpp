#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

//==============================================================================
namespace
{
constexpr double bandRampSeconds = 0.005;
constexpr double crossoverRampSeconds = 0.015;
constexpr int delayLineLength = 1024;

// Mute/solo choices.
constexpr int normal = 0, mute = 1, solo = 2, listen = 4;

/** Extra one-pole stages per crossover for the four split styles. */
constexpr int extraStages[4] { 0, 2, 4, 8 };

void startRamp (ReferenceEngine::Ramp& ramp, double rate, double seconds, float value)
{
    ramp.reset (rate, seconds);
    ramp.setCurrentAndTargetValue (value);
}

float load (const std::atomic<float>* value) { return value->load(); }
bool on (const std::atomic<float>* value) { return value->load() > 0.5f; }
int choice (const std::atomic<float>* value) { return (int) value->load(); }
float decibels (const std::atomic<float>* value) { return juce::Decibels::decibelsToGain (value->load()); }

float clean (float x) { return std::isfinite (x) ? juce::jlimit (-64.0f, 64.0f, x) : 0.0f; }

/** Coefficient of a one-pole smoother with the given time constant. */
float smoothing (float seconds, float rate) { return std::exp (-1.0f / (rate * seconds)); }

float follow (float envelope, float level, float attack, float release)
{
    const auto e = envelope < level ? attack : release;
    return e * envelope + (1.0f - e) * level;
}

/** The oversampler's own integer-latency compensation is a first-order allpass
    whose phase lags the whole-sample dry copies above a few kHz, so it stays
    off; each path makes up its fractional latency in whole oversampled samples. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int path)
{
    return std::make_unique<juce::dsp::Oversampling<float>> (
        2, (size_t) (2 + path), juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
}

int makeupSamples (const juce::dsp::Oversampling<float>& oversampler, int pluginLatency)
{
    const auto factor = (float) oversampler.getOversamplingFactor();
    return juce::roundToInt (((float) pluginLatency - oversampler.getLatencyInSamples()) * factor);
}
} // namespace

//==============================================================================
ReferenceEngine::ReferenceEngine (TKLumarisAudioProcessor& parameterSource) : source (parameterSource)
{
    auto find = [this] (const juce::String& id) -> Value
    {
        if (auto* value = source.parameters.getRawParameterValue (id))
            return value;
        throw std::invalid_argument ("no parameter " + id.toStdString());
    };

    for (int b = 0; b < numBands; ++b)
    {
        const auto n = juce::String (b + 1);
        bandValues[(size_t) b] = { find ("drive" + n), find ("punch" + n), find ("stereo" + n), find ("diffuse" + n),
                                   find ("bandOutput" + n), find ("bandMix" + n), find ("bandBypass" + n),
                                   find ("muteSolo" + n), find ("driveType" + n), find ("stereoType" + n) };
    }

    for (int k = 0; k < numCrossovers; ++k)
    {
        xover[(size_t) k] = find ("xover" + juce::String (k + 1));
        slope[(size_t) k] = find ("slope" + juce::String (k + 1));
    }

    splitStyle = find ("splitStyle");
    input = find ("input");
    output = find ("output");
    mix = find ("mix");
    hq = find ("hq");
    limiter = find ("limiter");
    autoGain = find ("autoGain");
    bypass = find ("bypass");
}

ReferenceEngine::BandTargets ReferenceEngine::bandTargets (int band, bool listenSilences) const
{
    const auto& v = bandValues[(size_t) band];
    const auto silenced = on (v.bandBypass) || (listenSilences && choice (v.muteSolo) == listen);
    const auto driveType = choice (v.driveType);
    const auto stereoType = choice (v.stereoType);
    const auto weight = [] (bool chosen) { return chosen ? 1.0f : 0.0f; };

    BandTargets t {};
    t.drive = load (v.drive);
    t.punch = load (v.punch);
    t.stereo = load (v.stereo);
    t.diffuse = load (v.diffuse);
    t.bandGain = decibels (v.bandOutput);
    t.bandMix = silenced ? 0.0f : load (v.bandMix);
    t.soft = weight (driveType == 0);
    t.warm = weight (driveType == 1);
    t.hard = weight (driveType == 2);
    t.haas = weight (stereoType == 1);
    t.spread = weight (stereoType == 2);
    return t;
}

// A band in Solo or Listen silences every band in Normal; Solo Safe is heard
// but silences nobody; Mute is never heard.
std::array<float, ReferenceEngine::numBands> ReferenceEngine::audibilityTargets() const
{
    bool anySolo = false;
    for (auto& v : bandValues)
        anySolo = anySolo || choice (v.muteSolo) == solo || choice (v.muteSolo) == listen;

    std::array<float, numBands> heard {};
    for (size_t b = 0; b < heard.size(); ++b)
    {
        const auto state = choice (bandValues[b].muteSolo);
        heard[b] = (state == mute || (anySolo && state == normal)) ? 0.0f : 1.0f;
    }
    return heard;
}

//==============================================================================
void ReferenceEngine::prepare (double sr, int block)
{
    sampleRate = sr;
    maxBlockSize = juce::jmax (1, block);
    scopeFifo.reset();
    source.synchroniseControls();

    dryBuffer.setSize (2, maxBlockSize);
    splitBuffer.setSize (2, maxBlockSize);

    // Every path and dry copy lands on the next whole sample after the slowest
    // path's latency.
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
        bandDelay.setMaximumDelayInSamples (delayLineLength);
        bandDelay.prepare (spec);
        bandDelay.setDelay ((float) latency);
        bandDelay.reset();

        for (auto& pipeline : pipelines[(size_t) b])
        {
            const auto makeup = makeupSamples (*pipeline.oversampler, latency);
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

    // The start values take the raw frequency and the untruncated slope; the
    // first chunk's targets then apply the limits.
    const auto style = juce::jlimit (0, 3, choice (splitStyle));

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
    {
        startRamp (crossoverFrequency[k], sr, crossoverRampSeconds, load (xover[k]));
        startRamp (crossoverOrder[k], sr, crossoverRampSeconds, load (slope[k]) + 1.0f + (float) extraStages[style]);
    }

    const auto heard = audibilityTargets();
    for (size_t b = 0; b < (size_t) numBands; ++b)
        startRamp (bandAudibility[b], sr, bandRampSeconds, heard[b]);

    startRamp (inputGain, sr, bandRampSeconds, decibels (input));
    startRamp (outputGain, sr, bandRampSeconds, decibels (output));
    startRamp (mixAmount, sr, bandRampSeconds, load (mix) * 0.01f);
    startRamp (hqBlend, sr, bandRampSeconds, load (hq));
    startRamp (bypassBlend, sr, bandRampSeconds, load (bypass));
    autoGainValue.setCurrentAndTargetValue (1.0f);
}

void ReferenceEngine::preparePipeline (Pipeline& pipeline, int band, int path, double hostRate)
{
    pipeline.oversampler = makeOversampler (path);
    pipeline.oversampler->initProcessing ((size_t) maxBlockSize);
    pipeline.oversampler->reset();

    pipeline.workBuffer.setSize (2, maxBlockSize);

    // 12 ms and one sample of mid history: more than the longest (7 ms) tap.
    const auto rate = hostRate * (double) pipeline.oversampler->getOversamplingFactor();
    pipeline.midHistory.assign ((size_t) std::ceil (rate * 0.012) + 1, 0.0f);
    pipeline.midWritePos = 0;

    for (auto* state : { pipeline.fastEnvelope, pipeline.slowEnvelope, pipeline.diffuseLowpass,
                         pipeline.dcBlockIn, pipeline.dcBlockOut })
        state[0] = state[1] = 0.0f;

    // A band in Listen at preparation starts at its own mix; the first chunk
    // glides it to silence.
    const auto t = bandTargets (band, false);
    startRamp (pipeline.driveRamp, rate, bandRampSeconds, t.drive);
    startRamp (pipeline.punchRamp, rate, bandRampSeconds, t.punch);
    startRamp (pipeline.stereoRamp, rate, bandRampSeconds, t.stereo);
    startRamp (pipeline.diffuseRamp, rate, bandRampSeconds, t.diffuse);
    startRamp (pipeline.bandGainRamp, rate, bandRampSeconds, t.bandGain);
    startRamp (pipeline.bandMixRamp, rate, bandRampSeconds, t.bandMix);
    startRamp (pipeline.softWeight, rate, bandRampSeconds, t.soft);
    startRamp (pipeline.warmWeight, rate, bandRampSeconds, t.warm);
    startRamp (pipeline.hardWeight, rate, bandRampSeconds, t.hard);
    startRamp (pipeline.haasWeight, rate, bandRampSeconds, t.haas);
    startRamp (pipeline.spreadWeight, rate, bandRampSeconds, t.spread);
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
    const auto highest = std::min (0.45f * rate, 20000.0f);

    // Each crossover at least a ratio of 1.01 above the one below it, so they
    // never cross; 1.0201 leaves room for the two above the lowest.
    float target[numCrossovers];
    const auto x1 = load (xover[0]), x2 = load (xover[1]), x3 = load (xover[2]);
    target[0] = x1 < 20.0f ? 20.0f : std::min (x1, highest / 1.0201f);
    target[1] = x2 < 1.01f * target[0] ? 1.01f * target[0] : std::min (x2, highest / 1.01f);
    target[2] = x3 < 1.01f * target[1] ? 1.01f * target[1] : std::min (x3, highest);

    const auto style = juce::jlimit (0, 3, choice (splitStyle));

    for (int k = 0; k < numCrossovers; ++k)
    {
        auto& band = bandBuffers[(size_t) k];
        auto& orderRamp = crossoverOrder[(size_t) k];
        auto& frequencyRamp = crossoverFrequency[(size_t) k];

        for (int ch = 0; ch < 2; ++ch)
            band.copyFrom (ch, 0, splitBuffer, ch, 0, numSamples);

        orderRamp.setTargetValue ((float) (extraStages[style] + juce::jlimit (0, 11, choice (slope[(size_t) k])) + 1));
        frequencyRamp.setTargetValue (target[k]);

        float* low[2] { band.getWritePointer (0), band.getWritePointer (1) };
        float* rest[2] { splitBuffer.getWritePointer (0), splitBuffer.getWritePointer (1) };
        float usedFrequency = -1.0f, usedOrder = -1.0f, stageGain = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto order = orderRamp.getNextValue();
            const auto frequency = frequencyRamp.getNextValue();
            const auto corner = frequency < 20.0f ? 20.0f : std::min (frequency, highest);

            // Each stage's corner sits where a cascade of `order` of them is
            // 3 dB down at the crossover frequency.
            if (corner != usedFrequency || order != usedOrder)
            {
                const auto g = std::tan (juce::MathConstants<float>::pi * corner / rate)
                             / std::sqrt (std::pow (2.0f, 1.0f / order) - 1.0f);
                stageGain = g / (1.0f + g);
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
                    // A trapezoidal one-pole low-pass.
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

        const auto t = bandTargets (band, true);
        pipeline.driveRamp.setTargetValue (t.drive);
        pipeline.punchRamp.setTargetValue (t.punch);
        pipeline.stereoRamp.setTargetValue (t.stereo);
        pipeline.diffuseRamp.setTargetValue (t.diffuse);
        pipeline.bandGainRamp.setTargetValue (t.bandGain);
        pipeline.bandMixRamp.setTargetValue (t.bandMix);
        pipeline.softWeight.setTargetValue (t.soft);
        pipeline.warmWeight.setTargetValue (t.warm);
        pipeline.hardWeight.setTargetValue (t.hard);
        pipeline.haasWeight.setTargetValue (t.haas);
        pipeline.spreadWeight.setTargetValue (t.spread);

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

    // A 5 Hz DC blocker: the warm curve's asymmetry leaves an offset that
    // follows the level.
    const auto pole = std::exp (-2.0f * juce::MathConstants<float>::pi * 5.0f / rate);

    // Punch detector: a fast follower for transients, a slow one for the body.
    const auto fastAttack = smoothing (0.00045f, rate), fastRelease = smoothing (0.026f, rate);
    const auto slowAttack = smoothing (0.012f, rate), slowRelease = smoothing (0.14f, rate);

    // Haas takes the mid 7 ms late; Spread adds it 1.3 ms late and takes it
    // away 3.7 ms late.
    const auto haasTap = (size_t) (rate * 0.007f);
    const auto shortSpreadTap = (size_t) (rate * 0.0013f);
    const auto longSpreadTap = (size_t) (rate * 0.0037f);
    const auto historyLength = p.midHistory.size();
    auto tap = [&] (size_t delay) { return p.midHistory[(p.midWritePos + historyLength - delay) % historyLength]; };

    float driveFor = 0.0f, amount = 0.0f, gain = 1.0f, makeup = 1.0f, bias = 0.0f, biasTanh = 0.0f;
    float diffuseFor = 0.0f, diffusion = 0.0f;
    bool coefficientsReady = false;

    float* channels[2] { block.getChannelPointer (0), block.getChannelPointer (1) };

    for (size_t i = 0; i < length; ++i)
    {
        const auto drive = p.driveRamp.getNextValue();
        const auto punch = p.punchRamp.getNextValue() * 0.01f;
        const auto width = p.stereoRamp.getNextValue() * 0.01f;
        const auto diffuse = p.diffuseRamp.getNextValue() * 0.01f;
        const auto bandGain = p.bandGainRamp.getNextValue();
        const auto bandMix = p.bandMixRamp.getNextValue() * 0.01f;
        const auto soft = p.softWeight.getNextValue();
        const auto warm = p.warmWeight.getNextValue();
        const auto hard = p.hardWeight.getNextValue();
        const auto haas = p.haasWeight.getNextValue();
        const auto spread = p.spreadWeight.getNextValue();

        // Stereo: the side scaled by the width; above 100 % the delayed mid
        // comes in by half of the excess.
        const float in[2] { channels[0][i], channels[1][i] };
        const auto mid = (in[0] + in[1]) * 0.5f;
        p.midHistory[p.midWritePos] = mid;
        const auto delayed = haas * tap (haasTap) + spread * 0.5f * (tap (shortSpreadTap) - tap (longSpreadTap));
        p.midWritePos = (p.midWritePos + 1) % historyLength;

        const auto side = (in[0] - in[1]) * 0.5f;
        const auto newSide = side * width + std::max (width - 1.0f, 0.0f) * 0.5f * delayed;
        const float shaped[2] { mid + newSide, mid - newSide };

        // Drive: up to 18 dB into the curves and 1 / sqrt of that back out, so
        // harder drive does not just get louder; the warm curve's bias makes
        // it asymmetric and its own tanh keeps silence silent.
        if (! coefficientsReady || drive != driveFor)
        {
            amount = juce::jlimit (0.0f, 1.0f, drive * 0.01f);
            gain = std::pow (10.0f, 18.0f * amount / 20.0f);
            makeup = 1.0f / std::sqrt (gain);
            bias = 0.18f * amount;
            biasTanh = std::tanh (bias);
            driveFor = drive;
        }

        // Diffusion lowpass: its corner moves from 620 Hz down to 120 Hz.
        if (! coefficientsReady || diffuse != diffuseFor)
        {
            diffusion = 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * (120.0f + 500.0f * (1.0f - diffuse)) / rate);
            diffuseFor = diffuse;
        }

        coefficientsReady = true;

        for (int ch = 0; ch < 2; ++ch)
        {
            auto x = shaped[ch];

            // Punch: transients, the fast envelope above the slow one, raised
            // or lowered by up to 1.35.
            const auto level = std::abs (x);
            p.fastEnvelope[ch] = follow (p.fastEnvelope[ch], level, fastAttack, fastRelease);
            p.slowEnvelope[ch] = follow (p.slowEnvelope[ch], level, slowAttack, slowRelease);
            const auto transient = juce::jlimit (0.0f, 1.0f, (p.fastEnvelope[ch] - p.slowEnvelope[ch]) / (p.slowEnvelope[ch] + 0.0001f));
            x *= juce::jlimit (0.35f, 2.35f, 1.0f + transient * punch * 1.35f);

            // Diffusion: a saturated copy of the lowpassed signal, driven up
            // to 4 times, less the lowpassed signal itself.
            auto& lowpass = p.diffuseLowpass[ch];
            lowpass = lowpass + (x - lowpass) * diffusion;
            if (diffuse > 0.0f)
            {
                const auto q = 1.0f + 3.0f * diffuse;
                x += (std::tanh (q * lowpass) / std::sqrt (q) - lowpass) * 0.6f * diffuse;
            }

            const auto u = gain * x;
            auto y = 0.0f;
            if (soft != 0.0f)
                y += soft * (x + (std::tanh (u) * makeup - x) * amount);
            if (warm != 0.0f)
                y += warm * (x + ((std::tanh (bias + u) - biasTanh) * makeup - x) * amount);
            if (hard != 0.0f)
            {
                // A cubic that peaks at 1 for a driven level of 1.
                const auto v = juce::jlimit (-1.0f, 1.0f, u);
                y += hard * (x + (1.5f * (v - v * v * v / 3.0f) * makeup - x) * amount);
            }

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
            samples[i] = clean (samples[i]);
    }

    inputPeak = buffer.getMagnitude (0, numSamples);

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const auto n = std::min (numSamples - start, maxBlockSize);
        float* chunk[2] { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };

        for (int ch = 0; ch < 2; ++ch)
            dryBuffer.copyFrom (ch, 0, chunk[ch], n);

        inputGain.setTargetValue (decibels (input));
        outputGain.setTargetValue (decibels (output));
        mixAmount.setTargetValue (load (mix) * 0.01f);
        hqBlend.setTargetValue (load (hq));
        bypassBlend.setTargetValue (bypassed ? 1.0f : load (bypass));

        // The dry signal of mix, auto gain and bypass is the input before
        // input gain, delayed to the plug-in latency.
        for (int i = 0; i < n; ++i)
        {
            const auto g = inputGain.getNextValue();

            for (int ch = 0; ch < 2; ++ch)
            {
                chunk[ch][i] *= g;
                dryDelay.pushSample (ch, dryBuffer.getSample (ch, i));
                dryBuffer.setSample (ch, i, dryDelay.popSample (ch));
            }
        }

        for (int ch = 0; ch < 2; ++ch)
            splitBuffer.copyFrom (ch, 0, chunk[ch], n);

        splitBands (n);

        for (int b = 0; b < numBands; ++b)
            processBand (b, n);

        const auto heard = audibilityTargets();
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
    // Level detectors slow enough to follow loudness rather than the waveform.
    const auto detector = smoothing (0.3f, rate);
    // A step of 7.2 / rate towards the target: the same 139 ms glide at every rate.
    const auto glideStep = (48000.0f / rate) * 0.00015f;
    // The safety clipper's bound, about -0.1 dBFS.
    constexpr float ceiling = 0.988f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto quality = hqBlend.getNextValue();
        const auto wetShare = mixAmount.getNextValue();
        const auto gain = outputGain.getNextValue();
        const auto bypassShare = bypassBlend.getNextValue();
        float heard[numBands];
        for (size_t b = 0; b < (size_t) numBands; ++b)
            heard[b] = bandAudibility[b].getNextValue();

        float wet[2] {};
        for (int ch = 0; ch < 2; ++ch)
            for (size_t b = 0; b < (size_t) numBands; ++b)
                wet[ch] += heard[b] * ((pipelines[b][0].workBuffer.getSample (ch, i) * (1.0f - quality)
                                        + bandDryBuffers[b].getSample (ch, i))
                                       + pipelines[b][1].workBuffer.getSample (ch, i) * quality);

        const float dry[2] { dryBuffer.getSample (0, i), dryBuffer.getSample (1, i) };
        dryMeanSquare = detector * dryMeanSquare + (1.0f - detector) * 0.5f * (dry[0] * dry[0] + dry[1] * dry[1]);
        wetMeanSquare = detector * wetMeanSquare + (1.0f - detector) * 0.5f * (wet[0] * wet[0] + wet[1] * wet[1]);

        // Auto gain aims at dry over wet, within 0.25..4, and glides back to 1
        // when it is off or either side is silent.
        auto target = 1.0f;
        if (on (autoGain) && dryMeanSquare > 1.0e-9f && wetMeanSquare > 1.0e-9f)
            target = juce::jlimit (0.25f, 4.0f, std::sqrt (dryMeanSquare / wetMeanSquare));

        const auto current = autoGainValue.getCurrentValue();
        autoGainValue.setCurrentAndTargetValue (current + (target - current) * glideStep);

        for (int ch = 0; ch < 2; ++ch)
        {
            auto out = ((wet[ch] * autoGainValue.getCurrentValue() - dry[ch]) * wetShare + dry[ch]) * gain;
            if (on (limiter))
                out = juce::jlimit (-ceiling, ceiling, out);
            out = out + (dry[ch] - out) * bypassShare;
            channels[ch][i] = clean (out);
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
