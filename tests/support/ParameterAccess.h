#pragma once

#include "core/PluginProcessor.h"

namespace lumaris::test
{
/** Sets a parameter to a plain value (in its own unit) as the editor would. */
inline void setPlain (TKLumarisAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The live value the engine reads, in the parameter's own unit. */
inline float plain (TKLumarisAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** Band copies of a macro, band 1 first ("drive1" .. "drive4"). */
inline std::array<float, 4> bandValues (TKLumarisAudioProcessor& p, const juce::String& macroId)
{
    std::array<float, 4> values {};
    for (int band = 0; band < 4; ++band)
        values[(size_t) band] = plain (p, macroId + juce::String (band + 1));
    return values;
}
} // namespace lumaris::test
