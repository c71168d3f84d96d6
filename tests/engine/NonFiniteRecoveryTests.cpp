#include "EngineFixture.h"
#include "engine/EngineMaths.h"
#include "engine/LaneKernels.h"

#include <gtest/gtest.h>

#include <limits>

// A NaN or infinity that reaches the engine, through a live value that
// slipped past its parameter or through a state driven there, must cost at
// most a moment of sound: the output stays finite throughout, and shortly after
// the values are finite again the plug-in sounds as if nothing had happened.
namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr int length = 48000;

/** Damage is done before this block, about 0.3 s in, when ramps, envelopes
    and auto gain have settled, and undone before the next one. */
constexpr int damagedBlock = 30;
constexpr int damageStart = damagedBlock * hostBlock;
constexpr int repairStart = damageStart + hostBlock;
constexpr int fiftyMilliseconds = 2400;

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

/** Decaying bursts of noise over a low sine: transients for punch, lows for
    diffusion and the lowest crossover, different channels for the stereo stage. */
juce::AudioBuffer<float> material (int numSamples = length)
{
    auto buffer = signals::noise (numSamples, 0.4f, 7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const auto burst = 0.25f + (float) std::exp (-(i % 4800) / 600.0);
            const auto low = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 90.0 * i / rate);
            buffer.setSample (ch, i, buffer.getSample (ch, i) * burst * 0.8f + low);
        }
    return buffer;
}

using Step = std::function<void (EngineRig&)>;

/** Renders the material with the settings in place before preparation;
    `damage` runs before the damaged block and `repair` before the next one. */
juce::AudioBuffer<float> render (const std::vector<Setting>& settings, bool bypassed = false,
                                 const Step& damage = {}, const Step& repair = {},
                                 juce::AudioBuffer<float> buffer = material())
{
    EngineRig rig (rate, hostBlock);
    for (auto& s : settings)
        rig.set (s.id, s.value);
    rig.prepare (rate, hostBlock);

    rig.render (buffer, hostBlock, bypassed, [&] (int start)
    {
        if (start == damageStart && damage)
            damage (rig);
        if (start == repairStart && repair)
            repair (rig);
    });
    return buffer;
}

/** How far two renders are apart from a sample on: the largest difference of
    any sample, and the larger difference in RMS level of the two channels. */
struct Distance
{
    float largest = 0.0f;
    double decibels = 0.0;
};

Distance distanceFrom (int start, const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Distance d;
    const auto end = a.getNumSamples();
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = start; i < end; ++i)
            d.largest = std::max (d.largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        const auto level = signals::rmsDecibels (a.getReadPointer (ch), start, end)
                         - signals::rmsDecibels (b.getReadPointer (ch), start, end);
        d.decibels = std::max (d.decibels, std::abs (level));
    }
    return d;
}

/** How far the level may stray from an undamaged render 50 ms on.  With auto
    gain on, whatever the damaged block played (a moment of silence, a block
    at a default) has reached the 0.3 s detectors, and auto gain is still
    gliding back from it with its 139 ms time constant. */
double levelTolerance (float autoGain)
{
    return autoGain > 0.5f ? 0.75 : 0.1;
}

std::string nameOf (const char* text)
{
    return juce::String (text).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
}

//==============================================================================
/** A live value that the engine reads, the settings under which it matters,
    and whether the output must be back on exactly the samples of an undamaged
    render 50 ms after the value is finite again.  For one block the engine
    plays the parameter's default instead; where the value feeds only ramps
    and stateless stages, that leaves no trace.  Where the block at the default
    also moved a slow state (the DC blocker after the drive curves, auto gain's
    0.3 s detectors) that state is still settling, and only the level must
    match.  Each case runs with auto gain off and on: on, a NaN that reached
    the wet signal would reach the detectors, and through them every later
    sample. */
struct LiveValueCase
{
    const char* id;
    float value;
    std::vector<Setting> context;
    bool exact;
    std::vector<float> bad { nan };
};

std::ostream& operator<< (std::ostream& os, const LiveValueCase& c) { return os << c.id; }

class NonFiniteLiveValue : public ::testing::TestWithParam<LiveValueCase>
{
};

