#include "PluginProcessor.h"
#include "ParameterIds.h"
#include "StateTree.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int lastProgram = tklumaris::numPrograms - 1;
constexpr juce::uint32 wrapperMagic = 0x21324356; // "VC2!" as the framework writes it

/** Reads the document out of the framework's binary wrapper exactly as its own
    reader does (the text is min(size - 8, stored length) bytes), except that a
    text which is not valid UTF-8 counts as unreadable: the reader would take a
    stray byte as one character while parsing a number and the writer as another,
    so a damaged state would play one value and save a different one. */
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != wrapperMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto numBytes = juce::jmin (sizeInBytes - 8, storedLength);

    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, numBytes));
}

/** The saved program number, limited to the program range.  Read digit by digit
    and capped as it grows, so that a damaged number of any length cannot
    overflow; anything that is not a plain number reads as 0. */
int readPresetIndex (const juce::XmlElement& root)
{
    const auto text = root.getStringAttribute ("presetIndex");
    auto digits = text.getCharPointer().findEndOfWhitespace();

    if (*digits == '-')
        return 0;

    int index = 0;

    for (auto c = *digits; c >= '0' && c <= '9'; c = *++digits)
        index = juce::jmin (index * 10 + (int) (c - '0'), lastProgram);

    return index;
}

/** The framework's XML reader keeps an attribute given twice in one element as
    two properties: the tree then reads the first, while the next save writes
    the last, so a damaged state would save a value other than the one playing.
    Keep only the first, which is the one every reader sees. */
void keepFirstOfRepeatedProperties (juce::ValueTree tree)
{
    std::vector<juce::Identifier> names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (std::find (names.begin(), names.end(), name) == names.end())
            names.push_back (name);
    }

    if ((int) names.size() < tree.getNumProperties())
    {
        std::vector<juce::var> values;

        for (const auto& name : names)
            values.push_back (tree.getProperty (name));

        tree.removeAllProperties (nullptr);

        for (size_t i = 0; i < names.size(); ++i)
            tree.setProperty (names[i], values[i], nullptr);
    }

    for (auto child : tree)
        keepFirstOfRepeatedProperties (child);
}

/** Compare slots are stored by position; one that is missing or is not one of
    our snapshots is refilled from the parameters just restored. */
juce::ValueTree slotFromSaved (const juce::ValueTree& compare, int position, juce::AudioProcessorValueTreeState& parameters)
{
    const auto saved = compare.getChild (position);

    if (saved.isValid() && tklumaris::isStateTreeType (saved.getType().toString()))
        return tklumaris::copyAsStateTree (saved);

    return parameters.copyState();
}
} // namespace

void TKLumarisAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    synchroniseControls();

    auto tree = parameters.copyState();
    tree.setProperty ("expertView", expertView.load(), nullptr);
    tree.setProperty ("presetIndex", presetIndex.load(), nullptr);
    tree.setProperty ("usingB", usingB.load(), nullptr);
    tree.removeChild (tree.getChildWithName ("COMPARE"), nullptr);

    // The active slot's stored snapshot is stale: the live parameters are that
    // slot.  A slot that was never filled is left out.
    const bool bIsActive = usingB.load();
    const auto live = parameters.copyState();
    juce::ValueTree compare ("COMPARE");

    for (const auto& slot : { bIsActive ? slotA : live, bIsActive ? live : slotB })
        if (slot.isValid())
            compare.appendChild (slot.createCopy(), nullptr);

    tree.appendChild (compare, nullptr);

    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void TKLumarisAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not one of our documents is ignored and changes nothing.
    const auto xml = readDocument (data, sizeInBytes);

    if (xml == nullptr || ! tklumaris::isStateTreeType (xml->getTagName()))
        return;

    const juce::ScopedLock lock (stateLock);

    auto tree = juce::ValueTree::fromXml (*xml);
    keepFirstOfRepeatedProperties (tree);
    const auto compare = tree.getChildWithName ("COMPARE");

    // Set before the parameters so that "mode" follows the saved view.  The
    // program number only records where the sound came from: nothing reloads it.
    expertView.store (xml->getBoolAttribute ("expertView", false));
    presetIndex.store (readPresetIndex (*xml));
    usingB.store (xml->getBoolAttribute ("usingB", false));

    tree.removeChild (compare, nullptr);
    restoreParameters (tree);

    slotA = slotFromSaved (compare, 0, parameters);
    slotB = slotFromSaved (compare, 1, parameters);
}
