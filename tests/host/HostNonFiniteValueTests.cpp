#include "ComponentStreams.h"
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

/*  A host can hand the plug-in a value that is not a number: automation or
    setParamNormalized with a NaN, or the text "nan" typed into its generic
    editor, which it turns into a value through the edit controller and then
    sets.  Neither may change the parameter, silence the sound or reach the
    project the host saves. */

namespace
{
using namespace lumaris::host;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int tenthOfASecond = 4800;

/** One control of each kind, with the normalised value it holds when the bad
    value arrives and a normal one set afterwards (whole percents where the
    range is stepped). */
struct Control
{
    const char* name;
    float before, after;
};

const Control controls[] {
    { "Drive", 0.6f, 0.3f }, // a macro: moves the four band copies
    { "Punch Band 3", 0.9f, 0.25f }, // a band copy: moves its macro
    { "Crossover 2 Frequency", 0.3f, 0.7f },
    { "Mix", 0.8f, 0.5f },
};

/** How the bad value arrives: a normalised value that is not a finite number,
    set by the host (through the controller and with the next block, as
    automation), or a text that the controller reads as such a number. */
struct BadValue
{
    const char* label;
    const char* text; // null: the host sets `normalised`
    float normalised;
};

const BadValue badValues[] {
    { "NaNAutomated", nullptr, std::numeric_limits<float>::quiet_NaN() },
    { "InfAutomated", nullptr, std::numeric_limits<float>::infinity() },
    { "MinusInfAutomated", nullptr, -std::numeric_limits<float>::infinity() },
    { "TextNan", "nan", 0.0f },
    { "TextMinusNan", "-nan", 0.0f },
    { "TextInf", "inf", 0.0f },
    { "TextHugeExponent", "1e99999999999", 0.0f },
};

struct Played
{
    float level = 0.0f; // RMS over both channels, in dB
    int nonFinite = 0;
};

juce::MemoryBlock savedComponentStream (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return lumaris::streams::componentStreamOf (hostState);
}

/** The live parameters of a saved document, value text by parameter ID. */
std::map<juce::String, juce::String> liveValues (const juce::XmlElement& document)
{
    std::map<juce::String, juce::String> values;

    for (const auto* child : document.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = child->getStringAttribute ("value");

    return values;
}

/** "id: old -> new" for each live parameter whose saved value differs. */
std::string movedValues (const juce::XmlElement& before, const juce::XmlElement& after)
{
    auto afterValues = liveValues (after);
    juce::StringArray moved;

    for (const auto& [id, value] : liveValues (before))
        if (afterValues[id] != value)
            moved.add (id + ": " + value + " -> " + afterValues[id]);

    return moved.joinIntoString (", ").toStdString();
}

void PrintTo (const Control& control, std::ostream* out) { *out << control.name; }
void PrintTo (const BadValue& bad, std::ostream* out) { *out << bad.label; }

class HostNonFiniteValue : public ::testing::TestWithParam<std::tuple<Control, BadValue>>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = loadPlugin (builtBundle(), rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error.toStdString();
        activate (*plugin, rate, blockSize);

        // Going from one program to another fills both compare slots, so the
        // saved state carries two snapshots besides the live parameters.
        for (const auto program : { 1, 0 })
        {
            plugin->setCurrentProgram (program);
            play (blockSize);
            refreshHostValues (*plugin);
        }
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    juce::AudioProcessorParameter& param (const juce::String& name)
    {
        auto* parameter = findParameter (*plugin, name);

        if (parameter == nullptr)
            throw std::runtime_error (("no parameter named " + name).toStdString());

        return *parameter;
    }

    /** Processes noise; parameter changes set before arrive with the first block. */
    Played play (int samples)
    {
        double sumOfSquares = 0.0;
        Played played;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int done = 0; done < samples; done += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.25f * (2.0f * noise.nextFloat() - 1.0f));

            processBlock (*plugin, buffer);

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = buffer.getSample (ch, i);

                    if (std::isfinite (sample))
                        sumOfSquares += (double) sample * sample;
                    else
                        ++played.nonFinite;
                }
            }
        }

        const auto count = 2.0 * (double) (((samples + blockSize - 1) / blockSize) * blockSize);
        played.level = juce::Decibels::gainToDecibels ((float) std::sqrt (sumOfSquares / count));
        return played;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::Random noise { 11 };
};

