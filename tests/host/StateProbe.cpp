/*
 * Builds two saved states of the component from its own fresh save that differ only in the probe
 * parameter, and reads that parameter back out of any stream. The constructor takes the plug-in
 * text of the fresh save, sets the parameter to each of the two values with withValue and wraps
 * each text into a component stream; valueIn parses a stream and returns the value or NaN.
 */
#include "StateProbe.h"

#include <limits>

namespace lumaris::host
{
StateProbe::StateProbe (BundleComponent& component)
{
    juce::MemoryBlock fresh;
    component.getState (fresh);

    const auto freshText = streams::pluginText (fresh);
    startText = withValue (freshText, startValue);
    restoredText = withValue (freshText, restoredValue);
    // Both texts are wrapped with the same private tree, so the parameter value alone tells the
    // two streams apart.
    start = streams::componentStream (startText, streams::privateTree (false));
    restored = streams::componentStream (restoredText, streams::privateTree (false));
}

double StateProbe::valueIn (const juce::MemoryBlock& stream)
{
    if (const auto document = streams::pluginDocument (stream))
        for (const auto* parameter : document->getChildWithTagNameIterator ("PARAM"))
            if (parameter->getStringAttribute ("id") == parameterId)
                return parameter->getDoubleAttribute ("value");

    // NaN, unlike any number, lets a test tell an absent parameter from a restored value.
    return std::numeric_limits<double>::quiet_NaN();
}

std::string StateProbe::withValue (const std::string& text, double value)
{
    const auto document = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));

    // Text that does not parse as XML comes back unchanged.
    if (document == nullptr)
        return text;

    // Every PARAM carrying the probe id is set, should there be more than one.
    for (auto* parameter : document->getChildWithTagNameIterator ("PARAM"))
        if (parameter->getStringAttribute ("id") == parameterId)
            parameter->setAttribute ("value", value);

    return document->toString().toStdString();
}

const StateProbe& probeFor (BundleComponent& component)
{
    // A function-local static, built once from the first component passed; later calls ignore
    // their argument.
    static const StateProbe probe (component);
    return probe;
}
} // namespace lumaris::host
