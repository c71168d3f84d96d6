#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tklumaris
{
/** The one way derived values reach a parameter: clamp to its range, convert to
    0..1 (which also snaps to its interval) and notify the host.  A missing
    parameter is skipped. */
inline void clampAndWrite (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (range.start, range.end, value)));
}
} // namespace tklumaris
