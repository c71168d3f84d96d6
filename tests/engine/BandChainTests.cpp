#include "EngineFixture.h"
#include "engine/EngineMaths.h"

#include <gtest/gtest.h>

using namespace tklumaris::engine;

namespace
{
constexpr int latency = 65;

/** A rig whose settings are in place before preparation, so nothing glides in. */
EngineRig rigWith (std::initializer_list<std::pair<const char*, float>> settings, double rate = 48000.0)
{
    EngineRig rig (rate, 512);
    for (auto& [id, value] : settings)
        rig.set (id, value);
    rig.prepare (rate, 512);
    return rig;
}

juce::AudioBuffer<float> impulse (int length, int at, float height)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, at, height);
    buffer.setSample (1, at, height);
    return buffer;
}

std::vector<float> side (const juce::AudioBuffer<float>& buffer)
{
    std::vector<float> s ((size_t) buffer.getNumSamples());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        s[(size_t) i] = buffer.getSample (0, i) - buffer.getSample (1, i);
    return s;
}
} // namespace

TEST (DriveShape, CoefficientsAndCurves)
{
    const auto full = makeDriveShape (100.0f);
    EXPECT_NEAR (full.gain, 7.9433f, 1.0e-3f);       // +18 dB
    EXPECT_NEAR (full.makeup, 0.35481f, 1.0e-4f);
    EXPECT_NEAR (warmCurve (0.0f, full), 0.0f, 1.0e-7f); // the bias leaves no offset
    EXPECT_NEAR (hardCurve (10.0f, full), full.makeup, 1.0e-6f); // clipped at v = 1: 1.5 x 2/3
    EXPECT_NEAR (softCurve (0.5f, full), std::tanh (full.gain * 0.5f) * full.makeup, 1.0e-6f);

    const auto none = makeDriveShape (-5.0f);
    for (auto x : { -0.7f, 0.1f, 0.9f })
    {
        EXPECT_EQ (softCurve (x, none), x);
        EXPECT_EQ (warmCurve (x, none), x);
        EXPECT_EQ (hardCurve (x, none), x);
    }
}

struct HarmonicCase
{
    float drive, driveType;
    double minSecond, maxSecond, minThird, maxThird; // dB relative to the fundamental
};

class DriveHarmonics : public ::testing::TestWithParam<HarmonicCase> {};

// Symmetric curves (soft, hard) add odd harmonics only; the biased warm curve
// adds even ones too.
TEST_P (DriveHarmonics, HarmonicsFollowTheCurve)
{
    const auto c = GetParam();
    auto rig = rigWith ({ { "drive", c.drive }, { "driveType", c.driveType } });

    auto buffer = signals::sine (1000.0, 48000.0, 24000, 0.5f, 0.5f);
    rig.render (buffer, 512);

    const auto* out = buffer.getReadPointer (0);
    const auto fundamental = signals::toneDecibels (out, 4800, 24000, 1000.0, 48000.0);
    const auto second = signals::toneDecibels (out, 4800, 24000, 2000.0, 48000.0) - fundamental;
    const auto third = signals::toneDecibels (out, 4800, 24000, 3000.0, 48000.0) - fundamental;

    EXPECT_GT (second, c.minSecond);
    EXPECT_LT (second, c.maxSecond);
    EXPECT_GT (third, c.minThird);
    EXPECT_LT (third, c.maxThird);
}

INSTANTIATE_TEST_SUITE_P (Curves, DriveHarmonics, ::testing::Values (
    HarmonicCase { 0.0f, 0.0f, -400.0, -100.0, -400.0, -100.0 },  // clean
    HarmonicCase { 100.0f, 0.0f, -400.0, -90.0, -30.0, 0.0 },     // soft
    HarmonicCase { 100.0f, 1.0f, -40.0, 0.0, -30.0, 0.0 },        // warm
    HarmonicCase { 100.0f, 2.0f, -400.0, -90.0, -30.0, 0.0 },     // hard
    HarmonicCase { 30.0f, 0.0f, -400.0, -90.0, -60.0, -20.0 }));  // gentle soft drive

// The width scales the side signal and leaves the mid signal alone.
TEST (StereoStage, WidthScalesTheSide)
{
    for (auto [stereo, expectedDecibels] : { std::pair { 0.0f, -400.0 }, { 50.0f, -6.0206 }, { 200.0f, 6.0206 } })
    {
        auto rig = rigWith ({ { "stereo", stereo } });
        const auto input = signals::sine (1000.0, 48000.0, 24000, 0.5f, 0.2f);
        auto output = input;
        rig.render (output, 512);

        const auto sideIn = side (input), sideOut = side (output);
        const auto change = signals::rmsDecibels (sideOut.data(), 4800, 24000) - signals::rmsDecibels (sideIn.data(), 4800, 24000);

        if (stereo == 0.0f)
            EXPECT_LT (change, -80.0);
        else
            EXPECT_NEAR (change, expectedDecibels, 0.05) << stereo;

        std::vector<float> midIn, midOut;
        for (int i = 0; i < 24000; ++i)
        {
            midIn.push_back (input.getSample (0, i) + input.getSample (1, i));
            midOut.push_back (output.getSample (0, i) + output.getSample (1, i));
        }
        EXPECT_NEAR (signals::rmsDecibels (midOut.data(), 4800, 24000), signals::rmsDecibels (midIn.data(), 4800, 24000), 0.05);
    }
}

