/*
 * Builds and takes apart component streams in the layout the header describes, and checks what the
 * component saves. pluginBlock and trailer make the two parts that componentStream joins;
 * pluginBlockSize, pluginText, trailerSize, setTrailerSize and bypassIn read or patch fields at
 * fixed offsets from the stream's start or end. The crafted trees are written by hand in
 * ValueTree's stream form so their counts and nesting can be anything. componentStreamOf and
 * pluginDocument recover a saved stream and its XML, and problemsWithSavedStream walks that XML
 * for non-finite values.
 */
#include "ComponentStreams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>

namespace lumaris::streams
{
namespace
{
// Written by writeInt in little-endian order, the same order pluginBlockSize reads the length in.
constexpr int pluginMagic = 0x21324356;
// var's stream markers
constexpr juce::uint8 boolTrueMarker = 2;
// The byte that marks an array in var's stream form, after its size and before its element count.
constexpr juce::uint8 arrayMarker = 7;

void writePrivateTreeType (juce::MemoryOutputStream& out)
{
    // The tree's type name, the same one privateTree gives its ValueTree.
    out.writeString (trailerMagic);
}

juce::String problemsIn (const juce::XmlElement& element)
{
    // Every attribute but a parameter's name holds a value.
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto text = element.getAttributeValue (i);

        // The message quotes at most the first 40 characters of the value.
        if (element.getAttributeName (i) != "id" && ! std::isfinite (text.getDoubleValue()))
            return element.getTagName() + " holds " + element.getAttributeName (i) + "=\"" + text.substring (0, 40) + "\"";
    }

    // Depth first; the first problem found ends the search.
    for (const auto* child : element.getChildIterator())
    {
        const auto problem = problemsIn (*child);

        if (problem.isNotEmpty())
            return problem;
    }

    return {};
}
} // namespace

juce::MemoryBlock pluginBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    // An 8-byte header, the text and a zero byte, so a 4-byte text makes a 13-byte block.
    out.writeInt (pluginMagic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

size_t pluginBlockSize (const juce::MemoryBlock& stream)
{
    if (stream.getSize() < 8)
        return 0;

    // The length sits at offset 4; a stream shorter than the header gives 0.
    return 9 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (stream.getData(), 4));
}

std::string pluginText (const juce::MemoryBlock& stream)
{
    const auto size = pluginBlockSize (stream);

    // A declared size beyond the bytes present yields empty text rather than a partial read.
    if (size < 9 || size > stream.getSize())
        return {};

    const auto* text = static_cast<const char*> (stream.getData()) + 8;
    // Skips the 8-byte header and leaves out the trailing zero byte.
    return { text, text + size - 9 };
}

juce::MemoryBlock trailer (const juce::MemoryBlock& tree)
{
    juce::MemoryOutputStream out;
    // The zero marker, then the tree's raw bytes, then its size directly before the magic, where
    // trailerSize looks for it.
    out.writeInt64 (0);
    out << tree;
    out.writeInt64 ((juce::int64) tree.getSize());
    out.write (trailerMagic, trailerMagicSize);
    return out.getMemoryBlock();
}

juce::MemoryBlock privateTree (bool bypassed, const juce::NamedValueSet& extraProperties)
{
    juce::ValueTree tree (trailerMagic);
    // Extra properties are set afterwards, so one named Bypass overrides this one.
    tree.setProperty ("Bypass", bypassed, nullptr);

    for (const auto& property : extraProperties)
        tree.setProperty (property.name, property.value, nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::MemoryBlock componentStream (const std::string& text, const juce::MemoryBlock& tree)
{
    auto stream = pluginBlock (text);
    const auto end = trailer (tree);
    stream.append (end.getData(), end.getSize());
    return stream;
}

juce::uint64 trailerSize (const juce::MemoryBlock& stream)
{
    if (stream.getSize() < trailerMagicSize + 8)
        return 0;

    // The eight bytes just before the magic.
    return juce::ByteOrder::littleEndianInt64 (juce::addBytesToPointer (stream.getData(), stream.getSize() - trailerMagicSize - 8));
}

void setTrailerSize (juce::MemoryBlock& stream, juce::uint64 size)
{
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
    // Needs at least the magic and 8 bytes in the stream.
    stream.copyFrom (&littleEndian, (int) (stream.getSize() - trailerMagicSize - 8), 8);
}

juce::MemoryBlock treeWithPropertyCount (int count)
{
    juce::MemoryOutputStream out;
    writePrivateTreeType (out);
    // Only a count; no property follows it.
    out.writeCompressedInt (count);
    return out.getMemoryBlock();
}

juce::MemoryBlock treeOfArrays (int depth, int count)
{
    juce::MemoryOutputStream out;
    writePrivateTreeType (out);
    // One property, Bypass, whose value is an array; each level declares a 6-byte var and count
    // elements, and the next level begins where the first element would.
    out.writeCompressedInt (1);
    out.writeString ("Bypass");

    for (int level = 0; level < depth; ++level)
    {
        out.writeCompressedInt (6);
        out.writeByte ((char) arrayMarker);
        out.writeCompressedInt (count);
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock treeOfNestedChildren (int depth)
{
    juce::MemoryOutputStream out;
    writePrivateTreeType (out);

    for (int level = 0; level < depth; ++level)
    {
        // The root's type is already written, so only deeper levels write the type "a".
        if (level > 0)
            out.writeString ("a");

        // Each level has no properties and one child, the next level; the deepest one's child
        // never follows.
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock treeOfDistinctProperties (int count)
{
    // Written by hand: building the tree through ValueTree would itself take
    // the time the reader is checked for.
    juce::MemoryOutputStream out;
    writePrivateTreeType (out);
    // Each property is a one-byte var holding only the true marker, and the tree ends with a child
    // count of zero.
    out.writeCompressedInt (count);

    for (int i = 0; i < count; ++i)
    {
        out.writeString ("p" + juce::String (i));
        out.writeCompressedInt (1);
        out.writeByte ((char) boolTrueMarker);
    }

    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

bool bypassIn (const juce::MemoryBlock& stream)
{
    const auto treeSize = (size_t) trailerSize (stream);

    // Refused when the claimed tree is larger than the bytes before the size field.
    if (treeSize + trailerMagicSize + 8 > stream.getSize())
        return false;

    const auto* tree = juce::addBytesToPointer (stream.getData(), stream.getSize() - trailerMagicSize - 8 - treeSize);
    // false when the property is missing or the bytes do not read as a tree.
    return juce::ValueTree::readFromData (tree, treeSize).getProperty ("Bypass", false);
}

juce::MemoryBlock componentStreamOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock stream;

    // Any step that finds nothing leaves the stream empty.
    if (const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = head->getChildByName ("IComponent"))
            stream.fromBase64Encoding (component->getAllSubText());

    return stream;
}

std::unique_ptr<juce::XmlElement> pluginDocument (const juce::MemoryBlock& stream)
{
    return juce::AudioProcessor::getXmlFromBinary (stream.getData(), (int) stream.getSize());
}

juce::String problemsWithSavedStream (const juce::MemoryBlock& stream)
{
    const auto document = pluginDocument (stream);

    // getXmlFromBinary returns null when the stream holds no readable document.
    if (document == nullptr)
        return "the saved stream holds no document";

    return problemsIn (*document);
}
} // namespace lumaris::streams
