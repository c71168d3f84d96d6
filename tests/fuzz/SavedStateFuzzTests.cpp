#include "core/SavedStateFixtures.h"
#include "support/RepeatedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace lumaris::state;
using lumaris::test::repeated;
using Processor = TKLumarisAudioProcessor;

constexpr int defaultNumInputs = 4000;
constexpr juce::int64 fuzzSeed = 0x4c756d61726973;

/** Sized for CI; LUMARIS_FUZZ_INPUTS asks for a longer run. */
int numInputs()
{
    const auto requested = juce::SystemStats::getEnvironmentVariable ("LUMARIS_FUZZ_INPUTS", {}).getIntValue();
    return requested > 0 ? requested : defaultNumInputs;
}

/** Saved states to start from: a fresh instance, one after a compare session
    in the expert view, a fresh one with one byte damaged and a hand-made
    damaged one. */
std::vector<std::string> seedTexts()
{
    std::vector<std::string> seeds;

    Processor fresh;
    seeds.push_back (textOf (save (fresh)));

    Processor edited;
    setPlain (edited, "drive", 45.0f);
    setPlain (edited, "punch2", -30.0f);
    setPlain (edited, "xover2", 2500.0f);
    setPlain (edited, "muteSolo3", 2.0f);
    edited.selectCompare (true);
    setPlain (edited, "stereo", 160.0f);
    setPlain (edited, "mode", 1.0f);
    edited.presetIndex.store (42);
    seeds.push_back (textOf (save (edited)));

    // One byte of a saved value damaged into an exponent too large to count:
    // "1482.603149414062" read as "1482e603149414062".
    auto damaged = seeds.front();
    damaged[damaged.find ('.', damaged.find ("id=\"xover2\""))] = 'e';
    seeds.push_back (damaged);

    seeds.push_back (R"(<?xml version="1.0" encoding="UTF-8"?> <tk_lumaris_state expertView="1" presetIndex="-3" usingB="1">)"
                     R"(<PARAM id="drive1" value="nan"/><PARAM id="mix" value="1e300"/><OTHER id="slope2" value="-inf"/>)"
                     R"(<COMPARE><FOREIGN><PARAM id="drive2" value="50"/></FOREIGN>)"
                     R"(<TK_LUMARIS_STATE><PARAM id="bandOutput4" value="inf"/></TK_LUMARIS_STATE></COMPARE></tk_lumaris_state>)");
    return seeds;
}

const std::vector<std::string> valueTokens { "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e300", "-1e300", "4.9e-324",
                                             "-2147483648", "2147483647", "4294967296", "99999999999999999999999",
                                             "1e99999999999", "-1e-9999999999999", "7e214748364899999", "",
                                             " ", "-0", "0x10", "abc", "0", "1", "-1", "110", "111", "0.5", "3.5",
                                             "true", "yes", "&amp;", "&#0;", "&#x7FFFFFFF;", "\xc3\x28", "\xff\xfe" };

const std::vector<std::string> nameTokens { "PARAM", "param", "COMPARE", "compare", "TK_LUMARIS_STATE", "tk_lumaris_state",
                                            "FOREIGN", "id", "value", "expertView", "presetIndex", "usingB", "drive1",
                                            "mode", "bypass", "<", ">", "/>", "</", "\"", "=", "<!--", "<![CDATA[", "&" };

const std::string& pick (juce::Random& random, const std::vector<std::string>& from)
{
    return from[(size_t) random.nextInt ((int) from.size())];
}

size_t position (juce::Random& random, const std::string& text)
{
    return (size_t) random.nextInt ((int) text.size() + 1);
}

/** Replaces the text between a random pair of quotes: most values in a state
    are numbers or flags, so this reaches the readers of both. */
void replaceValue (juce::Random& random, std::string& text)
{
    const auto open = text.find ('"', position (random, text));
    const auto close = open == std::string::npos ? open : text.find ('"', open + 1);

    if (close != std::string::npos)
        text.replace (open + 1, close - open - 1, pick (random, valueTokens));
}

/** Puts a tag or attribute name, or a piece of markup, where another name was. */
void replaceName (juce::Random& random, std::string& text)
{
    const auto& from = pick (random, nameTokens);
    const auto at = text.find (from, position (random, text));

    if (at != std::string::npos)
        text.replace (at, from.size(), pick (random, nameTokens));
}

/** A count spread evenly over the powers of two up to 2^maxBits, so that runs
    both inside and far past the reader's bounds come up. */
int runLength (juce::Random& random, int maxBits)
{
    const auto bits = random.nextInt (maxBits + 1);
    return (1 << bits) + random.nextInt (1 << bits);
}

/** Just after an opening quote, so that the text lands inside an attribute value. */
size_t insideValue (juce::Random& random, const std::string& text)
{
    const auto quote = text.find ('"', position (random, text));
    return quote == std::string::npos ? position (random, text) : quote + 1;
}

/** What a crafted state carries to reach the XML parser's weak spots: a DTD
    with a self-referencing entity, processing instructions, deep nesting,
    long runs of references and text that is not ASCII. */
