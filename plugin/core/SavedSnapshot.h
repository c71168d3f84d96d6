#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tklumaris
{
/** The snapshot that a saved element stands for, reduced to what the restore
    keeps: our root type without attributes and one "PARAM" child per
    parameter, holding only its id and its value as the parameter plays it.
    The value comes from the first "PARAM" child naming the parameter, limited
    to the range and narrowed to float; it is the default when there is no such
    child or its value is missing or not a finite number.  Everything else is
    left behind, so that the next save writes exactly what is playing and a
    reload gives it back unchanged. */
juce::ValueTree snapshotFromSaved (const juce::XmlElement& saved, juce::AudioProcessorValueTreeState& parameters);

/** Makes the value of one "PARAM" child of a snapshot playable: limited to
    its parameter's range, and the parameter's default when it is missing or
    not a finite number.  The framework hands a stored value to its parameter
    unchecked, and its readers take "nan" and "inf" for numbers, so such a
    value would reach the audio and be saved again.  A child naming no
    parameter, or holding no value, is left as it is. */
void makeValuePlayable (juce::ValueTree& param, juce::AudioProcessorValueTreeState& parameters);
} // namespace tklumaris
