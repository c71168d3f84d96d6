/*
 * Produces one damaged or crafted component stream per call from a StateProbe's start or restored
 * text, with every choice drawn from the caller's juce::Random so a seed reproduces a case. One
 * call in twenty returns a random blob; the rest apply zero to three text mutations, frame the
 * text with the regular private tree or, one time in four, a crafted one, then apply zero to two
 * byte mutations. Text mutations act on the XML before framing, so the length fields still match;
 * byte mutations act afterwards and can break those fields.
 */
#include "ComponentStreamMutator.h"

#include "support/RepeatedText.h"

#include <string>
#include <vector>

namespace lumaris::host
{
namespace
{
using namespace lumaris::streams;
using lumaris::test::repeated;

// Replacements for a quoted value: non-finite and out-of-range numbers, empty text, hex, entity
// references and raw high bytes.
const std::vector<std::string> valueTokens { "nan", "-nan", "inf", "-inf", "1e39", "-1e300", "4.9e-324", "", "-0",
                                             "2147483648", "99999999999999999999999", "1e99999999999", "-1e-9999999999999",
                                             "7e214748364899999", "0x10", "abc", "0", "1", "-1",
                                             "&amp;", "&#0;", "&#x7FFFFFFF;", "&e;", "\xc3\x28", "\xff\xfe" };

// Markup dropped at a random offset: stray elements, processing instructions, a comment, CDATA,
// DOCTYPEs with entity declarations including self-referencing and expanding ones, and lone syntax
// characters.
const std::vector<std::string> markupTokens { "<PARAM id=\"drive1\" value=\"nan\"/>", "<COMPARE>", "</COMPARE>", "<?x?>",
                                              "<?x?>a", "<!-- c -->", "<![CDATA[x]]>", "<!DOCTYPE r>",
                                              "<!DOCTYPE r [<!ENTITY e \"x&e;\">]>",
                                              "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>",
                                              "&e;", "&b;", "<", ">", "/>", "\"", "=", "&" };

const std::string& pick (juce::Random& random, const std::vector<std::string>& from)
{
    // Uniform over the list.
    return from[(size_t) random.nextInt ((int) from.size())];
}

size_t position (juce::Random& random, size_t size)
{
    // Inclusive of size, so an insert can land at the very end, e.g. size 10 gives 0 to 10.
    return (size_t) random.nextInt ((int) size + 1);
}

/** Mostly small, now and then in the thousands. */
int skewedCount (juce::Random& random, int largest)
{
    // One draw in eight comes from [0, largest), the rest from [0, 16).
    return random.nextInt (8) == 0 ? random.nextInt (largest) : random.nextInt (16);
}

void mutateText (juce::Random& random, std::string& text)
{
    switch (random.nextInt (7))
    {
        case 0:
        {
            // The first quote at or after a random offset and the next one; the pair need not
            // enclose a value, and with no pair the text stays as it is.
            const auto open = text.find ('"', position (random, text.size()));
            const auto close = open == std::string::npos ? open : text.find ('"', open + 1);

            if (close != std::string::npos)
                text.replace (open + 1, close - open - 1, pick (random, valueTokens));

            break;
        }
        case 1: text.insert (position (random, text.size()), pick (random, markupTokens)); break;
        case 2:
        {
            const auto depth = skewedCount (random, 40'000);
            // depth opening tags followed by between 0 and depth closing ones, so most insertions
            // leave nesting unclosed.
            text.insert (position (random, text.size()), repeated ("<a>", depth) + repeated ("</a>", random.nextInt (depth + 1)));
            break;
        }
        case 3:
        {
            const auto piece = random.nextBool() ? std::string ("&amp;") : std::string ("x");
            // Pads the start of the first value after a random offset with many copies of an
            // entity or a plain character.
            const auto at = text.find ("=\"", position (random, text.size()));

            if (at != std::string::npos)
                text.insert (at + 2, repeated (piece, skewedCount (random, 300'000)));

            break;
        }
        // std::string::erase clamps the count to what remains, and the offset never exceeds the
        // size.
        case 4: text.erase (position (random, text.size()), (size_t) random.nextInt (200)); break;
        case 5:
        {
            const auto start = position (random, text.size());
            // Copies up to 399 characters from one random offset and inserts them at another.
            text.insert (position (random, text.size()), text.substr (start, (size_t) random.nextInt (400)));
            break;
        }
        default:
            // The empty check keeps size - 1 from wrapping.
            if (! text.empty())
                text[position (random, text.size() - 1)] = (char) random.nextInt (256);

            break;
    }
}

juce::MemoryBlock craftedTree (juce::Random& random)
{
    switch (random.nextInt (8))
    {
        case 0: return privateTree (random.nextBool());
        // Either any int, negative ones included, or a skewed small count.
        case 1: return treeWithPropertyCount (random.nextBool() ? random.nextInt() : skewedCount (random, 1000));
        case 2: return treeOfArrays (1 + skewedCount (random, 3), random.nextBool() ? random.nextInt() : skewedCount (random, 1000));
        case 3: return treeOfArrays (skewedCount (random, 200'000), 1);
        case 4: return treeOfNestedChildren (skewedCount (random, 200'000));
        case 5: return {};
        case 6: return treeOfDistinctProperties (skewedCount (random, 1'000'000));
        default:
        {
            auto tree = privateTree (random.nextBool());
            auto* bytes = static_cast<juce::uint8*> (tree.getData());
            // Overwrites one byte of a regular tree with a random value.
            bytes[position (random, tree.getSize() - 1)] = (juce::uint8) random.nextInt (256);
            return tree;
        }
    }
}

juce::MemoryBlock randomBlob (juce::Random& random)
{
    // Up to 4095 random bytes, half the time ending in the trailer magic so a reader gets as far
    // as the size field.
    juce::MemoryBlock blob ((size_t) random.nextInt (4096));
    random.fillBitsRandomly (blob.getData(), blob.getSize());

    if (random.nextBool())
        blob.append (trailerMagic, trailerMagicSize);

    return blob;
}

void mutateBytes (juce::Random& random, juce::MemoryBlock& stream)
{
    // An empty stream has no byte to target, and size - 1 would wrap.
    if (stream.getSize() == 0)
        return;

    auto* bytes = static_cast<juce::uint8*> (stream.getData());

    switch (random.nextInt (6))
    {
        case 0:
            // One to eight single-bit flips at random bytes.
            for (int i = 1 + random.nextInt (8); --i >= 0;)
                bytes[position (random, stream.getSize() - 1)] ^= (juce::uint8) (1 << random.nextInt (8));

            break;
        // Truncates to anywhere from 0 to the full size.
        case 1: stream.setSize (position (random, stream.getSize())); break;
        case 2:
        {
            if (stream.getSize() >= 8)
            {
                // Either random or within 8 of the true text length, e.g. a 100-byte text gives 92
                // to 108; written at offset 4, where pluginBlockSize reads it.
                const auto length = random.nextBool() ? (juce::uint32) random.nextInt()
                                                      : (juce::uint32) (pluginBlockSize (stream) - 9 + (size_t) random.nextInt (17) - 8);
                const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
                stream.copyFrom (&littleEndian, 4, 4);
            }

            break;
        }
        case 3:
        {
            if (stream.getSize() >= trailerMagicSize + 8)
            {
                const auto size = trailerSize (stream);
                // A shift of -32 to 31, one flipped bit, the count of bytes before the size field
                // plus 0 to 15, which claims the tree starts at or before the stream's first byte,
                // or any 64-bit value.
                const juce::uint64 choices[] { size + (juce::uint64) random.nextInt (64) - 32,
                                               size ^ ((juce::uint64) 1 << random.nextInt (64)),
                                               stream.getSize() - trailerMagicSize - 8 + (juce::uint64) random.nextInt (16),
                                               (juce::uint64) random.nextInt64() };
                setTrailerSize (stream, choices[random.nextInt (4)]);
            }

            break;
        }
        // A second magic at the end makes the earlier magic's last bytes the size field a reader
        // takes.
        case 4: stream.append (trailerMagic, trailerMagicSize); break;
        default:
        {
            // Up to 63 random bytes after the magic, so the stream no longer ends with it.
            juce::MemoryBlock junk ((size_t) random.nextInt (64));
            random.fillBitsRandomly (junk.getData(), junk.getSize());
            stream.append (junk.getData(), junk.getSize());
            break;
        }
    }
}
} // namespace

juce::MemoryBlock mutatedStream (const StateProbe& probe, juce::Random& random)
{
    if (random.nextInt (20) == 0)
        return randomBlob (random);

    // A copy, so the probe's texts stay unchanged.
    auto text = random.nextBool() ? probe.startText : probe.restoredText;

    for (int i = random.nextInt (4); --i >= 0;)
        mutateText (random, text);

    auto stream = random.nextInt (4) == 0 ? componentStream (text, craftedTree (random))
                                          : componentStream (text, privateTree (random.nextBool()));

    for (int i = random.nextInt (3); --i >= 0;)
        mutateBytes (random, stream);

    return stream;
}
} // namespace lumaris::host
