/*
 * Checks the macro machinery one rule at a time on a processor that is never prepared. A band
 * write republishes every macro as the mean of its four bands. A macro write moves each band the
 * same fraction of its distance to the bound the macro moves towards, and global type choices are
 * copied down to the bands. Writes made while applyingChange is held are parked in pendingMask and
 * pendingValues until synchroniseControls drains them, while writes during loadingPreset are
 * dropped, and lastMacroValues holds the exact published mean the next move starts from.
 */
#include "core/PluginProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

using lumaris::test::bandValues;
using lumaris::test::plain;
using lumaris::test::setPlain;

namespace
{
using Bands = std::array<float, 4>;

// Writes the band copies macroId1 to macroId4 one by one; each write republishes the macros, so
// afterwards the macro sits on the mean of exactly these four values.
void setBands (TKLumarisAudioProcessor& p, const juce::String& macroId, Bands values)
{
    for (int band = 0; band < 4; ++band)
        setPlain (p, macroId + juce::String (band + 1), values[(size_t) band]);
}

void expectBands (TKLumarisAudioProcessor& p, const juce::String& macroId, Bands expected)
{
    const auto actual = bandValues (p, macroId);
    for (size_t band = 0; band < 4; ++band)
        EXPECT_NEAR (actual[band], expected[band], 1.0e-3f) << macroId << (band + 1);
}

// One worked move: index is the macro's slot in lastMacroValues (0 drive, 1 punch, 2 stereo, 3
// diffuse), before holds the band values set first, target the macro value written and after the
// bands expected.
struct MacroMove
{
    const char* macro;
    size_t index;
    Bands before;
    float target;
    Bands after;
};

class MacroMoves : public ::testing::TestWithParam<MacroMove> {};
} // namespace

TEST_P (MacroMoves, BandsMoveTheSameFractionTowardsTheBoundAndTheMacroLandsOnTheMean)
{
    const auto& c = GetParam();
    TKLumarisAudioProcessor p;

    setBands (p, c.macro, c.before);
    const float mean = (c.before[0] + c.before[1] + c.before[2] + c.before[3]) * 0.25f;
    // The published start point must be the exact mean, while the macro parameter is only checked
    // to 1.0e-2 because its stored value is snapped to the 0.01 step.
    ASSERT_NEAR (p.lastMacroValues[c.index].load(), mean, 1.0e-4f);
    ASSERT_NEAR (plain (p, c.macro), mean, 1.0e-2f);

    setPlain (p, c.macro, c.target);

    expectBands (p, c.macro, c.after);
    EXPECT_NEAR (plain (p, c.macro), c.target, 1.0e-3f);
    EXPECT_NEAR (p.lastMacroValues[c.index].load(), c.target, 1.0e-3f);
}

// Each case moves by t = (target - mean) / (bound - mean). Drive 0, 20, 40, 60 has mean 30, so 65
// gives t = 35 / 70 = 0.5 towards 100 and 0 becomes 50, while 15 gives t = 15 / 30 = 0.5 towards
// 0. Stereo 50 to 200 has mean 125, so 25 gives t = 100 / 125 = 0.8 towards 0 and 200 becomes 40.
// Equal diffuse bands all land on the target.
INSTANTIATE_TEST_SUITE_P (WorkedCases, MacroMoves, ::testing::Values (
    MacroMove { "drive", 0, { 0, 20, 40, 60 }, 65.0f, { 50, 60, 70, 80 } },
    MacroMove { "drive", 0, { 0, 20, 40, 60 }, 15.0f, { 0, 10, 20, 30 } },
    MacroMove { "punch", 1, { -50, 0, 50, 100 }, 62.5f, { 25, 50, 75, 100 } },
    MacroMove { "stereo", 2, { 50, 100, 150, 200 }, 25.0f, { 10, 20, 30, 40 } },
    MacroMove { "diffuse", 3, { 10, 10, 10, 10 }, 55.0f, { 55, 55, 55, 55 } }));

TEST (MacroMachinery, AMoveWithNowhereToGoMovesNothing)
{
    TKLumarisAudioProcessor p;

    // All bands at the top and the macro "moved" to the top again: the distance
    // to the bound is zero, so nothing moves (and nothing divides by zero).
    setBands (p, "drive", { 100, 100, 100, 100 });
    p.applyParameterChange ("drive", 100.0f);
    expectBands (p, "drive", { 100, 100, 100, 100 });
    EXPECT_EQ (plain (p, "drive"), 100.0f);

    // A move to the value last published (a parked value applied twice) takes
    // the upper bound with t = 0.
    TKLumarisAudioProcessor q;
    setBands (q, "punch", { -50, 0, 50, 100 });
    q.applyParameterChange ("punch", q.lastMacroValues[1].load());
    expectBands (q, "punch", { -50, 0, 50, 100 });
}

TEST (MacroMachinery, ABandChangeRepublishesEveryMacroFromItsBands)
{
    TKLumarisAudioProcessor p;
    p.lastMacroValues[0] = 42.0f; // stale start point for drive

    // The stereo bands become 100, 150, 100, 100 with mean 112.5, and drive's bands, all at 0,
    // replace the stale 42 with 0, so every macro is republished, not only the one whose band
    // changed.
    setPlain (p, "stereo2", 150.0f);

    EXPECT_NEAR (plain (p, "stereo"), 112.5f, 1.0e-3f);
    EXPECT_EQ (p.lastMacroValues[0].load(), 0.0f);
    EXPECT_EQ (p.lastMacroValues[2].load(), 112.5f);
    expectBands (p, "stereo", { 100, 150, 100, 100 });
}

