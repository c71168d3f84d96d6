/*
 * Pins the factory preset table: its menu order and names, the range of every stored value, rules
 * that hold for every row, counts of common values across the whole table, four rows spelled out
 * in full, and rough voicing checks based on names. Ranges are checked against the parameters of a
 * real processor instance, so a change to a parameter range is caught together with the table. The
 * per-row helpers sum low-band or high-band drive and compare whole `PresetValues` field by field.
 */
#include "core/FactoryPresets.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using tklumaris::factoryPresets;

namespace
{
// One menu category, with its preset names in the order the table must hold them.
struct Category
{
    const char* name;
    std::vector<const char*> presets;
};

// The menu as users know it; the host's program numbers follow this order.
const std::vector<Category> expectedMenu {
    { "TKVale Presets", { "Bass Booster", "Fill Me Up", "Gentle Touch", "Hats Improver", "Just Better", "Lead Sauce",
                          "Oh Yes", "Pluck", "Sub Me", "Tops Enhancer" } },
    { "Bass", { "808 Glue", "Bass Glue", "Clean Sub", "Deep Diver", "Fat Bottom", "Growl", "Neuro Bass", "Punchy Sub",
                "Reese Machine", "Rumble", "Saturated Low", "Sub Weapon", "Thump", "Tight Low", "Warm Bass", "Wide Bass Up" } },
    { "Drums", { "Big Room Kit", "Bus Crush", "Crunch Kit", "Drum Bus Glue", "Glue Drums", "Hard Hitter", "Kick And Snare",
                 "Lo-Fi Drums", "Room And Punch", "Slam", "Smack", "Snap", "Tight Kit", "Transient Pop" } },
    { "FX", { "Alien Width", "Chaos", "Crusher", "Destroyer", "Smear", "Wormhole" } },
    { "Hats", { "Air Up Top", "Bright And Tight", "Crispy Hats", "Glass Top", "Hat Glue", "Open Hats", "Shiny", "Silk Tops",
                "Sizzle", "Tops Wide" } },
    { "Leads", { "Acid Lead", "Anthem Lead", "Bright Lead", "Detuned Dream", "Hooky", "Lead Crunch", "Lead Glow", "Pad Lead",
                 "Pluck Punch", "Saw Sauce", "Screamer", "Soft Lead", "Supersaw Wide", "Wide Pluck" } },
    { "Master", { "Final Polish", "Loud And Proud", "Master Glue", "Mix Bus", "Punch Bus", "Subtle Master", "Warm Master",
                  "Wide Master" } },
    { "Percussion", { "Bongo Body", "Clap Pop", "Conga Snap", "Perc Sparkle", "Perc Wide", "Rim Click", "Shaker Air",
                      "Tambo Lift" } },
    { "Universal", { "All Rounder", "Body And Air", "Clean Sheen", "Daily Driver", "Easy Wide", "Front Row", "Open Air",
                     "Polish", "Quick Fix", "Smooth Operator", "Subtle Lift", "Warm Glue" } },
    { "Vocals", { "Air Vox", "Bright Vox", "Doubled Vox", "Intimate", "Lead Vox", "Presence", "Radio Vox", "Soft Vox",
                  "Vocal Shine", "Vox Glue", "Vox Wide", "Warm Vox" } },
};

// Rejects control bytes below 0x20 and every byte above 0x7e, which covers DEL and any UTF-8
// multi-byte character. An empty string passes.
bool isPlainAscii (const char* text)
{
    for (; *text != 0; ++text)
        if ((unsigned char) *text < 0x20 || (unsigned char) *text > 0x7e)
            return false;
    return true;
}

/** Every stored value lies inside the range of the parameter it feeds: a
    value outside would be clamped on load and the preset would not sound as
    voiced.  Checked against the parameters the processor really has. */
class ParameterRanges
{
public:
    // Array element i is checked against the parameter that `numberedId` builds from `idBase` and
    // i + 1, so element 0 goes with number 1.
    template <typename T, size_t N>
    void expectWithin (const std::array<T, N>& values, const char* idBase, const std::string& preset) const
    {
        for (size_t i = 0; i < N; ++i)
            expectWithin ((float) values[i], tklumaris::numberedId (idBase, (int) i + 1), preset);
    }

    // The fatal check leaves only this helper, not the calling test, so a missing parameter id is
    // reported and the remaining values are still checked. Both ends of the range count as inside.
    void expectWithin (float value, const juce::String& id, const std::string& preset) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto& range = parameter->getNormalisableRange();
        EXPECT_GE (value, range.start) << preset << ": " << id;
        EXPECT_LE (value, range.end) << preset << ": " << id;
    }

private:
    // The processor is built once per `ParameterRanges` and supplies the live parameter ranges.
    TKLumarisAudioProcessor processor;
};

