#include "SavedSnapshot.h"
#include "StateTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** The value the framework would set: it narrows the stored number to float,
    so a value kept in that form is written back with the same digits. */
double playableValue (const juce::XmlElement& param, const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto stored = param.getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN());

    if (! std::isfinite (stored))
        return (double) parameter.convertFrom0to1 (parameter.getDefaultValue());

    return (double) (float) juce::jlimit ((double) range.start, (double) range.end, stored);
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
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", playableValue (*param, *parameter), nullptr);
        snapshot.appendChild (child, nullptr);
    }

    return snapshot;
}
