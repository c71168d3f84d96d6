#include "PluginProcessor.h"
#include "ParameterIds.h"
#include "StateTree.h"

namespace
{
constexpr int lastProgram = tklumaris::numPrograms - 1;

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
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! tklumaris::isStateTreeType (xml->getTagName()))
        return;

    const juce::ScopedLock lock (stateLock);

    auto tree = juce::ValueTree::fromXml (*xml);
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
