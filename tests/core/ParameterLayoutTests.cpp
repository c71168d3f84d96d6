/*
 * Pins the parameter layout a host sees: the order and identifiers of all sixty-one parameters,
 * their version hint, automation and category flags, and which ones are meta parameters. It also
 * pins how switches quantise, how the crossover skews place their defaults, and the default
 * values, names, labels and texts. Each test builds a fresh processor and reads parameters through
 * the juce::AudioProcessor list or the parameter state, so a reordered, renamed or re-ranged
 * parameter fails here.
 */
#include "core/PluginProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using lumaris::test::plain;

namespace
{
// Reads each parameter's paramID in the order getParameters returns them, the order a host indexes
// them by; the reference dynamic_cast throws std::bad_cast for a parameter without an ID.
juce::StringArray idsInHostOrder (const juce::AudioProcessor& p)
{
    juce::StringArray ids;
    for (auto* parameter : p.getParameters())
        ids.add (dynamic_cast<const juce::AudioProcessorParameterWithID&> (*parameter).paramID);
    return ids;
}

juce::StringArray expectedHostOrder()
{
    // Seventeen global controls, then nine families of four band copies (36), then eight more: 17
    // + 36 + 8 = 61.
    juce::StringArray ids { "mode", "hq", "mix", "limiter", "xover1", "slope1", "xover2", "slope2", "xover3", "slope3",
                            "drive", "diffuse", "stereo", "stereoType", "punch", "input", "output" };

    for (auto* family : { "drive", "diffuse", "stereo", "stereoType", "punch", "bandBypass", "bandMix", "bandOutput", "muteSolo" })
        for (int band = 1; band <= 4; ++band)
            ids.add (family + juce::String (band));

    ids.addArray ({ "splitStyle", "bypass", "driveType", "driveType1", "driveType2", "driveType3", "driveType4", "autoGain" });
    return ids;
}
} // namespace

TEST (ParameterLayout, SixtyOneParametersInHostOrderWithVersionHintOne)
{
    TKLumarisAudioProcessor p;

    EXPECT_EQ (idsInHostOrder (p), expectedHostOrder());

    // Every parameter must report version hint 1, be automatable and use the generic category;
    // each is checked on its own so the failing paramID is named.
    for (auto* parameter : p.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        EXPECT_EQ (ranged.getVersionHint(), 1) << ranged.paramID;
        EXPECT_TRUE (ranged.isAutomatable()) << ranged.paramID;
        EXPECT_EQ (ranged.getCategory(), juce::AudioProcessorParameter::genericParameter) << ranged.paramID;
    }
}

TEST (ParameterLayout, OnlyTheMacrosAndGlobalTypesAreMetaParameters)
{
    TKLumarisAudioProcessor p;
    // The four macros and the two global type choices, whose writes the macro machinery copies to
    // other parameters, are the only meta parameters; every band copy and every other control must
    // report false.
    const juce::StringArray meta { "drive", "punch", "stereo", "diffuse", "stereoType", "driveType" };

    for (const auto& id : idsInHostOrder (p))
        EXPECT_EQ (p.parameters.getParameter (id)->isMetaParameter(), meta.contains (id)) << id;
}