void insertCraftedMarkup (juce::Random& random, std::string& text)
{
    static const std::vector<std::string> foreignText { "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e", "\xc3",
                                                        "&#233;", "&#x1F600;", "&#0;", "&#xD800;", "&e;", "&AMP;" };

    switch (random.nextInt (5))
    {
        case 0:
            text.insert (insideValue (random, text), "&e;");
            text.insert (text.find ('<', 1) == std::string::npos ? 0 : text.find ('<', 1),
                         R"(<!DOCTYPE TK_LUMARIS_STATE [<!ENTITY e "&xe;">]>)");
            break;
        case 1: text.insert (position (random, text), random.nextBool() ? "<?x?>a" : "<?xml version=\"1.0\"?>"); break;
        case 2:
        {
            const auto levels = runLength (random, 15);
            text.insert (position (random, text), repeated ("<a>", levels) + (random.nextBool() ? repeated ("</a>", levels) : ""));
            break;
        }
        case 3: text.insert (insideValue (random, text), repeated (random.nextBool() ? "&amp;" : "&#38;", runLength (random, 16))); break;
        default: text.insert (insideValue (random, text), repeated (pick (random, foreignText), runLength (random, 14))); break;
    }
}

void mutateText (juce::Random& random, std::string& text, const std::vector<std::string>& seeds)
{
    switch (random.nextInt (8))
    {
        case 0: replaceValue (random, text); break;
        case 1: replaceName (random, text); break;
        case 2: text.erase (position (random, text), (size_t) random.nextInt (200)); break;
        case 3:
        {
            const auto start = position (random, text);
            text.insert (position (random, text), text.substr (start, (size_t) random.nextInt (400)));
            break;
        }
        case 4:
        {
            const auto& other = pick (random, seeds);
            const auto start = position (random, other);
            text.insert (position (random, text), other.substr (start, (size_t) random.nextInt (400)));
            break;
        }
        case 5: text.insert (position (random, text), pick (random, nameTokens)); break;
        case 6: insertCraftedMarkup (random, text); break;
        default:
        {
            if (! text.empty())
                text[position (random, text) % text.size()] = (char) random.nextInt (256);
            break;
        }
    }
}

/** Damage to the wrapper itself: bit flips, a cut, a wrong length, trailing junk. */
void mutateBytes (juce::Random& random, juce::MemoryBlock& block)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    switch (random.nextInt (4))
    {
        case 0:
            for (int i = 1 + random.nextInt (8); --i >= 0;)
                bytes[random.nextInt ((int) block.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));
            break;
        case 1: block.setSize ((size_t) random.nextInt ((int) block.getSize() + 1)); break;
        case 2:
        {
            const auto length = (juce::uint32) random.nextInt();
            std::memcpy (bytes + 4, &length, 4);
            break;
        }
        default:
            for (int i = random.nextInt (64); --i >= 0;)
            {
                // Copied out first: appending may move the block.
                const auto junk = static_cast<const juce::uint8*> (block.getData())[random.nextInt ((int) block.getSize())];
                block.append (&junk, 1);
            }
            break;
    }
}

juce::MemoryBlock nextInput (juce::Random& random, const std::vector<std::string>& seeds)
{
    auto text = pick (random, seeds);

    for (int i = 1 + random.nextInt (4); --i >= 0;)
        mutateText (random, text, seeds);

    auto block = wrapBytes (text);

    if (random.nextInt (5) == 0)
        mutateBytes (random, block);

    return block;
}

/** Whatever a host hands over, the processor afterwards plays finite values
    within their ranges and saves a state that restores to the same values and
    saves again to the same bytes, also after switching to the other compare slot. */
TEST (SavedStateFuzz, MutatedStatesLeaveTheProcessorSound)
{
    const auto seeds = seedTexts();
    juce::Random random (fuzzSeed);
    Processor target;

    for (int n = 0, end = numInputs(); n < end; ++n)
    {
        const auto input = nextInput (random, seeds);
        restore (target, input);
        expectPlayable (target);
        expectSaveReadable (target);

        target.selectCompare (! target.usingB.load());
        expectPlayable (target);
        expectSaveReadable (target);

        if (HasFailure())
            FAIL() << "input " << n << " of the seeded run: " << juce::String::toHexString (input.getData(), (int) input.getSize(), 0);
    }
}

/** Any value within a parameter's range, written with any number of digits,
    restores to a value that then saves and restores to the same digits: the
    framework's trip through the 0 to 1 form must not move it again. */
TEST (SavedStateFuzz, ParameterValuesSaveAsAFixedPoint)
{
    juce::Random random (fuzzSeed);
    Processor source;
    const auto xml = document (save (source));
    ASSERT_NE (xml, nullptr);

    for (int round = 0; round < numInputs() / 10; ++round)
    {
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto* parameter = source.parameters.getParameter (param->getStringAttribute ("id"));
            ASSERT_NE (parameter, nullptr);
            const auto& range = parameter->getNormalisableRange();
            const auto value = range.start + (range.end - range.start) * random.nextDouble();
            param->setAttribute ("value", juce::String (value, 1 + random.nextInt (17)));
        }

        Processor target;
        restore (target, wrap (*xml));
        expectSaveReadable (target);

        if (HasFailure())
            FAIL() << "round " << round << ": " << xml->toString (juce::XmlElement::TextFormat().singleLine());
    }
}
} // namespace
