/*
 * Checks how the processor loads factory programs, starting each load from a deliberately distant
 * sound and comparing parameters with expected plain values. Further tests recompute every
 * program's voiced values from the preset table and the per-category limits. Others check program
 * names and numbering, and what a load does to the view flag, parked changes, macros and compare
 * slots. The stress tests inject parameter writes from another thread while a load is still
 * writing, then check that the loaded bands, macros and busy flags come out as expected.
 */
#include "core/FactoryPresets.h"
#include "core/PluginProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using lumaris::test::plain;
using lumaris::test::setPlain;

namespace
{
// One parameter id with the plain value it should read after the load.
struct Expected
{
    juce::String id;
    float value;
};

// program is what is passed to loadFactoryPreset, while expectedIndex is what getCurrentProgram
// must report afterwards; the two differ when program is out of range.
struct LoadCase
{
    const char* what;
    int program;
    int expectedIndex;
    std::vector<Expected> expected;   // empty: every parameter at its default but "mode"
};

// Expands one list into ids base1 to base4, so bands ("drive", { 4.2f, 14.7f, 8.4f, 2.1f }) checks
// drive1 4.2, drive2 14.7, drive3 8.4 and drive4 2.1.
std::vector<Expected> bands (const juce::String& base, std::array<float, 4> values)
{
    std::vector<Expected> e;
    for (size_t b = 0; b < 4; ++b)
        e.push_back ({ base + juce::String ((int) b + 1), values[b] });
    return e;
}

// Concatenates the groups in order; an id listed twice is checked twice, each time against its own
// value.
std::vector<Expected> all (std::initializer_list<std::vector<Expected>> groups)
{
    std::vector<Expected> e;
    for (const auto& g : groups)
        e.insert (e.end(), g.begin(), g.end());
    return e;
}

// A case with a non-empty list is checked only on the ids it lists. Out-of-range numbers map to
// the nearest end: -7 gives index 0, and 111 or 5000 give 110.
std::vector<LoadCase> loadCases()
{
    std::vector<LoadCase> cases {
        { "Init", 0, 0, {} },
        { "a negative number is Init", -7, 0, {} },
        { "past the end loads Warm Vox", 111, 110,
          all ({ bands ("drive", { 4.2f, 14.7f, 8.4f, 2.1f }),
                 { { "xover2", 1150.0f }, { "driveType", 1.0f }, { "hq", 1.0f } } }) },
        { "far past the end", 5000, 110, { { "xover2", 1150.0f } } },
        { "Bass Booster loads unvoiced", 1, 1,
          all ({ bands ("drive", { 55, 20, 0, 0 }), bands ("punch", { 35, 8, 0, 0 }), bands ("diffuse", { 12, 0, 0, 0 }),
                 bands ("bandOutput", { 2, 0.75f, 0, 0 }),
                 { { "drive", 18.75f }, { "punch", 10.75f }, { "stereo", 100 }, { "diffuse", 3 },
                   { "slope1", 2 }, { "slope2", 4 }, { "slope3", 4 }, { "hq", 0 }, { "limiter", 0 },
                   { "xover1", 75.659515f }, { "xover2", 1482.6031f }, { "xover3", 10412.038f } } }) },
        { "Destroyer", 44, 44,
          all ({ bands ("drive", { 82, 82, 82, 82 }), bands ("diffuse", { 41.6f, 41.6f, 41.6f, 41.6f }),
                 bands ("punch", { 30, 30, 30, 30 }), bands ("stereoType", { 2, 2, 2, 2 }),
                 { { "hq", 1 }, { "mix", 70 }, { "drive", 82 }, { "stereo", 150 }, { "stereoType", 2 } } }) },
        { "Wormhole", 46, 46, bands ("diffuse", { 48, 48, 48, 48 }) },
        { "Master Glue", 73, 73,
          all ({ bands ("drive", { 2.4f, 2.4f, 2.4f, 2.4f }), bands ("punch", { 2.88f, 2.88f, 2.88f, 2.88f }),
                 { { "limiter", 1 }, { "driveType", 1 } } }) },
        { "Radio Vox", 105, 105, bands ("bandOutput", { -2.5f, 0, 0, -2.5f }) },
        { "All Rounder", 87, 87,
          all ({ bands ("drive", { 8.25f, 8.25f, 8.25f, 8.25f }), bands ("punch", { 10, 6, 10, 6 }) }) },
        { "Hats Improver", 4, 4,
          all ({ bands ("stereoType", { 0, 0, 0, 1 }),
                 { { "stereoType", 1 }, { "slope1", 2 }, { "slope2", 7 }, { "slope3", 9 } } }) },
        { "Sub Me", 9, 9,
          all ({ bands ("muteSolo", { 0, 1, 1, 1 }),
                 { { "hq", 1 }, { "limiter", 1 }, { "xover1", 101.43903f }, { "drive1", 33.89f }, { "stereo", 0 } } }) },
    };

    // Every master program stores full mixes; the voicing holds them at 72.
    for (int program = 71; program <= 78; ++program)
        cases.push_back ({ "Master", program, program,
                           all ({ bands ("bandMix", { 72, 72, 72, 72 }), { { "mix", 72 }, { "hq", 1 } } }) });

    return cases;
}

// Empty fixture; each instance receives one LoadCase through GetParam.
class ProgramLoad : public ::testing::TestWithParam<LoadCase>
{
};

// For example, xover2 at 1150 gets a tolerance of 0.115. Any other id gets 0.006, just over half
// the 0.01 step, so rounding either way passes.
float toleranceFor (const juce::String& id, float expected)
{
    // Crossovers are continuous but pass through a skewed 0..1 mapping; the
    // rest snap to a 0.01 grid.
    return id.startsWith ("xover") ? expected * 1.0e-4f : 0.006f;
}
} // namespace