TEST_P (NonFiniteLiveValue, CostsAMomentAtMost)
{
    const auto& c = GetParam();

    for (auto autoGain : { 0.0f, 1.0f })
    {
        auto settings = c.context;
        settings.push_back ({ "autoGain", autoGain });
        settings.push_back ({ c.id, c.value });
        const auto untouched = render (settings);

        for (auto bad : c.bad)
        {
            SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (bad) + ", auto gain " + juce::String (autoGain));
            const auto damaged = render (settings, false,
                                         [&] (EngineRig& rig) { rig.store (c.id, bad); },
                                         [&] (EngineRig& rig) { rig.store (c.id, c.value); });

            ASSERT_TRUE (signals::allFinite (damaged));
            const auto d = distanceFrom (repairStart + fiftyMilliseconds, damaged, untouched);
            if (c.exact && autoGain == 0.0f)
            {
                EXPECT_LT (d.largest, 1.0e-4f);
            }
            EXPECT_LT (d.decibels, levelTolerance (autoGain));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Values, NonFiniteLiveValue, ::testing::Values (
    LiveValueCase { "drive1", 60.0f, {}, false },
    LiveValueCase { "punch2", 80.0f, {}, true },
    LiveValueCase { "stereo3", 170.0f, { { "stereoType3", 1.0f } }, true },
    LiveValueCase { "diffuse1", 70.0f, {}, true },
    LiveValueCase { "bandOutput2", 6.0f, { { "drive2", 40.0f } }, true, { nan, inf, -inf } },
    LiveValueCase { "bandMix3", 40.0f, { { "drive3", 70.0f } }, true },
    LiveValueCase { "driveType2", 1.0f, { { "drive2", 70.0f } }, false },
    LiveValueCase { "stereoType4", 2.0f, { { "stereo4", 180.0f } }, true },
    LiveValueCase { "muteSolo3", 2.0f, {}, true },
    LiveValueCase { "bandBypass2", 1.0f, { { "drive2", 80.0f } }, true },
    LiveValueCase { "xover1", 300.0f, { { "drive1", 60.0f }, { "drive2", 30.0f } }, true, { nan, inf, -inf } },
    LiveValueCase { "slope2", 7.0f, { { "drive2", 60.0f }, { "drive3", 20.0f } }, true },
    LiveValueCase { "splitStyle", 3.0f, { { "drive1", 50.0f }, { "drive2", 50.0f } }, true },
    LiveValueCase { "input", -6.0f, { { "drive1", 50.0f } }, false, { nan, inf, -inf } },
    LiveValueCase { "output", -6.0f, {}, true, { nan, inf, -inf } },
    LiveValueCase { "mix", 40.0f, { { "drive2", 80.0f } }, true, { nan, inf, -inf } },
    LiveValueCase { "hq", 1.0f, { { "drive1", 80.0f }, { "drive4", 80.0f } }, true },
    LiveValueCase { "limiter", 1.0f, { { "input", 12.0f }, { "drive2", 50.0f } }, true },
    LiveValueCase { "autoGain", 1.0f, { { "drive1", 90.0f }, { "drive2", 90.0f } }, false },
    LiveValueCase { "bypass", 1.0f, { { "drive2", 80.0f } }, true }),
    [] (const auto& test) { return nameOf (test.param.id); });

//==============================================================================
/** Recursive state, a ramp or a line of the engine driven non-finite directly. */
struct StateCase
{
    const char* name;
    std::function<void (TKLumarisAudioProcessor&)> damage;
};

std::ostream& operator<< (std::ostream& os, const StateCase& c) { return os << c.name; }

class NonFiniteState : public ::testing::TestWithParam<StateCase>
{
};

/** Every band shaped, auto gain as given: every state the table damages is in use. */
std::vector<Setting> busy (float autoGain)
{
    return { { "drive1", 50.0f }, { "drive3", 60.0f }, { "driveType3", 1.0f }, { "punch2", 60.0f },
             { "diffuse1", 50.0f }, { "stereo3", 160.0f }, { "stereoType3", 1.0f }, { "stereo4", 170.0f },
             { "stereoType4", 2.0f }, { "autoGain", autoGain } };
}

// A cleared state starts again from silence, so the slower envelopes and the
// DC blocker take a moment to meet an undamaged render; the level must match.
// Where auto gain's detectors or its factor broke, auto gain starts again at
// unity.
TEST_P (NonFiniteState, PlaysOnAtTheSameLevel)
{
    for (auto autoGain : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("auto gain " + juce::String (autoGain));
        const auto untouched = render (busy (autoGain));
        const auto damaged = render (busy (autoGain), false, [] (EngineRig& rig) { GetParam().damage (*rig.processor); });

        ASSERT_TRUE (signals::allFinite (damaged));
        const auto d = distanceFrom (damageStart + fiftyMilliseconds, damaged, untouched);
        EXPECT_LT (d.decibels, levelTolerance (autoGain));
    }
}

TEST_P (NonFiniteState, BypassPlaysTheDrySignalAgain)
{
    const auto input = material();
    const auto damaged = render (busy (1.0f), true, [] (EngineRig& rig) { GetParam().damage (*rig.processor); });
    const auto latency = EngineRig().latency();

    ASSERT_TRUE (signals::allFinite (damaged));
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = damageStart + fiftyMilliseconds; i < length; ++i)
            worst = std::max (worst, std::abs (damaged.getSample (ch, i) - input.getSample (ch, i - latency)));
    EXPECT_LT (worst, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (States, NonFiniteState, ::testing::Values (
    StateCase { "slow envelope", [] (auto& p) { p.pipelines[1][0].slowEnvelope[0] = nan; } },
    StateCase { "fast envelope", [] (auto& p) { p.pipelines[2][1].fastEnvelope[1] = inf; } },
    StateCase { "diffusion lowpass", [] (auto& p) { p.pipelines[0][1].diffuseLowpass[1] = -inf; } },
    StateCase { "DC blocker", [] (auto& p) { p.pipelines[2][0].dcBlockOut[0] = nan; } },
    StateCase { "crossover state", [] (auto& p) { p.crossoverState[7][1][0] = nan; } },
    StateCase { "auto gain detectors", [] (auto& p) { p.wetMeanSquare = inf; p.dryMeanSquare = nan; } },
    StateCase { "auto gain", [] (auto& p) { p.autoGainValue.setCurrentAndTargetValue (nan); } },
    StateCase { "band ramp", [] (auto& p) { p.pipelines[3][1].stereoRamp.setCurrentAndTargetValue (nan); } },
    StateCase { "input gain ramp", [] (auto& p) { p.inputGain.setCurrentAndTargetValue (inf); } },
    StateCase { "crossover ramp", [] (auto& p) { p.crossoverFrequency[1].setCurrentAndTargetValue (nan); } },
    StateCase { "bypass ramp", [] (auto& p) { p.bypassBlend.setCurrentAndTargetValue (nan); } },
    StateCase { "mid history", [] (auto& p) { std::fill (p.pipelines[2][0].midHistory.begin(), p.pipelines[2][0].midHistory.end(), nan); } },
    StateCase { "latency make-up line", [] (auto& p) { p.laneKernels->paths[1].makeup[2].lane[3] = nan; } }),
    [] (const auto& test) { return nameOf (test.param.name); });

//==============================================================================
// Converting NaN, or a float beyond int's range, to int is undefined; a
// choice's index is bounded before it is converted.  The values pass through
// volatile storage, so that the compiler cannot work the answers out itself.
TEST (NonFiniteRecovery, ChoicesReadSafelyWhateverTheValue)
{
    const auto index = [] (float value)
    {
        volatile float live = value;
        return tklumaris::engine::choiceIndex (live, 3);
    };

    EXPECT_EQ (index (nan), 0);
    EXPECT_EQ (index (-inf), 0);
    EXPECT_EQ (index (-1.0e30f), 0);
    EXPECT_EQ (index (inf), 3);
    EXPECT_EQ (index (1.0e30f), 3);
    EXPECT_EQ (index (2.7f), 2);
}

//==============================================================================
// Input beyond full scale is clamped on the way in, but nothing in the engine
// may be left broken by it: a few blocks of the largest floats, then the
// music again.
TEST (NonFiniteRecovery, LargestFloatsAtTheInputLeaveNoSilence)
{
    constexpr int longer = 96000;
    auto input = material (longer);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = damageStart; i < damageStart + 4 * hostBlock; ++i)
            input.setSample (ch, i, (i % 2 == 0 ? 3.0e38f : -3.0e38f));

    for (auto autoGain : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("auto gain " + juce::String (autoGain));
        auto settings = busy (autoGain);
        settings.push_back ({ "input", 12.0f });
        settings.push_back ({ "output", 12.0f });

        const auto untouched = render (settings, false, {}, {}, material (longer));
        const auto loud = render (settings, false, {}, {}, input);

        ASSERT_TRUE (signals::allFinite (loud));
        const auto d = distanceFrom (longer - 24000, loud, untouched);
        EXPECT_LT (d.decibels, 1.0);
    }
}
} // namespace