// Compares field by field so that a failure names the field. Floats are compared exactly, so a
// reference row must repeat the stored literal digit for digit.
void expectSameValues (const PresetValues& a, const PresetValues& b, const std::string& what)
{
    EXPECT_EQ (a.drive, b.drive) << what;
    EXPECT_EQ (a.punch, b.punch) << what;
    EXPECT_EQ (a.stereo, b.stereo) << what;
    EXPECT_EQ (a.diffuse, b.diffuse) << what;
    EXPECT_EQ (a.bandOutput, b.bandOutput) << what;
    EXPECT_EQ (a.bandMix, b.bandMix) << what;
    EXPECT_EQ (a.bandDriveType, b.bandDriveType) << what;
    EXPECT_EQ (a.bandStereoType, b.bandStereoType) << what;
    EXPECT_EQ (a.bandBypass, b.bandBypass) << what;
    EXPECT_EQ (a.muteSolo, b.muteSolo) << what;
    EXPECT_EQ (a.xover, b.xover) << what;
    EXPECT_EQ (a.slope, b.slope) << what;
    EXPECT_EQ (a.macroValues, b.macroValues) << what;
    EXPECT_EQ (a.driveType, b.driveType) << what;
    EXPECT_EQ (a.stereoType, b.stereoType) << what;
    EXPECT_EQ (a.mix, b.mix) << what;
    EXPECT_EQ (a.input, b.input) << what;
    EXPECT_EQ (a.output, b.output) << what;
    EXPECT_EQ (a.splitStyle, b.splitStyle) << what;
    EXPECT_EQ (a.rowFlag, b.rowFlag) << what;
    EXPECT_EQ (a.hq, b.hq) << what;
    EXPECT_EQ (a.limiter, b.limiter) << what;
}

// Bands 1 and 2 count as low and bands 3 and 4 as high. Both sums are used by the voicing test.
float lowBandsDrive (const PresetValues& v) { return v.drive[0] + v.drive[1]; }
float highBandsDrive (const PresetValues& v) { return v.drive[2] + v.drive[3]; }
} // namespace

// Walks the expected menu and the table in step. Row r is reported as program r + 1.
TEST (FactoryPresetTable, CategoriesNamesAndOrder)
{
    size_t row = 0;

    for (const auto& category : expectedMenu)
    {
        for (const auto* name : category.presets)
        {
            ASSERT_LT (row, factoryPresets.size());
            const auto& preset = factoryPresets[row];
            SCOPED_TRACE ("program " + std::to_string (row + 1));

            ASSERT_NE (preset.category, nullptr);
            ASSERT_NE (preset.name, nullptr);
            EXPECT_STREQ (preset.category, category.name);
            EXPECT_STREQ (preset.name, name);
            EXPECT_TRUE (isPlainAscii (preset.category) && isPlainAscii (preset.name));

            // Within a category, names must rise strictly in `strcmp` byte order, which also rules
            // out duplicates. For example "808 Glue" sorts before "Bass Glue" because '8' (0x38)
            // is below 'B' (0x42).
            if (row > 0 && std::strcmp (factoryPresets[row - 1].category, preset.category) == 0)
            {
                EXPECT_LT (std::strcmp (factoryPresets[row - 1].name, preset.name), 0) << "byte order within a category";
            }

            ++row;
        }
    }

    // Ensures no rows come after the expected menu. The ten categories hold
    // 10+16+14+6+10+14+8+8+12+12 = 110 presets.
    EXPECT_EQ (row, factoryPresets.size());
    EXPECT_EQ (factoryPresets.size(), 110u);
}

// Only fields backed by a parameter with a range are checked here; `macroValues`, `rowFlag`, `hq`
// and `limiter` are not.
TEST (FactoryPresetTable, EveryStoredValueFitsItsParameter)
{
    const ParameterRanges ranges;

    for (const auto& preset : factoryPresets)
    {
        const auto& v = preset.values;
        const std::string name (preset.name);

        ranges.expectWithin (v.drive, "drive", name);
        ranges.expectWithin (v.punch, "punch", name);
        ranges.expectWithin (v.stereo, "stereo", name);
        ranges.expectWithin (v.diffuse, "diffuse", name);
        ranges.expectWithin (v.bandOutput, "bandOutput", name);
        ranges.expectWithin (v.bandMix, "bandMix", name);
        ranges.expectWithin (v.bandDriveType, "driveType", name);
        ranges.expectWithin (v.bandStereoType, "stereoType", name);
        ranges.expectWithin (v.bandBypass, "bandBypass", name);
        ranges.expectWithin (v.muteSolo, "muteSolo", name);
        ranges.expectWithin (v.xover, "xover", name);
        ranges.expectWithin (v.slope, "slope", name);
        // The global drive type uses the plain "driveType" id, while the per-band array above uses
        // the numbered ids built from the same base.
        ranges.expectWithin ((float) v.driveType, "driveType", name);
        ranges.expectWithin ((float) v.stereoType, "stereoType", name);
        ranges.expectWithin (v.mix, "mix", name);
        ranges.expectWithin (v.input, "input", name);
        ranges.expectWithin (v.output, "output", name);
        ranges.expectWithin ((float) v.splitStyle, "splitStyle", name);
    }
}