TEST (ParameterLayout, SwitchesReadExactlyZeroOrOne)
{
    TKLumarisAudioProcessor p;
    auto* hq = p.parameters.getParameter ("hq");

    EXPECT_EQ (hq->getValue(), 0.0f);

    struct Case { float stored; float reads; };
    // A stored 0.5 already reads as 1 while 0.49 reads as 0, so the threshold is 0.5 inclusive;
    // the live value and the On/Off text must agree with the quantised reading.
    const Case cases[] { { 0.49f, 0.0f }, { 0.5f, 1.0f }, { 0.51f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        hq->setValueNotifyingHost (c.stored);
        EXPECT_EQ (hq->getValue(), c.reads) << c.stored;
        EXPECT_EQ (plain (p, "hq") > 0.5f, c.reads == 1.0f) << "live value agrees at " << c.stored;
        EXPECT_EQ (hq->getCurrentValueAsText(), c.reads == 1.0f ? "On" : "Off") << c.stored;
    }
}

TEST (ParameterLayout, CrossoverSkewsCentreTheirDefaults)
{
    TKLumarisAudioProcessor p;
    // Each skew puts the normalised midpoint on its default frequency, so all three defaults are
    // 0.5 normalised; an interval of 0 keeps the crossovers continuous.
    const float skews[] { 0.117940f, 0.265143f, 1.060352f };
    const float defaults[] { 76.0f, 1483.0f, 10412.0f };

    for (int n = 1; n <= 3; ++n)
    {
        auto* xover = p.parameters.getParameter ("xover" + juce::String (n));
        const auto& range = xover->getNormalisableRange();

        EXPECT_NEAR (range.skew, skews[n - 1], 1.0e-6f) << n;
        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_NEAR (xover->getDefaultValue(), 0.5f, 1.0e-6f) << n;
        EXPECT_NEAR (plain (p, "xover" + juce::String (n)), defaults[n - 1], 0.01f);
    }
}

TEST (ParameterLayout, DefaultsAsTheHostSeesThem)
{
    TKLumarisAudioProcessor p;

    struct Case { const char* id; float normalised; float live; };
    // A choice default reads as index / (count - 1): slope2 at 3 / 11 is index 3 of twelve
    // choices. Input and output sit two thirds of the way up their ranges at 0 dB, and stereo's
    // live 100 sits at the midpoint.
    const Case cases[] {
        { "mix", 1.0f, 100.0f },         { "bandMix3", 1.0f, 100.0f },     { "stereo", 0.5f, 100.0f },
        { "punch", 0.5f, 0.0f },         { "stereo4", 0.5f, 100.0f },      { "punch2", 0.5f, 0.0f },
        { "bandOutput1", 0.5f, 0.0f },   { "input", 2.0f / 3.0f, 0.0f },   { "output", 2.0f / 3.0f, 0.0f },
        { "slope2", 3.0f / 11.0f, 3.0f }, { "hq", 0.0f, 0.0f },            { "mode", 0.0f, 0.0f },
        { "splitStyle", 0.0f, 0.0f },    { "muteSolo1", 0.0f, 0.0f },      { "driveType4", 0.0f, 0.0f },
        { "xover2", 0.5f, 1483.0f },     { "drive", 0.0f, 0.0f },          { "autoGain", 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (p.parameters.getParameter (c.id)->getDefaultValue(), c.normalised, 1.0e-6f) << c.id;
        EXPECT_NEAR (plain (p, c.id), c.live, 0.01f) << c.id;
    }
}

TEST (ParameterLayout, NamesLabelsAndTexts)
{
    TKLumarisAudioProcessor p;

    struct Case { const char* id; const char* name; const char* label; const char* defaultText; };
    // The default texts show each type's formatting: two decimals for percentages and decibels,
    // seven decimals for crossover frequencies, and names for choices and switches.
    const Case cases[] {
        { "mode", "Mode", "", "Macro" },
        { "mix", "Mix", "%", "100.00" },
        { "xover1", "Crossover 1 Frequency", "Hz", "76.0000000" },
        { "slope3", "Crossover 3 Slope", "", "24" },
        { "stereoType", "Stereo Type", "", "Width" },
        { "input", "Input Gain", "dB", "0.00" },
        { "drive1", "Drive Band 1", "%", "0.00" },
        { "bandOutput4", "Output Gain Band 4", "dB", "0.00" },
        { "muteSolo2", "Mute/Solo Band 2", "", "Normal" },
        { "bandBypass3", "Bypass Band 3", "", "Off" },
        { "splitStyle", "Split Style", "", "Smooth +0 dB/oct" },
        { "driveType", "Drive Type", "", "Soft" },
        { "autoGain", "Auto Gain", "", "Off" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = p.parameters.getParameter (c.id);
        EXPECT_EQ (parameter->getName (64), c.name) << c.id;
        EXPECT_EQ (parameter->getLabel(), c.label) << c.id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.defaultText) << c.id;
    }

    auto* muteSolo = p.parameters.getParameter ("muteSolo1");
    // Index 3 of muteSolo, which no default reaches, is checked here through getText so its name
    // is pinned too.
    EXPECT_EQ (muteSolo->getText (muteSolo->convertTo0to1 (3.0f), 64), "Solo Safe");
}