TEST (MacroMachinery, GlobalTypesAreCopiedToTheBandsButNotBack)
{
    TKLumarisAudioProcessor p;

    // A global type write is copied to all four band copies, while a write to one band copy, as
    // with driveType3, changes neither the global choice nor the other bands.
    setPlain (p, "driveType", 2.0f);
    setPlain (p, "stereoType", 1.0f);
    for (int band = 1; band <= 4; ++band)
    {
        EXPECT_EQ (plain (p, "driveType" + juce::String (band)), 2.0f);
        EXPECT_EQ (plain (p, "stereoType" + juce::String (band)), 1.0f);
    }

    setPlain (p, "driveType3", 0.0f);
    EXPECT_EQ (plain (p, "driveType"), 2.0f);
    EXPECT_EQ (plain (p, "driveType4"), 2.0f);
}

TEST (MacroMachinery, ModeSetsTheViewAtOnceEvenWhileBusy)
{
    TKLumarisAudioProcessor p;
    // Holding the busy flag parks any macro or band change, so this shows that mode is not parked:
    // expertView follows at once and no pending bit is set.
    p.applyingChange = true;

    setPlain (p, "mode", 1.0f);
    EXPECT_TRUE (p.expertView.load());
    EXPECT_EQ (p.pendingMask.load(), 0u);

    setPlain (p, "mode", 0.0f);
    EXPECT_FALSE (p.expertView.load());
}

TEST (MacroMachinery, ChangesParkedWhileBusyAreDrainedInOrder)
{
    TKLumarisAudioProcessor p;
    setBands (p, "punch", { 0, 0, 0, 0 });

    p.applyingChange = true; // another thread is deriving
    setPlain (p, "drive", 40.0f);
    setPlain (p, "drive", 45.0f);
    setPlain (p, "punch3", 40.0f);
    setPlain (p, "driveType", 1.0f);

    // Repeated writes to one macro keep only the last value, 45. Bit 0 is drive, bit 4 marks the
    // band change from punch3, and bit 5 is driveType, whose value sits in pendingValues[5].
    EXPECT_EQ (p.pendingValues[0].load(), 45.0f);
    EXPECT_EQ (p.pendingValues[5].load(), 1.0f);
    EXPECT_EQ (p.pendingMask.load(), (1u << 0) | (1u << 4) | (1u << 5));
    expectBands (p, "drive", { 0, 0, 0, 0 });

    // Refused while the flag is held or while a load runs: the parked changes stay.
    p.synchroniseControls();
    EXPECT_EQ (p.pendingMask.load(), (1u << 0) | (1u << 4) | (1u << 5));
    p.applyingChange = false;
    p.loadingPreset = true;
    p.synchroniseControls();
    EXPECT_EQ (p.pendingMask.load(), (1u << 0) | (1u << 4) | (1u << 5));
    p.loadingPreset = false;

    // With both flags clear the drain runs. It republishes from the bands before applying the
    // drive move, so punch shows 40 / 4 = 10, and drive moves from mean 0 with t = 45 / 100,
    // putting every band at 45.
    p.synchroniseControls();

    EXPECT_EQ (p.pendingMask.load(), 0u);
    EXPECT_FALSE (p.applyingChange.load());
    EXPECT_NEAR (plain (p, "punch"), 10.0f, 1.0e-3f); // the band change was re-published first
    expectBands (p, "drive", { 45, 45, 45, 45 });      // then the drive move, from the published mean 0
    EXPECT_NEAR (plain (p, "drive"), 45.0f, 1.0e-3f);
    for (int band = 1; band <= 4; ++band)
        EXPECT_EQ (plain (p, "driveType" + juce::String (band)), 1.0f);
}

TEST (MacroMachinery, ChangesDuringALoadAreDroppedNotParked)
{
    TKLumarisAudioProcessor p;
    p.loadingPreset = true;
    setPlain (p, "drive", 50.0f);
    setPlain (p, "drive2", 50.0f);
    p.loadingPreset = false;

    EXPECT_EQ (p.pendingMask.load(), 0u);
    expectBands (p, "drive", { 0, 50, 0, 0 });
    EXPECT_EQ (plain (p, "drive"), 50.0f); // nothing derived: the loader syncs the macros itself
}

TEST (MacroMachinery, DerivedValuesAreClampedAndSnappedToTheStep)
{
    TKLumarisAudioProcessor p;
    setBands (p, "drive", { 0, 10, 20, 31 });
    // Bands 0, 10, 20, 31 have mean 15.25, so moving to 33.333 gives t = 18.083 / 84.75, about
    // 0.2134. The band at 0 would reach about 21.337, but the value stored is a multiple of 0.01.
    setPlain (p, "drive", 33.333f);

    // Stored values are multiples of 0.01 while the published mean stays exact.
    for (auto value : bandValues (p, "drive"))
        EXPECT_NEAR (value * 100.0f, std::round (value * 100.0f), 1.0e-2f);
    EXPECT_NEAR (plain (p, "drive"), 33.33f, 1.0e-4f);
}
