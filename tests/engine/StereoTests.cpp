/*
 * Tests the engine's stereo stage through an EngineRig: each case prepares a rig with chosen
 * parameters, renders a test signal in 512-sample blocks and compares the side signal, and for
 * width also the mid as left plus right, of output against input. Width is measured as a change in
 * RMS decibels. Haas and Spread are measured by where the side signal's extremes land after a
 * click, offset by the plug-in latency.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
using lumaris::test::pluginLatency;
} // namespace

// The width scales the side signal and leaves the mid signal alone.
TEST (StereoStage, WidthScalesTheSide)
{
    for (auto [stereo, expectedDecibels] : { std::pair { 0.0f, -400.0 }, { 50.0f, -6.0206 }, { 200.0f, 6.0206 } })
    {
        auto rig = EngineRig::preparedWith ({ { "stereo", stereo } });
        const auto input = signals::sine (1000.0, 48000.0, 24000, 0.5f, 0.2f);
        auto output = input;
        rig.render (output, 512);

        const auto sideIn = signals::side (input), sideOut = signals::side (output);
        // Measuring from sample 4800 (0.1 s at 48 kHz) keeps the latency and the start of the
        // output out of the RMS.
        const auto change = signals::rmsDecibels (sideOut.data(), 4800, 24000) - signals::rmsDecibels (sideIn.data(), 4800, 24000);

        if (stereo == 0.0f)
            EXPECT_LT (change, -80.0);
        else
            EXPECT_NEAR (change, expectedDecibels, 0.05) << stereo;

        // The unscaled sum is used for both input and output, so the factor of two cancels in the
        // comparison.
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
            auto haas = EngineRig::preparedWith ({ { "stereo", 200.0f }, { "stereoType", 1.0f }, { "hq", hq } }, rate);
            auto click = signals::impulse (4096, 100, 0.5f);
            haas.render (click, 512);

            const auto s = signals::side (click);
            const auto peak = std::max_element (s.begin(), s.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            // At 96 kHz, 7 ms rounds to 672 samples, so the peak is expected at 100 +
            // pluginLatency + 672.
            const auto expectedAt = 100 + pluginLatency + juce::roundToInt (0.007 * rate);
            EXPECT_NEAR ((double) std::distance (s.begin(), peak), expectedAt, 1.0) << rate;
            EXPECT_GT (*peak, 0.35f); // the whole mid (0.5), smeared by the oversampling filters

            auto spread = EngineRig::preparedWith ({ { "stereo", 200.0f }, { "stereoType", 2.0f }, { "hq", hq } }, rate);
            auto click2 = signals::impulse (4096, 100, 0.5f);
            spread.render (click2, 512);

            const auto s2 = signals::side (click2);
            const auto highest = std::distance (s2.begin(), std::max_element (s2.begin(), s2.end()));
            const auto lowest = std::distance (s2.begin(), std::min_element (s2.begin(), s2.end()));
            // The tap positions are not whole samples (0.0013 × 48000 = 62.4), hence the wider
            // 1.5-sample tolerance.
            EXPECT_NEAR ((double) highest, 100 + pluginLatency + 0.0013 * rate, 1.5) << rate;
            EXPECT_NEAR ((double) lowest, 100 + pluginLatency + 0.0037 * rate, 1.5) << rate;
        }
    }
}

TEST (StereoStage, NarrowSettingsIgnoreTheStereoType)
{
    // 100 is the unity width, so even with Haas selected the side signal must stay below 1e-5.
    auto rig = EngineRig::preparedWith ({ { "stereo", 100.0f }, { "stereoType", 1.0f } });
    auto click = signals::impulse (4096, 100, 0.5f);
    rig.render (click, 512);

    const auto s = signals::side (click);
    EXPECT_LT (*std::max_element (s.begin(), s.end()), 1.0e-5f);
}
