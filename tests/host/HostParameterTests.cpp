/*
 * Loads the built plug-in and checks every parameter, in the order a host receives them, against a
 * table from expectedParameters. Each entry gives the name, unit label, step count, normalised
 * default and the text shown for that default. The current value just after loading must still
 * equal the default. The table is built by one small lambda per kind of parameter, so its order is
 * simply the order of the calls. Both lists must hold 63 entries, and the program count is checked
 * at the end.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One row of the expected table; numSteps is the step count the host reports, 2 for a switch and
// the option count for a choice.
struct ExpectedParameter
{
    juce::String name;
    juce::String label;
    int numSteps;
    float defaultValue; // normalised
    juce::String defaultText;
};

constexpr int continuous = 0x7fffffff; // what a host sees for a parameter without steps

std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> p;
    const auto floatParam = [&p] (juce::String name, juce::String label, float def, juce::String text)
    { p.push_back ({ std::move (name), std::move (label), continuous, def, std::move (text) }); };
    // A choice with count options and default index def has normalised default def / (count - 1);
    // Crossover Slope with 12 options and default 3 gives 3/11, about 0.2727. Every caller passes
    // a count of 2 or more.
    const auto choiceParam = [&p] (juce::String name, int count, int def, juce::String text)
    { p.push_back ({ std::move (name), {}, count, (float) def / (float) (count - 1), std::move (text) }); };
    // A switch is a two-step choice that defaults to off: normalised 0, shown as "Off".
    const auto switchParam = [&p] (juce::String name) { p.push_back ({ std::move (name), {}, 2, 0.0f, "Off" }); };
    // perBand ("Drive Band", 2) gives "Drive Band 2".
    const auto perBand = [] (const juce::String& title, int band) { return title + " " + juce::String (band); };

    choiceParam ("Mode", 2, 0, "Macro");
    switchParam ("HQ");
    floatParam ("Mix", "%", 1.0f, "100.00");
    switchParam ("Limiter");

    // Seven decimals for a step of 0; the centre of the skewed range maps back to
    // 1483 Hz only within single-precision rounding.
    const char* xoverTexts[] { "76.0000000", "1482.9997559", "10412.0000000" };
    for (int n = 1; n <= 3; ++n)
    {
        floatParam ("Crossover " + juce::String (n) + " Frequency", "Hz", 0.5f, xoverTexts[n - 1]);
        choiceParam ("Crossover " + juce::String (n) + " Slope", 12, 3, "24");
    }

    floatParam ("Drive", "%", 0.0f, "0.00");
    floatParam ("Diffuse", "%", 0.0f, "0.00");
    floatParam ("Stereo", "%", 0.5f, "100.00");
    choiceParam ("Stereo Type", 3, 0, "Width");
    floatParam ("Punch", "%", 0.5f, "0.00");
    floatParam ("Input Gain", "dB", 2.0f / 3.0f, "0.00");
    floatParam ("Output Gain", "dB", 2.0f / 3.0f, "0.00");

    // Each family is listed for all four bands before the next family starts, so the four bands of
    // a family sit next to each other.
    for (int b = 1; b <= 4; ++b) floatParam (perBand ("Drive Band", b), "%", 0.0f, "0.00");
    for (int b = 1; b <= 4; ++b) floatParam (perBand ("Diffuse Band", b), "%", 0.0f, "0.00");
    for (int b = 1; b <= 4; ++b) floatParam (perBand ("Stereo Band", b), "%", 0.5f, "100.00");
    for (int b = 1; b <= 4; ++b) choiceParam (perBand ("Stereo Type Band", b), 3, 0, "Width");
    for (int b = 1; b <= 4; ++b) floatParam (perBand ("Punch Band", b), "%", 0.5f, "0.00");
    for (int b = 1; b <= 4; ++b) switchParam (perBand ("Bypass Band", b));
    for (int b = 1; b <= 4; ++b) floatParam (perBand ("Mix Band", b), "%", 1.0f, "100.00");
    for (int b = 1; b <= 4; ++b) floatParam (perBand ("Output Gain Band", b), "dB", 0.5f, "0.00");
    for (int b = 1; b <= 4; ++b) choiceParam (perBand ("Mute/Solo Band", b), 5, 0, "Normal");

    choiceParam ("Split Style", 4, 0, "Smooth +0 dB/oct");
    // This is the plug-in's own "Bypass". A second entry with the same name comes later, so a name
    // alone does not identify a position.
    switchParam ("Bypass");
    choiceParam ("Drive Type", 3, 0, "Soft");
    for (int b = 1; b <= 4; ++b) choiceParam (perBand ("Drive Type Band", b), 3, 0, "Soft");
    switchParam ("Auto Gain");

    // What the framework adds: its host bypass and its program parameter.
    switchParam ("Bypass");
    choiceParam ("Program", 111, 0, "Init");
    return p;
}
} // namespace

TEST (HostParameters, PublishesSixtyThreeParametersInHostOrder)
{
    juce::String error;
    auto plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error.toStdString();

    const auto expected = expectedParameters();
    const auto& parameters = plugin->getParameters();
    // Both sizes are asserted before the loop, so parameters[(int) i] never reads past either
    // list.
    ASSERT_EQ (parameters.size(), 63);
    ASSERT_EQ (expected.size(), 63u);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto* parameter = parameters[(int) i];
        const auto& e = expected[i];
        // Labels every failure below with the 1-based position and the expected name.
        SCOPED_TRACE ("position " + std::to_string (i + 1) + " " + e.name.toStdString());

        EXPECT_EQ (parameter->getName (128), e.name);
        EXPECT_EQ (parameter->getLabel(), e.label);
        EXPECT_EQ (parameter->getNumSteps(), e.numSteps);
        EXPECT_NEAR (parameter->getDefaultValue(), e.defaultValue, 1.0e-6f);
        // Formats the default through the plug-in's own getText, so this checks the default value
        // and its display formatting together.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 128), e.defaultText);
        // No prepareToPlay has run, so this is the value straight after loading.
        EXPECT_NEAR (parameter->getValue(), e.defaultValue, 1.0e-6f);
    }

    EXPECT_EQ (plugin->getNumPrograms(), 111);
}
