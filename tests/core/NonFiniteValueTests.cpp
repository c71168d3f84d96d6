#include "SavedStateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A value that is not a finite number must never reach a parameter, whatever
// path it takes: a host's normalised value or text, or the macro machinery
// spreading one band's value to the others.  What a save writes must never
// hold one either.
namespace
{
using namespace lumaris::state;
using Processor = TKLumarisAudioProcessor;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct NonFiniteWrite
{
    const char* id;
    float finiteFirst; // in the parameter's own units, away from its default
    float normalised;
};

std::ostream& operator<< (std::ostream& out, const NonFiniteWrite& c)
{
    return out << c.id << " <- " << c.normalised;
}

class NonFiniteNormalisedValue : public ::testing::TestWithParam<NonFiniteWrite> {};
} // namespace

// Every kind of parameter: a float, a macro, a skewed crossover, a choice, a
// macro choice and a switch.  Nothing moves: not the parameter, and not the
// parameters a macro would derive.
TEST_P (NonFiniteNormalisedValue, LeavesEveryParameterAsItWas)
{
    const auto& c = GetParam();
    Processor p;
    setPlain (p, c.id, c.finiteFirst);
    auto* parameter = p.parameters.getParameter (c.id);
    const auto normalisedBefore = parameter->getValue();
    const auto before = liveValues (p);

    parameter->setValueNotifyingHost (c.normalised);
    p.synchroniseControls();

    EXPECT_EQ (parameter->getValue(), normalisedBefore);
    EXPECT_EQ (liveValues (p), before);
    expectOnlyFiniteNumbers (save (p));
}

INSTANTIATE_TEST_SUITE_P (EveryKind, NonFiniteNormalisedValue, ::testing::Values (
    NonFiniteWrite { "punch3", 40.0f, notANumber },
    NonFiniteWrite { "punch3", 40.0f, -notANumber },
    NonFiniteWrite { "punch3", 40.0f, infinity },
    NonFiniteWrite { "drive", 30.0f, notANumber },
    NonFiniteWrite { "drive", 30.0f, -infinity },
    NonFiniteWrite { "xover2", 3000.0f, notANumber },
    NonFiniteWrite { "xover2", 3000.0f, infinity },
    NonFiniteWrite { "mix", 50.0f, notANumber },
    NonFiniteWrite { "slope1", 7.0f, notANumber },
    NonFiniteWrite { "muteSolo2", 2.0f, -notANumber },
    NonFiniteWrite { "driveType", 2.0f, notANumber },
    NonFiniteWrite { "hq", 1.0f, notANumber },
    NonFiniteWrite { "bypass", 1.0f, -infinity }));

// A host's generic editor turns typed text into a normalised value through the
// parameter.  Text that reads as a non-finite number asks for the value the
// parameter already has; every other text reads as it always did.
TEST (NonFiniteText, AsksForTheValueTheFloatAlreadyHas)
{
    Processor p;

    for (const auto* id : { "punch3", "drive", "xover1", "output" })
    {
        auto* parameter = p.parameters.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        setPlain (p, id, range.start + 0.3f * (range.end - range.start));
        const auto current = parameter->getValue();

        for (const auto* text : { "nan", "-nan", "NaN", "inf", "-inf", "1e999", "-1e999" })
            EXPECT_EQ (parameter->getValueForText (text), current) << id << " \"" << text << "\"";

        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValueForText ("-5")), std::max (-5.0f, range.start)) << id;
        EXPECT_FLOAT_EQ (parameter->getValueForText ("abc"), parameter->convertTo0to1 (0.0f)) << id;
    }
}

// Choices and switches read text by name: whatever the text, the result is a
// finite normalised value.
TEST (NonFiniteText, ChoicesAndSwitchesGiveAFiniteValue)
{
    Processor p;

    for (const auto* id : { "slope2", "stereoType", "muteSolo4", "limiter" })
        for (const auto* text : { "nan", "inf", "1e999" })
            EXPECT_TRUE (std::isfinite (p.parameters.getParameter (id)->getValueForText (text))) << id << " " << text;
}

// A NaN that slipped into one band's live value (here written past the
// parameter itself) must not spread: the macro derived from the bands, and
// the other bands a macro move writes, refuse it and stay finite.
TEST (NonFiniteMacroMachinery, ABandValueThatIsNotANumberDoesNotSpread)
{
    Processor p;
    setPlain (p, "drive2", 40.0f);
    p.parameters.getRawParameterValue ("drive3")->store (notANumber);

    setPlain (p, "drive1", 20.0f); // a band change publishes the macros again
    setPlain (p, "drive", 70.0f);  // a macro move writes every band

    for (const auto* id : { "drive", "drive1", "drive2", "drive4" })
    {
        EXPECT_TRUE (std::isfinite (plain (p, id))) << id;
        EXPECT_TRUE (std::isfinite (p.parameters.getParameter (id)->getValue())) << id;
    }
}

// The framework hands the parameter state's stored values to the parameters,
// and a compare slot is a stored snapshot; either can hold a value that is not
// a number (a damaged tree, or one a host edited).  A save writes each such
// value as the parameter's default, live and in both slots.
TEST (NonFiniteSave, WritesTheDefaultInPlaceOfAValueThatIsNotANumber)
{
    Processor p;
    p.loadFactoryPreset (29);
    setPlain (p, "punch2", 35.0f);
    p.selectCompare (true); // B plays; A is a stored snapshot
    setPlain (p, "punch2", -20.0f);

    auto poison = [] (juce::ValueTree snapshot, const char* id, float value)
    {
        snapshot.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
    };

    poison (p.parameters.state, "mix", notANumber);
    poison (p.parameters.state, "xover3", -notANumber);
    poison (p.slotA, "punch2", notANumber);
    poison (p.slotA, "bandOutput4", infinity);

    const auto block = save (p);
    expectOnlyFiniteNumbers (block);

    const auto xml = document (block);
    ASSERT_NE (xml, nullptr);
    const auto* compare = xml->getChildByName ("COMPARE");
    ASSERT_NE (compare, nullptr);
    ASSERT_EQ (compare->getNumChildElements(), 2);
    const auto* slotA = compare->getChildElement (0);
    const auto* slotB = compare->getChildElement (1);

    const auto defaultOf = [&p] (const char* id)
    {
        const auto* parameter = p.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };

    // The live list and slot B (the live sound) name the same values.
    for (const auto* snapshot : { static_cast<const juce::XmlElement*> (xml.get()), slotB })
    {
        EXPECT_EQ (storedValue (*snapshot, "mix"), defaultOf ("mix"));
        EXPECT_EQ (storedValue (*snapshot, "xover3"), defaultOf ("xover3"));
        EXPECT_FLOAT_EQ (storedValue (*snapshot, "punch2"), -20.0f);
    }

    EXPECT_EQ (storedValue (*slotA, "punch2"), defaultOf ("punch2"));
    EXPECT_EQ (storedValue (*slotA, "bandOutput4"), defaultOf ("bandOutput4"));
    EXPECT_FLOAT_EQ (storedValue (*slotA, "drive1"), storedValue (p.slotA, "drive1"));
}