TEST_P (ProgramLoad, LoadsTheProgramAndResetsTheRest)
{
    const auto& c = GetParam();
    TKLumarisAudioProcessor p;

    // Start from a sound far from the target, with both output switches on.
    p.loadFactoryPreset (42);
    // bypass and autoGain are switched on so that the zero checks below show the load clears them,
    // rather than merely leaving them untouched.
    setPlain (p, "bypass", 1.0f);
    setPlain (p, "autoGain", 1.0f);
    // 11 differs from what the listed programs expect for slope3, for example 4 for Bass Booster
    // and 9 for Hats Improver.
    setPlain (p, "slope3", 11.0f);

    p.loadFactoryPreset (c.program);

    EXPECT_EQ (p.getCurrentProgram(), c.expectedIndex);
    // The loading flag must be released by the time loadFactoryPreset returns.
    EXPECT_FALSE (p.loadingPreset.load());
    EXPECT_EQ (plain (p, "bypass"), 0.0f);
    EXPECT_EQ (plain (p, "autoGain"), 0.0f);

    // Compares normalised values with defaults, so parameters the case never names are covered
    // too; mode is skipped because the view survives a load.
    if (c.expected.empty())
    {
        for (auto* parameter : p.getParameters())
        {
            // A reference dynamic_cast throws std::bad_cast for a non-ranged parameter, and gtest
            // reports that as a failure of this case.
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            if (ranged.paramID != "mode")
            {
                EXPECT_NEAR (ranged.getValue(), ranged.getDefaultValue(), 1.0e-6f) << ranged.paramID;
            }
        }
        return;
    }

    // The streamed id names the failing parameter in the message.
    for (const auto& e : c.expected)
        EXPECT_NEAR (plain (p, e.id), e.value, toleranceFor (e.id, e.value)) << e.id;
}