// These rules hold in every row, with only two named exceptions: "Sub Me" for mute/solo and "Hats
// Improver" for slopes.
TEST (FactoryPresetTable, EveryRowKeepsTheTableWideRules)
{
    for (const auto& preset : factoryPresets)
    {
        const auto& v = preset.values;
        const std::string name (preset.name);
        SCOPED_TRACE (name);

        EXPECT_EQ (v.bandDriveType, (std::array<int, 4> { v.driveType, v.driveType, v.driveType, v.driveType }));
        EXPECT_EQ (v.bandBypass, (std::array<int, 4> {}));
        EXPECT_EQ (v.muteSolo, (name == "Sub Me" ? std::array<int, 4> { 0, 1, 1, 1 } : std::array<int, 4> {}));
        EXPECT_EQ (v.slope, (name == "Hats Improver" ? std::array<int, 3> { 2, 7, 9 } : std::array<int, 3> { 2, 4, 4 }));
        // An exact float match: every row must store the top crossover as this same literal.
        EXPECT_EQ (v.xover[2], 10412.038f);
        EXPECT_EQ (v.input, 0.0f);
        EXPECT_TRUE (v.rowFlag == 0 || v.rowFlag == 1);
    }
}

// How often the common values stand in the table: an edit that moves one
// preset's value away from (or onto) its usual setting changes a count.
TEST (FactoryPresetTable, WholeTableCounts)
{
    // `inRow` gives one row's share of a count, and the loop below adds the shares over all 110
    // rows.
    struct Count
    {
        const char* what;
        std::function<int (const PresetValues&)> inRow;
        int expected;
    };

    // Counts the elements of one array member that equal `value`, through a pointer to member, so
    // each row adds 0 to 4. For example "band drive 0" at 89 counts band slots out of 440, not
    // rows.
    const auto bandsAt = [] (auto member, float value)
    {
        return [member, value] (const PresetValues& v)
        {
            return (int) std::count ((v.*member).begin(), (v.*member).end(), value);
        };
    };
    // Turns a yes/no test on a row into 1 or 0, so the total is a number of rows.
    const auto rowIf = [] (auto predicate) { return [predicate] (const PresetValues& v) { return predicate (v) ? 1 : 0; }; };

    const Count counts[] {
        { "band drive 0", bandsAt (&PresetValues::drive, 0.0f), 89 },
        { "band punch 0", bandsAt (&PresetValues::punch, 0.0f), 145 },
        { "band stereo 100", bandsAt (&PresetValues::stereo, 100.0f), 241 },
        { "band diffuse 0", bandsAt (&PresetValues::diffuse, 0.0f), 326 },
        { "band output 0 dB", bandsAt (&PresetValues::bandOutput, 0.0f), 418 },
        { "band mix 100", bandsAt (&PresetValues::bandMix, 100.0f), 432 },
        { "band stereo types all the row's", rowIf ([] (const PresetValues& v)
          { return std::all_of (v.bandStereoType.begin(), v.bandStereoType.end(), [&v] (int t) { return t == v.stereoType; }); }), 99 },
        { "first crossover 75.659515 Hz", rowIf ([] (const PresetValues& v) { return v.xover[0] == 75.659515f; }), 107 },
        { "second crossover 1482.6031 Hz", rowIf ([] (const PresetValues& v) { return v.xover[1] == 1482.6031f; }), 108 },
        { "mix 100", rowIf ([] (const PresetValues& v) { return v.mix == 100.0f; }), 102 },
        { "output 0 dB", rowIf ([] (const PresetValues& v) { return v.output == 0.0f; }), 104 },
        { "split style 0", rowIf ([] (const PresetValues& v) { return v.splitStyle == 0; }), 103 },
        { "row flag 1", rowIf ([] (const PresetValues& v) { return v.rowFlag == 1; }), 38 },
        { "hq on", rowIf ([] (const PresetValues& v) { return v.hq; }), 16 },
        { "limiter on", rowIf ([] (const PresetValues& v) { return v.limiter; }), 9 },
    };

    for (const auto& c : counts)
    {
        int total = 0;
        for (const auto& preset : factoryPresets)
            total += c.inRow (preset.values);
        EXPECT_EQ (total, c.expected) << c.what;
    }
}

