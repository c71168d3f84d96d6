#include "SavedSnapshot.h"
#include "NumberText.h"
#include "StateTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** The framework sets a parameter from a stored value through its 0 to 1 form
    and reads the value back the same way, twice over.  On a skewed range that
    can move a value by a step of float precision, so a restored state would
    save slightly different digits each time.  A value that the round trip
    leaves where it is comes back as it was saved; a few steps reach one. */
float settledValue (float value, const juce::RangedAudioParameter& parameter)
{
    const auto roundTrip = [&parameter] (float v) { return parameter.convertFrom0to1 (parameter.convertTo0to1 (v)); };

    for (int step = 0; step < 8; ++step)
    {
        const auto next = roundTrip (roundTrip (value));

        if (next == value)
            break;

        value = next;
    }

    return value;
}

/** The value the parameter takes: limited to its range, its default when the
    stored value is missing or not a finite number, and in the float form the
    framework keeps, so that it is written back with the same digits. */
double playableValue (const juce::XmlElement* param, const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto stored = param != nullptr && param->hasAttribute ("value")
                          ? tklumaris::readNumber (param->getStringAttribute ("value"))
                          : std::numeric_limits<double>::quiet_NaN();
    const auto value = std::isfinite (stored) ? (float) juce::jlimit ((double) range.start, (double) range.end, stored)
                                              : parameter.convertFrom0to1 (parameter.getDefaultValue());

    return (double) settledValue (value, parameter);
}

void appendParam (juce::ValueTree& snapshot, const juce::String& id, double value)
{
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", id, nullptr);
    child.setProperty ("value", value, nullptr);
    snapshot.appendChild (child, nullptr);
}
} // namespace

juce::ValueTree tklumaris::snapshotFromSaved (const juce::XmlElement& saved, juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree snapshot (stateTreeType);
    std::vector<juce::String> seen;

    // Tag names compared exactly, as the tree the parameter state keeps compares its types.
    for (const auto* param : saved.getChildIterator())
    {
        if (param->getTagName() != "PARAM")
            continue;

        const auto id = param->getStringAttribute ("id");
        const auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr || std::find (seen.begin(), seen.end(), id) != seen.end())
            continue;

        seen.push_back (id);
        appendParam (snapshot, id, playableValue (param, *parameter));
    }

    // A parameter left out plays its default.  It is written here rather than
    // left to the parameter state, which would add an element without a value
    // when the parameter already sits at its default: the next save would then
    // differ from the one after it.
    for (auto* parameter : parameters.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (std::find (seen.begin(), seen.end(), ranged->paramID) == seen.end())
                appendParam (snapshot, ranged->paramID, playableValue (nullptr, *ranged));
    }

    return snapshot;
}

void tklumaris::makeValuePlayable (juce::ValueTree& param, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idKey ("id");
    static const juce::Identifier valueKey ("value");

    const auto* stored = param.getPropertyPointer (valueKey);
    auto* parameter = parameters.getParameter (param.getProperty (idKey).toString());

    if (stored == nullptr || parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto value = static_cast<double> (*stored);
    const auto playable = std::isfinite (value)
                            ? juce::jlimit ((double) range.start, (double) range.end, value)
                            : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());

    if (playable != value) // also true for NaN
        param.setProperty (valueKey, playable, nullptr);
}
