#pragma once

#include "../core/PluginProcessor.h"

// Placeholder: the framework's generic editor until the plug-in's own lands.
class TKLumarisAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit TKLumarisAudioProcessorEditor (TKLumarisAudioProcessor& p) : juce::GenericAudioProcessorEditor (p) {}
};
