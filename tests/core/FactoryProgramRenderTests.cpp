#include "core/FactoryPresets.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// Every factory program, fed loud noise, gives finite audio; where the program
// turns the limiter on, nothing leaves beyond the safety clipper's bound.
TEST (FactoryProgramRender, EveryProgramGivesFiniteAudioWithinTheClipperWhereItLimits)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int length = 24000;
    constexpr float clipperBound = 0.988f;

    // Beyond full scale, so that every program's drive, gains and limiter are
    // pushed to their ends.
    juce::Random random (7);
    juce::AudioBuffer<float> noise (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            noise.setSample (ch, i, 1.5f * (2.0f * random.nextFloat() - 1.0f));

    float loudestLimited = 0.0f;
    int limitedPrograms = 0;

    for (int program = 1; program <= tklumaris::numFactoryPresets; ++program)
    {
        TKLumarisAudioProcessor processor;
        processor.loadFactoryPreset (program);
        processor.prepareToPlay (rate, blockSize);
        const auto limiting = processor.parameters.getRawParameterValue ("limiter")->load() > 0.5f;

        auto buffer = noise;
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, std::min (blockSize, length - start));
            processor.processBlock (view, midi);
        }

        bool finite = true;
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                finite = finite && std::isfinite (buffer.getSample (ch, i));
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
            }

        const auto name = processor.getProgramName (program);
        EXPECT_TRUE (finite) << name;
        EXPECT_GT (peak, 0.0f) << name << " is silent";

        if (limiting)
        {
            EXPECT_LE (peak, clipperBound) << name;
            loudestLimited = std::max (loudestLimited, peak);
            ++limitedPrograms;
        }
    }

    // The bound was really reached, not merely kept by quiet programs.
    EXPECT_GT (limitedPrograms, 0);
    EXPECT_GT (loudestLimited, 0.98f);
}
