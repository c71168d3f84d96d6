#include "PluginProcessor.h"
#include "ParameterIds.h"
#include "SavedSnapshot.h"
#include "StateDocumentCheck.h"
#include "StateTree.h"

namespace
{
constexpr int lastProgram = tklumaris::numPrograms - 1;
constexpr juce::uint32 wrapperMagic = 0x21324356; // "VC2!" as the framework writes it

/** Reads the document out of the framework's binary wrapper as its own reader
    does (the text is min(size - 8, stored length) bytes), but hands the text to
    the XML parser only when it has the shape of a state of ours: anything else
    is damaged or crafted, and could hang or crash the parser. */
std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != wrapperMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto numBytes = juce::jmin (sizeInBytes - 8, storedLength);

    // The checked document ends at a zero byte, if the blob holds one: whatever
    // follows it was not checked and is not parsed.
    const auto length = tklumaris::checkedStateDocumentLength (text, (size_t) numBytes);

    if (length == 0)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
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

/** Compare slots are stored by position; one that is missing or is not one of
    our snapshots is refilled from the parameters just restored. */
juce::ValueTree slotFromSaved (const juce::XmlElement* compare, int position, juce::AudioProcessorValueTreeState& parameters)
{
    const auto* saved = compare != nullptr ? compare->getChildElement (position) : nullptr;

    if (saved != nullptr && tklumaris::isStateTreeType (saved->getTagName()))
        return tklumaris::snapshotFromSaved (*saved, parameters);

    return parameters.copyState();
}

/** The first child named exactly "COMPARE"; the framework's own look-up by tag
    ignores case, which ours never did. */
const juce::XmlElement* compareOf (const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
        if (child->getTagName() == "COMPARE")
            return child;

    return nullptr;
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

    // No parameter takes a value that is not a finite number, but a save must
    // never write one whatever happened: a project would reopen with it.
    for (auto snapshot : { tree, compare.getChild (0), compare.getChild (1) })
        for (auto param : snapshot)
            if (param.hasType ("PARAM"))
                tklumaris::makeValuePlayable (param, parameters);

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

    // Set before the parameters so that "mode" follows the saved view.  The
    // program number only records where the sound came from: nothing reloads it.
    // An attribute given twice counts once, as its first occurrence.
    expertView.store (xml->getBoolAttribute ("expertView", false));
    presetIndex.store (readPresetIndex (*xml));
    usingB.store (xml->getBoolAttribute ("usingB", false));

    // Only what a save writes again is kept: the root's other attributes and
    // children stay behind, so they can neither play nor reach the next save.
    restoreParameters (tklumaris::snapshotFromSaved (*xml, parameters));

    const auto* compare = compareOf (*xml);
    slotA = slotFromSaved (compare, 0, parameters);
    slotB = slotFromSaved (compare, 1, parameters);
}
