#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

/** The pieces of a component stream as the bundle writes it: the plug-in's own
    block (a magic number, the text's length, the XML text and a zero byte),
    then the framework's trailer (a zero marker, its private tree, the tree's
    size and the "JUCEPrivateData" magic). */
namespace lumaris::streams
{
inline constexpr const char* trailerMagic = "JUCEPrivateData";
inline constexpr size_t trailerMagicSize = 15;

/** The plug-in's block around a text, which need not be valid UTF-8. */
juce::MemoryBlock pluginBlock (const std::string& text);

/** The length of the plug-in's block at the start of a stream, as its header says. */
size_t pluginBlockSize (const juce::MemoryBlock& stream);

/** The XML text inside the plug-in's block at the start of a stream. */
std::string pluginText (const juce::MemoryBlock& stream);

/** The trailer around a private tree's bytes. */
juce::MemoryBlock trailer (const juce::MemoryBlock& privateTree);

/** The private tree the framework writes: the host's bypass as a property,
    followed here by any extra properties a later framework might add. */
juce::MemoryBlock privateTree (bool bypassed, const juce::NamedValueSet& extraProperties = {});

/** A stream of the plug-in's text and a trailer around a private tree. */
juce::MemoryBlock componentStream (const std::string& text, const juce::MemoryBlock& privateTree);

/** The trailer's size field, read or overwritten in place. */
juce::uint64 trailerSize (const juce::MemoryBlock& stream);
void setTrailerSize (juce::MemoryBlock& stream, juce::uint64 size);

/** Crafted private trees: a property count with no properties behind it, a
    property holding arrays nested depth deep that each declare count
    elements, child trees nested depth deep, and count bool properties with
    distinct names ("p0", "p1", ...), each well formed. */
juce::MemoryBlock treeWithPropertyCount (int count);
juce::MemoryBlock treeOfArrays (int depth, int count);
juce::MemoryBlock treeOfNestedChildren (int depth);
juce::MemoryBlock treeOfDistinctProperties (int count);

/** The host's bypass as the trailer of a saved stream holds it. */
bool bypassIn (const juce::MemoryBlock& stream);

/** The component's stream inside a state that JUCE's VST3 hosting saved (base64
    inside the host's own XML wrapper); empty when there is none. */
juce::MemoryBlock componentStreamOf (const juce::MemoryBlock& hostState);

/** The plug-in's document in a saved stream, null when there is none. */
std::unique_ptr<juce::XmlElement> pluginDocument (const juce::MemoryBlock& stream);

/** What is wrong with a stream saved by the component: no document, or a
    value anywhere in it that is not finite.  Empty when it is sound. */
juce::String problemsWithSavedStream (const juce::MemoryBlock& stream);
} // namespace lumaris::streams
