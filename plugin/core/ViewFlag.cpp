/*
 * Passes the view parameter's value into the processor's expertView and ignores every other
 * parameter.
 */
#include "ViewFlag.h"

// Anything above 0.5 counts as the band view, so a host that sends a value between 0 and 1 still
// lands on one of the two views.
bool tklumaris::applyViewFlag (TKLumarisAudioProcessor& processor, const juce::String& parameterID, float newValue)
{
    if (parameterID != viewFlagId)
        return false;

    processor.expertView.store (newValue > 0.5f);
    return true;
}