TEST (FactoryPresetTable, TheFourReferenceRowsAsStored)
{
    // Values shared by most rows, reused below to keep the reference rows short.
    constexpr std::array<float, 3> split { 75.659515f, 1482.6031f, 10412.038f };
    constexpr std::array<int, 3> slopes { 2, 4, 4 };
    constexpr std::array<float, 4> full { 100, 100, 100, 100 };
    constexpr std::array<int, 4> none {};

    // `values` is filled in the declaration order of `PresetValues`' members, which is the same
    // order `expectSameValues` walks.
    struct Reference { const char* category; const char* name; size_t row; PresetValues values; };
    // Row indices follow from the menu: Sub Me is the ninth TKVale preset (row 8), Destroyer is
    // the fourth FX preset after 10+16+14 rows (row 43), and Master Glue is the third Master
    // preset (row 72).
    const Reference references[] {
        { "TKVale Presets", "Bass Booster", 0,
          { { 55, 20, 0, 0 }, { 35, 8, 0, 0 }, full, { 12, 0, 0, 0 }, { 2, 0.75f, 0, 0 }, full,
            none, none, none, none, split, slopes, { 0, 0, 100, 0 }, 0, 0, 100, 0, 0, 0, 1, false, false } },
        { "TKVale Presets", "Sub Me", 8,
          { { 33.88905f, 0, 0, 0 }, { 42.539516f, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 1.0717235f, 0, 0, 0 }, full,
            { 1, 1, 1, 1 }, none, none, { 0, 1, 1, 1 }, { 101.43903f, 1482.6031f, 10412.038f }, slopes, { 0, 0, 0, 0 },
            1, 0, 100, 0, 0, 0, 1, true, true } },
        { "FX", "Destroyer", 43,
          { { 95, 95, 95, 95 }, { 30, 30, 30, 30 }, { 150, 150, 150, 150 }, { 80, 80, 80, 80 }, { 0, 0, 0, 0 }, full,
            { 2, 2, 2, 2 }, { 2, 2, 2, 2 }, none, none, split, slopes, { 95, 30, 150, 80 }, 2, 2, 70, 0, 0, 0, 0, true, false } },
        { "Master", "Master Glue", 72,
          { { 8, 8, 8, 8 }, { 4, 4, 4, 4 }, full, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, full,
            { 1, 1, 1, 1 }, none, none, none, split, slopes, { 8, 4, 100, 0 }, 1, 0, 100, 0, 0, 0, 0, false, true } },
    };

    for (const auto& r : references)
    {
        const auto& preset = factoryPresets[r.row];
        // Name and category are checked first, so a shifted table shows up as a wrong name rather
        // than as a list of value mismatches.
        EXPECT_STREQ (preset.name, r.name);
        EXPECT_STREQ (preset.category, r.category);
        expectSameValues (preset.values, r.values, r.name);
    }
}

// Coarse checks that a preset's values match its category or its name. `named` is a case-sensitive
// substring test, so "Top" matches "Tops Enhancer" and "Glass Top", and "Air" matches "Body And
// Air" and "Shaker Air".
TEST (FactoryPresetTable, PresetsAreVoicedForWhatTheirNamesPromise)
{
    for (const auto& preset : factoryPresets)
    {
        const auto& v = preset.values;
        const std::string category (preset.category), name (preset.name);
        SCOPED_TRACE (name);

        const auto named = [&name] (const char* word) { return name.find (word) != std::string::npos; };

        if (category == "Bass")
        {
            // The comparison is strict, so a Bass preset whose low and high sums are equal fails.
            EXPECT_GT (lowBandsDrive (v), highBandsDrive (v)) << "bass presets drive the low bands";
        }

        if (category == "Hats" || named ("Air") || named ("Shine") || named ("Top"))
        {
            EXPECT_GT (highBandsDrive (v), lowBandsDrive (v)) << "top-end presets work the upper bands";
        }

        if (named ("Wide"))
        {
            // Wide presets need at least one band with a stereo value above 120.
            EXPECT_GT (*std::max_element (v.stereo.begin(), v.stereo.end()), 120.0f) << "wide presets widen";
        }

        if (category == "Master")
        {
            // This applies to every band of a Master preset, not only to its average.
            EXPECT_LE (*std::max_element (v.drive.begin(), v.drive.end()), 25.0f) << "master presets stay gentle";
        }
    }
}
