#include "PluginProcessor.h"
#include "ParameterWrite.h"
#include "PropagationGuard.h"
#include "StateTree.h"
#include "ViewFlag.h"

#include <cmath>

namespace
{
/** The framework passes a stored value to its parameter unchecked, and its XML
    reader turns "nan" and "inf" into numbers: such a value would reach the
    audio as NaN and be saved again.  It falls back to the parameter's default;
    finite values are limited to the range here, before the framework narrows
    them to float. */
void makeValuePlayable (juce::ValueTree& child, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idKey ("id");
    static const juce::Identifier valueKey ("value");

    const auto* stored = child.getPropertyPointer (valueKey);
    auto* parameter = parameters.getParameter (child.getProperty (idKey).toString());

    if (stored == nullptr || parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto value = static_cast<double> (*stored);
    const auto playable = std::isfinite (value)
                            ? juce::jlimit ((double) range.start, (double) range.end, value)
                            : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());

    if (playable != value) // also true for NaN
        child.setProperty (valueKey, playable, nullptr);
}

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
            makeValuePlayable (copy, parameters);
            snapshot.appendChild (copy, nullptr);
        }
    }

    return snapshot;
}
} // namespace

void TKLumarisAudioProcessor::restoreParameters (const juce::ValueTree& state)
{
    const tklumaris::PropagationGuard propagation (*this);

    // Set for the whole bulk write so that the listener neither derives from nor
    // parks the intermediate values; cleared on every way out, or the macros
    // would stay dead.  Changes parked before belong to the old sound.
    loadingPreset.store (true);
    const juce::ScopeGuard endLoading { [this] { loadingPreset.store (false); } };
    pendingMask.store (0);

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