namespace
{
// Keeps only letters and spaces, joins the words with underscores and appends the program number:
// "a negative number is Init", -7 becomes a_negative_number_is_Init_m7, with the minus mapped to m
// because gtest names allow only letters, digits and underscores.
std::string caseName (const ::testing::TestParamInfo<LoadCase>& testCase)
{
    const auto words = juce::String (testCase.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
    return (juce::StringArray::fromTokens (words, false).joinIntoString ("_") + "_" + juce::String (testCase.param.program))
        .replaceCharacter ('-', 'm')
        .toStdString();
}
} // namespace

// loadCases runs once at registration, giving one test per row, including the eight appended
// Master rows.
INSTANTIATE_TEST_SUITE_P (Programs, ProgramLoad, ::testing::ValuesIn (loadCases()), caseName);

namespace
{
// Scale factors for the band drive, punch and diffuse values, plus the symmetric output limit and
// the upper mix limit, looked up by matching category against preset.category.
struct CategoryVoicing
{
    const char* category;
    float drive, punch, diffuse, outputLimit, mixLimit;
};

// How each category is heard, independent of the loader's own table.
const CategoryVoicing voicings[] {
    { "Bass", 0.72f, 1.05f, 0.22f, 4, 100 },      { "Drums", 0.76f, 1.18f, 0.26f, 4, 100 },
    { "Hats", 0.48f, 1.08f, 0.20f, 4, 100 },      { "Leads", 0.64f, 1.03f, 0.32f, 4, 100 },
    { "Percussion", 0.58f, 1.15f, 0.22f, 4, 100 }, { "Master", 0.30f, 0.72f, 0.12f, 1.5f, 72 },
    { "Vocals", 0.42f, 0.78f, 0.22f, 2.5f, 100 },  { "FX", 0.88f, 1.00f, 0.52f, 4, 100 },
    { "Universal", 0.55f, 1.00f, 0.30f, 4, 100 },  { "TKVale Presets", 1, 1, 1, 100, 100 },
};
} // namespace

// For each program, reads its stored row at index program - 1 and predicts the voiced value; for
// example, a stored drive of 20 in a Bass program gives min (82, 20 * 0.72) = 14.4.
TEST (ProgramVoicing, EveryProgramLoadsItsRowAsVoicedForItsCategory)
{
    TKLumarisAudioProcessor p;

    for (int program = 1; program <= 110; ++program)
    {
        const auto& preset = tklumaris::factoryPresets[(size_t) program - 1];
        const auto& stored = preset.values;
        // Every preset category must have a row in voicings, because the result of find_if is
        // dereferenced directly.
        const auto voicing = *std::find_if (std::begin (voicings), std::end (voicings),
                                            [&] (const auto& v) { return juce::String (v.category) == preset.category; });
        // TKVale Presets load unvoiced: the ceilings widen to the full range, and their row's
        // factors of 1 and limits of 100 let stored values through unchanged.
        const bool voiced = juce::String (preset.category) != "TKVale Presets";
        const float driveCeiling = voiced ? 82.0f : 100.0f;
        const float diffuseCeiling = voiced ? 48.0f : 100.0f;
        // For example, a stored punch of 80 in Drums scales by 1.18 to 94.4 and is clipped to 75.
        const auto punchRange = voiced ? juce::Range<float> (-65.0f, 75.0f) : juce::Range<float> (-100.0f, 100.0f);
        // Adds the preset name to every failure inside this iteration.
        SCOPED_TRACE (preset.name);

        p.loadFactoryPreset (program);

        for (size_t b = 0; b < 4; ++b)
        {
            const auto band = juce::String ((int) b + 1);
            EXPECT_NEAR (plain (p, "drive" + band), juce::jmin (driveCeiling, stored.drive[b] * voicing.drive), 0.006f);
            EXPECT_NEAR (plain (p, "diffuse" + band), juce::jmin (diffuseCeiling, stored.diffuse[b] * voicing.diffuse), 0.006f);
            EXPECT_NEAR (plain (p, "punch" + band), punchRange.clipValue (stored.punch[b] * voicing.punch), 0.006f);
            // Stereo width is compared unscaled, with no voicing factor or limit.
            EXPECT_NEAR (plain (p, "stereo" + band), stored.stereo[b], 0.006f);
            EXPECT_NEAR (plain (p, "bandOutput" + band),
                         juce::jlimit (-voicing.outputLimit, voicing.outputLimit, stored.bandOutput[b]), 0.006f);
            EXPECT_NEAR (plain (p, "bandMix" + band), juce::jmin (voicing.mixLimit, stored.bandMix[b]), 0.006f);
            EXPECT_EQ (plain (p, "driveType" + band), (float) stored.bandDriveType[b]);
            EXPECT_EQ (plain (p, "stereoType" + band), (float) stored.bandStereoType[b]);
        }

        EXPECT_NEAR (plain (p, "mix"), juce::jmin (voicing.mixLimit, stored.mix), 0.006f);
        EXPECT_NEAR (plain (p, "output"), juce::jlimit (-voicing.outputLimit, voicing.outputLimit, stored.output), 0.006f);
        // Voiced programs always come up with hq on; unvoiced ones keep their stored flag.
        EXPECT_EQ (plain (p, "hq"), voiced || stored.hq ? 1.0f : 0.0f);
        EXPECT_EQ (plain (p, "limiter"), stored.limiter ? 1.0f : 0.0f);
        EXPECT_EQ (plain (p, "splitStyle"), (float) stored.splitStyle);
        EXPECT_EQ (plain (p, "driveType"), (float) stored.driveType);
        EXPECT_EQ (plain (p, "stereoType"), (float) stored.stereoType);
    }
}

TEST (ProgramList, NamesAndNumbers)
{
    TKLumarisAudioProcessor p;
    // 111 programs: Init at 0, then 110 factory rows.
    EXPECT_EQ (p.getNumPrograms(), 111);

    struct Case { int index; const char* name; };
    const Case cases[] { { 0, "Init" }, { -1, "Init" }, { 111, "Init" }, { 1, "Bass Booster" },
                         { 44, "Destroyer" }, { 110, "Warm Vox" } };

    for (const auto& c : cases)
        EXPECT_EQ (p.getProgramName (c.index), c.name) << c.index;

    // A rename is ignored, and the factory name is still reported.
    p.changeProgramName (1, "Renamed");
    EXPECT_EQ (p.getProgramName (1), "Bass Booster");

    // setCurrentProgram performs a full load, so Destroyer's drive3 of 82 is live afterwards.
    p.setCurrentProgram (44);
    EXPECT_EQ (p.getCurrentProgram(), 44);
    EXPECT_NEAR (plain (p, "drive3"), 82.0f, 0.006f);
}

TEST (ProgramLoadSideEffects, TheViewSurvivesALoad)
{
    TKLumarisAudioProcessor p;

    // Programs 9 and 0 are used, so both a factory row and Init are tried, each under the opposite
    // view.
    for (const bool expert : { true, false })
    {
        setPlain (p, "mode", expert ? 1.0f : 0.0f);
        // The mode write must already have reached expertView, or the check after the load would
        // prove nothing.
        ASSERT_EQ (p.expertView.load(), expert);

        p.loadFactoryPreset (expert ? 9 : 0);

        EXPECT_EQ (p.expertView.load(), expert);
        EXPECT_EQ (plain (p, "mode"), expert ? 1.0f : 0.0f);
    }
}

TEST (ProgramLoadSideEffects, AChangeParkedBeforeTheLoadIsDropped)
{
    TKLumarisAudioProcessor p;

    // Another thread holds the busy flag, so these changes park.
    p.applyingChange = true;
    setPlain (p, "drive", 40.0f);
    setPlain (p, "punch3", 20.0f);
    p.applyingChange = false;
    ASSERT_NE (p.pendingMask.load(), 0u);

    // The load must empty that queue, so synchroniseControls has nothing to replay. Bass Booster's
    // values then stand: drive1 55, macro drive (55 + 20 + 0 + 0) / 4 = 18.75, and punch3 0.
    p.loadFactoryPreset (1);
    p.synchroniseControls();

    EXPECT_EQ (p.pendingMask.load(), 0u);
    EXPECT_NEAR (plain (p, "drive1"), 55.0f, 0.006f);
    EXPECT_NEAR (plain (p, "drive"), 18.75f, 0.006f);
    EXPECT_NEAR (plain (p, "punch3"), 0.0f, 0.006f);
}

TEST (ProgramLoadSideEffects, EditingAfterALoadKeepsTheProgramAndTheMacrosLive)
{
    TKLumarisAudioProcessor p;
    p.loadFactoryPreset (44);

    setPlain (p, "drive2", 10.0f);
    EXPECT_EQ (p.getCurrentProgram(), 44);
    // The drive macro tracks the mean of the bands: Destroyer's 82, 82, 82 and the edited 10 give
    // 328 / 4 = 82 - 18 = 64.
    EXPECT_NEAR (plain (p, "drive"), (82.0f * 3.0f + 10.0f) / 4.0f, 0.006f);

    // The macro machinery answers again: the loader released everything it held.
    setPlain (p, "drive", 0.0f);
    EXPECT_EQ (lumaris::test::bandValues (p, "drive"), (std::array<float, 4> { 0, 0, 0, 0 }));
}

TEST (ProgramLoadSideEffects, CompareRestartsFromTheLoadedSound)
{
    TKLumarisAudioProcessor p;
    p.slotA = juce::ValueTree ("OLD_A");
    p.slotB = juce::ValueTree ("OLD_B");
    p.usingB = true;

    // A load discards both old snapshots: usingB goes false, slotA becomes a copy of the loaded
    // state, and slotB an equal copy.
    p.loadFactoryPreset (9);

    EXPECT_FALSE (p.usingB.load());
    EXPECT_TRUE (p.slotA.isEquivalentTo (p.parameters.copyState()));
    EXPECT_TRUE (p.slotB.isEquivalentTo (p.slotA));

    // Independent copies: editing one slot leaves the other alone.
    ASSERT_NE (p.slotA, p.slotB);
    p.slotB.getChild (0).setProperty ("value", 12345, nullptr);
    EXPECT_FALSE (p.slotB.isEquivalentTo (p.slotA));
}

namespace
{
/** Runs a callback on another thread each time a watched parameter changes:
    a stand-in for host automation arriving while the message thread loads. */
class OtherThreadDuringWrite : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens from construction until destruction, so an instance must not outlive the watched
    // parameter.
    OtherThreadDuringWrite (juce::AudioProcessorParameter& watchedParameter, std::function<void()> otherThreadWork)
        : watched (watchedParameter), work (std::move (otherThreadWork))
    {
        watched.addListener (this);
    }

