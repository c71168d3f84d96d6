#pragma once

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumaris::test
{
/** A processor with its editor open, as a host would have them. */
struct OpenEditor
{
    TKLumarisAudioProcessor processor;
    TKLumarisAudioProcessorEditor editor { processor };

    /** Hands samples to the editor the way the engine does, through the analysis FIFO. */
    void pushAnalysis (const std::vector<float>& samples)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        processor.scopeFifo.prepareToWrite ((int) samples.size(), start1, size1, start2, size2);
        std::copy_n (samples.begin(), size1, processor.scopeBuffer + start1);
        std::copy_n (samples.begin() + size1, size2, processor.scopeBuffer + start2);
        processor.scopeFifo.finishedWrite (size1 + size2);
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            editor.timerCallback();
    }
};

/** A full-scale sine at the given frequency. */
inline std::vector<float> sine (double hz, double sampleRate, int count)
{
    std::vector<float> samples ((size_t) count);

    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);

    return samples;
}

/** Uniform noise of the given peak, from a fixed seed. */
inline std::vector<float> noise (float peak, int count, juce::int64 seed = 7)
{
    juce::Random random (seed);
    std::vector<float> samples ((size_t) count);

    for (auto& s : samples)
        s = peak * (2.0f * random.nextFloat() - 1.0f);

    return samples;
}

/** Largest difference of the red, green and blue channels. */
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

/** The colour of a pixel of `under` after painting `paint` (with its alpha) over it. */
inline juce::Colour over (juce::Colour under, juce::Colour paint)
{
    return under.overlaidWith (paint);
}

/** The best match to expected within `reach` pixels of (x, y): where
    antialiasing or a neighbouring stroke may shift a shape by a pixel. */
inline int nearestDistance (const juce::Image& image, int x, int y, juce::Colour expected, int reach = 0)
{
    auto best = 1000;

    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            best = std::min (best, channelDistance (image.getPixelAt (x + dx, y + dy), expected));

    return best;
}
} // namespace lumaris::test