std::string caseName (const ::testing::TestParamInfo<HostNonFiniteValue::ParamType>& info)
{
    const auto& [control, bad] = info.param;
    return juce::String (control.name).removeCharacters (" ").toStdString() + "_" + bad.label;
}
} // namespace

TEST_P (HostNonFiniteValue, LeavesTheValueTheSoundAndTheSavedStateAsTheyWere)
{
    const auto& [control, bad] = GetParam();
    auto& parameter = param (control.name);

    // Audible processing, then the control's own value in a later block so
    // that a macro's move of its bands cannot overwrite it.
    param ("Drive").setValue (0.6f);
    param ("Punch").setValue (0.75f);
    play (blockSize);
    parameter.setValue (control.before);
    play (3 * tenthOfASecond);

    const auto savedBefore = lumaris::streams::pluginDocument (savedComponentStream (*plugin));
    ASSERT_NE (savedBefore, nullptr);
    const auto before = play (tenthOfASecond);
    ASSERT_GT (before.level, -40.0f);

    if (bad.text == nullptr)
    {
        parameter.setValue (bad.normalised);
    }
    else
    {
        const auto typed = parameter.getValueForText (bad.text);
        EXPECT_TRUE (std::isfinite (typed)) << "the controller reads \"" << bad.text << "\" as " << typed;
        parameter.setValue (typed);
    }

    const auto after = play (tenthOfASecond);
    EXPECT_EQ (after.nonFinite, 0);
    EXPECT_NEAR (after.level, before.level, 3.0f) << "output level in dB";

    const auto stream = savedComponentStream (*plugin);
    EXPECT_EQ (lumaris::streams::problemsWithSavedStream (stream).toStdString(), "");

    const auto saved = lumaris::streams::pluginDocument (stream);
    ASSERT_NE (saved, nullptr);
    const auto* compare = saved->getChildByName ("COMPARE");
    ASSERT_NE (compare, nullptr);
    EXPECT_EQ (compare->getNumChildElements(), 2);

    // Nothing moved: not the control, nor a macro or band copy it derives.
    EXPECT_EQ (movedValues (*savedBefore, *saved), "");

    // The host's own copy holds whatever it set until it re-reads the values
    // from the controller, as it does when it hands the state back; the
    // controller kept the value it had.
    refreshHostValues (*plugin);
    EXPECT_NEAR (parameter.getValue(), control.before, 1.0e-4f);

    // A normal value afterwards is taken and plays.
    parameter.setValue (control.after);
    const auto recovered = play (tenthOfASecond);
    EXPECT_EQ (recovered.nonFinite, 0);
    EXPECT_GT (recovered.level, -40.0f) << "output level in dB";

    refreshHostValues (*plugin);
    EXPECT_NEAR (parameter.getValue(), control.after, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (EachKindOfControl,
                          HostNonFiniteValue,
                          ::testing::Combine (::testing::ValuesIn (controls), ::testing::ValuesIn (badValues)),
                          caseName);

// The program parameter maps its normalised value to a program number; a
// value that is not a number names no program and loads nothing.
TEST (HostNonFiniteProgram, LoadsNothing)
{
    juce::String error;
    auto plugin = loadPlugin (builtBundle(), rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error.toStdString();
    activate (*plugin, rate, blockSize);

    plugin->setCurrentProgram (29);
    auto* drive = findParameter (*plugin, "Drive Band 2");
    auto* program = findParameter (*plugin, "Program");
    ASSERT_NE (drive, nullptr);
    ASSERT_NE (program, nullptr);
    drive->setValue (0.9f);
    pumpMessages (50);

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        program->setValue (bad);
        pumpMessages (50);
        refreshHostValues (*plugin);

        EXPECT_EQ (plugin->getCurrentProgram(), 29) << bad;
        EXPECT_NEAR (drive->getValue(), 0.9f, 1.0e-4f) << bad;
    }
}
