#include "../core/PluginProcessor.h"
#include "EngineMaths.h"

using namespace tklumaris::engine;

void TKLumarisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void TKLumarisAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void TKLumarisAudioProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;
    synchroniseControls();

    const auto numSamples = buffer.getNumSamples();
    if (numSamples == 0 || buffer.getNumChannels() < 2 || maxBlockSize == 0)
        return;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = sanitise (samples[i]);
    }

    inputPeak.store (buffer.getMagnitude (0, numSamples));

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const auto n = std::min (numSamples - start, maxBlockSize);
        float* chunk[2] { buffer.getWritePointer (0, start), buffer.getWritePointer (1, start) };

        for (int ch = 0; ch < 2; ++ch)
            dryBuffer.copyFrom (ch, 0, chunk[ch], n);

        inputGain.setTargetValue (gainFromDecibels (rawInput->load()));
        outputGain.setTargetValue (gainFromDecibels (rawOutput->load()));
        mixAmount.setTargetValue (rawMix->load() * 0.01f);
        hqBlend.setTargetValue (rawHq->load());
        bypassBlend.setTargetValue (bypassed ? 1.0f : rawBypass->load());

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

        bool anySolo = false;
        for (auto& refs : bandRefs)
            anySolo = anySolo || solos ((int) refs.rawMuteSolo->load());

        processBands (n);

        for (size_t b = 0; b < (size_t) numBands; ++b)
            bandAudibility[b].setTargetValue (audibility ((int) bandRefs[b].rawMuteSolo->load(), anySolo));

        finishChunk (chunk, n);
    }

    outputPeak.store (buffer.getMagnitude (0, numSamples));
    pushScope (buffer);
}

// Sum of the bands with the quality crossfade, auto gain, mix, output gain,
// safety clipper and bypass crossfade, written back into the host's buffer.
void TKLumarisAudioProcessor::finishChunk (float* const* channels, int numSamples)
{
    const auto rate = (float) sampleRate.load();
    const auto detectorCoefficient = std::exp (-1.0f / (0.3f * rate));
    // A step of 7.2 / rate per sample: the same 139 ms glide at every rate.
    const auto glideStep = (48000.0f / rate) * 0.00015f;
    // Switches are read once per chunk, like every other live value.
    const auto autoGainOn = isOn (rawAutoGain->load());
    const auto limiting = isOn (rawLimiter->load());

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

        const auto target = autoGainTarget (autoGainOn, dryMeanSquare, wetMeanSquare);
        const auto current = autoGainValue.getCurrentValue();
        autoGainValue.setCurrentAndTargetValue (current + (target - current) * glideStep);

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
void TKLumarisAudioProcessor::pushScope (const juce::AudioBuffer<float>& buffer)
{
    const auto count = std::min (buffer.getNumSamples(), scopeFifo.getFreeSpace());
    int start1, size1, start2, size2;
    scopeFifo.prepareToWrite (count, start1, size1, start2, size2);

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    auto louder = [&] (int i) { return std::abs (left[i]) >= std::abs (right[i]) ? left[i] : right[i]; };

    for (int i = 0; i < size1; ++i)
        scopeBuffer[start1 + i] = louder (i);
    for (int i = 0; i < size2; ++i)
        scopeBuffer[start2 + i] = louder (size1 + i);

    scopeFifo.finishedWrite (size1 + size2);
}