    ~OtherThreadDuringWrite() override { watched.removeListener (this); }

    // Counts callbacks so the test can prove the injection point was actually reached.
    int timesRun = 0;

private:
    // Runs the work on a fresh thread and joins before returning, so the write that triggered the
    // callback stalls until the other thread's writes finish, placing them in the middle of the
    // load.
    void parameterValueChanged (int, float) override
    {
        std::thread other (work);
        other.join();
        ++timesRun;
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& watched;
    std::function<void()> work;
};
} // namespace

TEST (ProgramLoadStress, ChangesFromOtherThreadsDuringALoadAreDropped)
{
    TKLumarisAudioProcessor p;

    {
        // "xover1" is written after every band value, so a macro move that got
        // through here would shift the loaded bands.
        // Each run writes new values: the parameter state passes on changes only.
        float macroTarget = 100.0f;
        // First run writes drive 100 and punch3 50; the second writes drive 90 and punch3 45.
        OtherThreadDuringWrite automation (*p.parameters.getParameter ("xover1"), [&p, &macroTarget]
        {
            setPlain (p, "drive", macroTarget);
            setPlain (p, "punch3", macroTarget / 2.0f);
            macroTarget -= 10.0f;
            p.synchroniseControls();
        });

        p.loadFactoryPreset (1);
        ASSERT_EQ (automation.timesRun, 2) << "once in the reset, once after the bands";
    }

    // Neither run's queued drive change survives: the bands keep Bass Booster's values and the
    // macro stays at 18.75.
    EXPECT_EQ (p.pendingMask.load(), 0u);
    EXPECT_EQ (lumaris::test::bandValues (p, "drive"), (std::array<float, 4> { 55, 20, 0, 0 }));
    EXPECT_NEAR (plain (p, "drive"), 18.75f, 0.006f);

    // A plain write still lands (the load does not go back over it), and the
    // macro follows it because the loader syncs the macros after the bands.
    EXPECT_NEAR (plain (p, "punch3"), 45.0f, 0.006f);
    // Worked out: (35 + 8 + 45 + 0) / 4 = 22.
    EXPECT_NEAR (plain (p, "punch"), (35.0f + 8.0f + 45.0f) / 4.0f, 0.006f);
}

TEST (ProgramLoadStress, LoadsWhileAnotherThreadAutomates)
{
    TKLumarisAudioProcessor p;
    lumaris::test::BackgroundAutomation automation (p);

    // round % 112 equals round here, so programs 0 to 39 load while the background thread writes.
    for (int round = 0; round < 40; ++round)
        p.loadFactoryPreset (round % 112);

    // The other thread is stopped before the flags are read, so no write is mid-flight.
    automation.stop();

    EXPECT_FALSE (p.loadingPreset.load());
    EXPECT_FALSE (p.applyingChange.load());

    // Once the other thread is quiet a load is exact again.
    p.loadFactoryPreset (44);
    EXPECT_EQ (lumaris::test::bandValues (p, "drive"), (std::array<float, 4> { 82, 82, 82, 82 }));
    EXPECT_EQ (p.getCurrentProgram(), 44);
}
