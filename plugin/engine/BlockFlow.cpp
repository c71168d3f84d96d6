#include "../core/PluginProcessor.h"
#include "EngineMaths.h"
#include "GlobalControls.h"
#include "OutputStage.h"
#include "StateRecovery.h"

#include <utility>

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

    const auto startBypass = std::exchange (bypassStartPending, false);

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

        aimRamps (globalRamps (*this), globalTargets (liveGlobalSettings (*this), bypassed),
                  [] (Ramp& ramp, float target) { ramp.setTargetValue (target); });
        // The first block after preparation is the first to know the host's
        // bypass: the crossfade starts there, not on its way from the processed sound.
        if (startBypass && start == 0)
            bypassBlend.setCurrentAndTargetValue (bypassBlend.getTargetValue());
        recoverFromNonFiniteState (*this);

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

        processBands (n);

        const auto heard = audibilityTargets (bandRefs);
        for (size_t b = 0; b < (size_t) numBands; ++b)
            bandAudibility[b].setTargetValue (heard[b]);

        finishChunk (chunk, n);
    }

    outputPeak.store (buffer.getMagnitude (0, numSamples));
    pushScope (buffer);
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
