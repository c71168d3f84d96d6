#pragma once

#include "PluginProcessor.h"

namespace tklumaris
{
/** The parameter that carries the editor's view: 0 the macro view, 1 the
    band (expert) view.  It shapes no sound and moves no other parameter. */
inline constexpr const char* viewFlagId = "mode";

/** When parameterID is the view flag, takes its new value into the
    processor's expertView and returns true; otherwise returns false.  A view
    change is applied at once on whatever thread made it: it never waits for
    the macro machinery. */
bool applyViewFlag (TKLumarisAudioProcessor&, const juce::String& parameterID, float newValue);
} // namespace tklumaris
