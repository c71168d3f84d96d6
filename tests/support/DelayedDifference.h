#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace lumaris::test
{
/** Largest difference between out[i] and in[i - delay] over both channels,
    with silence before the input starts: how far an output is from the input
    delayed by the plug-in. */
inline float delayedDifference (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int delay)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const auto expected = i >= delay ? in.getSample (ch, i - delay) : 0.0f;
            worst = std::max (worst, std::abs (out.getSample (ch, i) - expected));
        }
    return worst;
}

/** Largest difference between two buffers of the same length, sample by sample. */
inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return delayedDifference (a, b, 0);
}
} // namespace lumaris::test
