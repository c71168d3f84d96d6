#include "SavedStateFixtures.h"
#include "core/NumberText.h"
#include "support/RepeatedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// Numbers that come from outside (a saved value, a host's text, a typed value)
// are read by one reader, defined for every text.  These suites also run in the
// sanitizer build, where an overflow inside a reader stops the test.
namespace
{
using namespace lumaris::state;
using lumaris::test::repeated;
using Processor = TKLumarisAudioProcessor;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct NumberText
{
    std::string text;
    double value;
    // Read without overflow by the framework's reader, which must agree.
    bool countable;
};

std::ostream& operator<< (std::ostream& out, const NumberText& c)
{
    return out << '"' << (c.text.size() > 40 ? c.text.substr (0, 20) + "..." : c.text) << '"';
}

void expectSameNumber (double actual, double expected, const std::string& what)
{
    if (std::isnan (expected))
    {
        EXPECT_TRUE (std::isnan (actual)) << what << " reads as " << actual;
        return;
    }

    EXPECT_EQ (actual, expected) << what;
    EXPECT_EQ (std::signbit (actual), std::signbit (expected)) << what << ": the sign of " << actual;
}

const NumberText numberTexts[] {
    // Exponents of ten digits or more: the value they stand for.
    { "1e99999999999", infinity, false },
    { "-1e99999999999", -infinity, false },
    { "-1e-9999999999999", -0.0, false },
    { "1e-99999999999", 0.0, false },
    { "7e214748364899999", infinity, false },
    { "1482e603149414062", infinity, false },
    { "1e4294967297", infinity, false }, // wraps round to 1e1 when counted in an int
    { "0e99999999999", infinity, false }, // as "0e400" reads
    { "1" + repeated ("0", 1019), infinity, false }, // too many digits to count into the exponent
    { ".e99999999999", 0.0, true }, // no digit: no number
    { "1e-00000000000000000005", 1.0e-5, true }, // leading zeros are not counted
    // Everything else reads as it always has.
    { "0e400", infinity, true },
    { "1" + repeated ("0", 399), infinity, true },
    { "1" + repeated ("0", 299), 1.0e299, true },
    { "1482.603149414062", 1482.603149414062, true },
    { "1e", 1.0, true },
    { "e5", 0.0, true },
    { ".5", 0.5, true },
    { "-0", 0.0, true }, // a lone zero loses its sign, as it always has
    { "+3", 3.0, true },
    { "  2.5 kHz", 2.5, true },
    { "1,5", 1.0, true },
    { "0x10", 0.0, true },
    { "", 0.0, true },
    { "abc", 0.0, true },
    { "-inf", -infinity, true },
    { "nan", notANumber, true },
};

class ReadNumberSanitized : public ::testing::TestWithParam<NumberText> {};

TEST_P (ReadNumberSanitized, ReadsTheValueTheTextStandsFor)
{
    const auto& c = GetParam();
    const juce::String text (c.text);
    expectSameNumber (tklumaris::readNumber (text), c.value, "our reader");

    if (c.countable)
        expectSameNumber (text.getDoubleValue(), c.value, "the framework's reader");
}

INSTANTIATE_TEST_SUITE_P (Texts, ReadNumberSanitized, ::testing::ValuesIn (numberTexts));

/** Sets the value of one parameter in a saved document, as text. */
void setStoredText (juce::XmlElement& snapshot, const juce::String& id, const juce::String& text)
{
    auto* param = snapshot.getChildByAttribute ("id", id);
    ASSERT_NE (param, nullptr) << id;
    param->setAttribute ("value", text);
}

float rangeStart (Processor& p, const juce::String& id)
{
    return p.parameters.getParameter (id)->getNormalisableRange().start;
}
} // namespace

// A value with an exponent too large to count restores as what it stands for:
// an infinity is no value and gives the default, a vanishing number is 0 and is
// limited to the range.  The values next to it are untouched.
TEST (OutsideNumberSanitized, SavedStateWithHugeExponentsRestoresTheValuesTheyStandFor)
{
    Processor original;
    setPlain (original, "xover2", 2500.0f);
    setPlain (original, "drive3", 40.0f);
    original.selectCompare (true);
    setPlain (original, "xover2", 3000.0f);

    const auto xml = document (save (original));
    ASSERT_NE (xml, nullptr);
    auto* slotA = xml->getChildByName ("COMPARE")->getChildElement (0);
    ASSERT_NE (slotA, nullptr);

    setStoredText (*xml, "xover2", "1482e603149414062");
    setStoredText (*xml, "xover1", "-1e-9999999999999");
    setStoredText (*slotA, "drive3", "7e4294967297");

    Processor restored;
    restore (restored, wrap (*xml));

    ASSERT_TRUE (restored.usingB.load());
    EXPECT_NEAR (plain (restored, "xover2"), tklumaris::crossoverDefaults[1], 0.5f);
    EXPECT_EQ (plain (restored, "xover1"), rangeStart (restored, "xover1"));
    expectSaveReadable (restored);

    restored.selectCompare (false);
    EXPECT_EQ (plain (restored, "drive3"), tklumaris::bandValueDefaults[tklumaris::BandControl::drive]);
    EXPECT_NEAR (plain (restored, "xover2"), 2500.0f, 0.5f);
}

// A host's text for a float whose number is too large keeps the value the
// parameter has, as "inf" does.
TEST (OutsideNumberSanitized, HostTextWithAHugeExponentKeepsAFloatsValue)
{
    Processor p;

    for (const auto* id : { "drive", "punch2", "xover2", "mix", "bandOutput1" })
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (0.3f);

        for (const auto* text : { "1e99999999999", "-1e99999999999", "1e4294967297" })
            EXPECT_FLOAT_EQ (parameter->getValueForText (text), parameter->getValue()) << id << " <- " << text;
    }
}
