#pragma once

#include "editor/PluginEditor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumaris::test
{
/** Records the ID of every parameter that reports a change to the host, in order. */
struct HostEditRecorder : juce::AudioProcessorListener
{
    explicit HostEditRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEditRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor* source, int index, float) override
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (source->getParameters()[index]))
            ids.push_back (withId->paramID);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    bool wrote (const juce::String& id) const { return std::find (ids.begin(), ids.end(), id) != ids.end(); }

    juce::AudioProcessor& processor;
    std::vector<juce::String> ids;
};

/** A mouse event on a component, as the framework would deliver it. */
inline juce::MouseEvent mouseEventOn (juce::Component& target, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             target.getLocalBounds().getCentre().toFloat(),
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             target.getLocalBounds().getCentre().toFloat(),
             now,
             clicks,
             false };
}

/** A press and release, synchronous (triggerClick would post a message). */
inline void click (juce::Button& button)
{
    const auto event = mouseEventOn (button);
    auto& component = static_cast<juce::Component&> (button);
    component.mouseDown (event);
    component.mouseUp (event);
}

/** Grabs a knob or slider without moving it, as the start of a drag does. */
inline void grab (juce::Slider& slider)
{
    const auto event = mouseEventOn (slider);
    slider.mouseDown (event);
    slider.mouseUp (event);
}

inline void doubleClick (juce::Slider& slider)
{
    slider.mouseDoubleClick (mouseEventOn (slider, 2));
}
} // namespace lumaris::test
