#include "core/SavedStateFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace lumaris::state;
using Processor = TKLumarisAudioProcessor;

constexpr int numInputs = 4000;
constexpr juce::int64 fuzzSeed = 0x4c756d61726973;

std::string textOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    return { bytes + 8, bytes + block.getSize() - 1 };
}

/** Saved states to start from: a fresh instance, one after a compare session
    in the expert view, and a hand-made damaged one. */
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

    seeds.push_back (R"(<?xml version="1.0" encoding="UTF-8"?> <tk_lumaris_state expertView="1" presetIndex="-3" usingB="1">)"
                     R"(<PARAM id="drive1" value="nan"/><PARAM id="mix" value="1e300"/><OTHER id="slope2" value="-inf"/>)"
                     R"(<COMPARE><FOREIGN><PARAM id="drive2" value="50"/></FOREIGN>)"
                     R"(<TK_LUMARIS_STATE><PARAM id="bandOutput4" value="inf"/></TK_LUMARIS_STATE></COMPARE></tk_lumaris_state>)");
    return seeds;
}

const std::vector<std::string> valueTokens { "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e300", "-1e300", "4.9e-324",
                                             "-2147483648", "2147483647", "4294967296", "99999999999999999999999", "",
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

void mutateText (juce::Random& random, std::string& text, const std::vector<std::string>& seeds)
{
    switch (random.nextInt (7))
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
    within their ranges and saves a state that restores to the same values, also
    after switching to the other compare slot. */
TEST (SavedStateFuzz, MutatedStatesLeaveTheProcessorSound)
{
    const auto seeds = seedTexts();
    juce::Random random (fuzzSeed);
    Processor target;

    for (int n = 0; n < numInputs; ++n)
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
} // namespace