// A mono click through Haas comes back 7 ms later on the side signal, and
// through Spread as a pair of taps at 1.3 ms (+) and 3.7 ms (-).
TEST (StereoStage, HaasAndSpreadDelayTheMidIntoTheSide)
{
    for (auto rate : { 48000.0, 96000.0 })
    {
        for (auto hq : { 0.0f, 1.0f })
        {
            auto haas = rigWith ({ { "stereo", 200.0f }, { "stereoType", 1.0f }, { "hq", hq } }, rate);
            auto click = impulse (4096, 100, 0.5f);
            haas.render (click, 512);

            const auto s = side (click);
            const auto peak = std::max_element (s.begin(), s.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            const auto expectedAt = 100 + latency + juce::roundToInt (0.007 * rate);
            EXPECT_NEAR ((double) std::distance (s.begin(), peak), expectedAt, 1.0) << rate;
            EXPECT_GT (*peak, 0.35f); // the whole mid (0.5), smeared by the oversampling filters

            auto spread = rigWith ({ { "stereo", 200.0f }, { "stereoType", 2.0f }, { "hq", hq } }, rate);
            auto click2 = impulse (4096, 100, 0.5f);
            spread.render (click2, 512);

            const auto s2 = side (click2);
            const auto highest = std::distance (s2.begin(), std::max_element (s2.begin(), s2.end()));
            const auto lowest = std::distance (s2.begin(), std::min_element (s2.begin(), s2.end()));
            EXPECT_NEAR ((double) highest, 100 + latency + 0.0013 * rate, 1.5) << rate;
            EXPECT_NEAR ((double) lowest, 100 + latency + 0.0037 * rate, 1.5) << rate;
        }
    }
}

TEST (StereoStage, NarrowSettingsIgnoreTheStereoType)
{
    auto rig = rigWith ({ { "stereo", 100.0f }, { "stereoType", 1.0f } });
    auto click = impulse (4096, 100, 0.5f);
    rig.render (click, 512);

    const auto s = side (click);
    EXPECT_LT (*std::max_element (s.begin(), s.end()), 1.0e-5f);
}

// Punch works on transients: the start of a burst is raised (or lowered) and
// the settled tone is left at its level.
TEST (Punch, ShapesTheAttackAndLeavesTheSustain)
{
    auto attackChange = [] (float punch)
    {
        auto rig = rigWith ({ { "punch", punch } });
        auto burst = signals::sine (200.0, 48000.0, 48000, 0.3f, 0.3f);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::clear (burst.getWritePointer (ch), 4800);
        const auto input = burst;
        rig.render (burst, 512);

        const auto* in = input.getReadPointer (0);
        const auto* out = burst.getReadPointer (0);
        const auto attack = signals::rmsDecibels (out, 4800 + latency, 4800 + latency + 480)
                          - signals::rmsDecibels (in, 4800, 4800 + 480);
        const auto sustain = signals::rmsDecibels (out, 40000 + latency, 48000) - signals::rmsDecibels (in, 40000, 48000 - latency);
        return std::pair { attack, sustain };
    };

    // A settled tone still has some ripple in its envelope, so the sustain
    // moves a little; the attack moves several times as much.
    const auto neutral = attackChange (0.0f), up = attackChange (100.0f), down = attackChange (-100.0f);
    EXPECT_NEAR (neutral.first, 0.0, 0.05);
    EXPECT_NEAR (neutral.second, 0.0, 0.05);
    EXPECT_GT (up.first, 3.0);
    EXPECT_LT (down.first, -3.0);
    EXPECT_GT (up.first, 3.0 * up.second);
    EXPECT_LT (down.first, 3.0 * down.second);
}

// Diffusion thickens the lows through a lowpassed saturated copy and leaves
// the highs alone.
TEST (Diffusion, AddsToTheLowsOnly)
{
    auto levelChange = [] (double frequency)
    {
        auto rig = rigWith ({ { "diffuse", 100.0f } });
        const auto input = signals::sine (frequency, 48000.0, 48000, 0.05f, 0.05f);
        auto output = input;
        rig.render (output, 512);
        return signals::rmsDecibels (output.getReadPointer (0), 24000, 48000) - signals::rmsDecibels (input.getReadPointer (0), 24000, 48000);
    };

    EXPECT_GT (levelChange (40.0), 3.0);
    EXPECT_NEAR (levelChange (8000.0), 0.0, 0.3);
}
