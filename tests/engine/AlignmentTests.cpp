#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
/** Steady-state level of a 0.5-amplitude sine after the engine, relative to the input. */
double gainAt (EngineRig& rig, double frequency)
{
    const int length = 9600;
    auto buffer = signals::sine (frequency, rig.rate, length);
    rig.render (buffer, 512);

    const auto input = signals::rmsDecibels (signals::sine (frequency, rig.rate, length).getReadPointer (0), 4800, length);
    return signals::rmsDecibels (buffer.getReadPointer (0), 4800, length) - input;
}

const double testFrequencies[] { 50.0, 200.0, 1000.0, 3000.0, 6000.0, 10000.0, 12000.0, 15000.0, 18000.0 };
} // namespace

class EngineAlignment : public ::testing::TestWithParam<bool> {};

// Each path adds (band x gain - band) to the band's dry copy: if the two are
// not aligned in time, the sum combs instead of giving the band gain.
TEST_P (EngineAlignment, BandGainOnEveryBandIsExactAtAllFrequencies)
{
    for (auto frequency : testFrequencies)
    {
        EngineRig rig;
        rig.set ("hq", GetParam() ? 1.0f : 0.0f);
        for (int band = 1; band <= 4; ++band)
            rig.set ("bandOutput" + juce::String (band), -12.0f);
        rig.prepare (48000.0, 512);

        EXPECT_NEAR (gainAt (rig, frequency), -12.0, 0.1) << frequency << " Hz";
    }
}

// Muting the AIR band removes exactly that band; a band gain of -12 dB must remove
// exactly three quarters of that same signal, at every frequency and sample.
TEST_P (EngineAlignment, OneBandsGainOnlyMovesThatBand)
{
    const int length = 24000;
    juce::AudioBuffer<float> input (2, length);
    input.clear();
    for (auto frequency : testFrequencies)
    {
        const auto tone = signals::sine (frequency, 48000.0, length, 0.1f, 0.07f);
        for (int ch = 0; ch < 2; ++ch)
            input.addFrom (ch, 0, tone, ch, 0, length);
    }

    auto renderWith = [&] (const juce::String& id, float value)
    {
        EngineRig rig;
        rig.set ("hq", GetParam() ? 1.0f : 0.0f);
        rig.set (id, value);
        rig.prepare (48000.0, 512);
        auto output = input;
        rig.render (output, 512);
        return output;
    };

    const auto untouched = renderWith ("bandOutput1", 0.0f);
    const auto muted = renderWith ("muteSolo4", 1.0f);
    const auto quieter = renderWith ("bandOutput4", -12.0f);
    const auto remaining = juce::Decibels::decibelsToGain (-12.0f) - 1.0f;

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 2400; i < length; ++i)
        {
            const auto band = untouched.getSample (ch, i) - muted.getSample (ch, i);
            const auto expected = untouched.getSample (ch, i) + remaining * band;
            worst = std::max (worst, std::abs (quieter.getSample (ch, i) - expected));
        }

    EXPECT_LT (worst, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (HqOffAndOn, EngineAlignment, ::testing::Bool());
