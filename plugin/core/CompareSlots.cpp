#include "PluginProcessor.h"
#include "BulkWrite.h"
#include "ParameterWrite.h"
#include "SavedSnapshot.h"
#include "StateTree.h"
#include "ViewFlag.h"

namespace
{
/** A fresh copy of a snapshot as the parameter state may take it: our own root
    type (the parameter state writes it into every later save, and a foreign one
    would make the next restore reject the project), the root's properties, and
    only the "PARAM" children with playable values.  The framework binds a
    parameter to any child carrying its id, whatever the child's type, while a
    save drops a "COMPARE" child; other children would make a value play that
    the next save loses. */
juce::ValueTree playableSnapshot (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree snapshot (tklumaris::stateTreeType);
    snapshot.copyPropertiesFrom (state, nullptr);

    for (const auto& child : state)
    {
        if (child.hasType ("PARAM"))
        {
            auto copy = child.createCopy();
            tklumaris::makeValuePlayable (copy, parameters);
            snapshot.appendChild (copy, nullptr);
        }
    }

    return snapshot;
}
} // namespace

void TKLumarisAudioProcessor::restoreParameters (const juce::ValueTree& state)
{
    const tklumaris::BulkWrite bulkWrite (*this);

    parameters.replaceState (playableSnapshot (state, parameters));

    // The snapshot's macro values may disagree with its bands; the bands win.
    syncMacros();

    // A snapshot never changes the view the user is looking at.
    tklumaris::clampAndWrite (parameters.getParameter (tklumaris::viewFlagId), expertView.load() ? 1.0f : 0.0f);
}

void TKLumarisAudioProcessor::selectCompare (bool useB)
{
    const juce::ScopedLock lock (stateLock);

    if (useB == usingB.load())
        return;

    (usingB.load() ? slotB : slotA) = parameters.copyState();

    // A slot never filled starts as a copy of the one just left: the live
    // parameters simply stay.
    const auto& target = useB ? slotB : slotA;

    if (target.isValid())
        restoreParameters (target);

    usingB.store (useB);
}

void TKLumarisAudioProcessor::copyAToB()
{
    const juce::ScopedLock lock (stateLock);
    const bool bIsActive = usingB.load();

    // While A is active its stored snapshot is stale: the live parameters are A.
    if (! bIsActive || ! slotA.isValid())
        slotA = parameters.copyState();

    slotB = slotA.createCopy();

    if (bIsActive)
        restoreParameters (slotB);
}
