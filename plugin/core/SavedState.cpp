#include "PluginProcessor.h"

// Placeholder state and compare until they land.

void TKLumarisAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void TKLumarisAudioProcessor::setStateInformation (const void*, int) {}
void TKLumarisAudioProcessor::restoreParameters (const juce::ValueTree&) {}
void TKLumarisAudioProcessor::selectCompare (bool) {}
void TKLumarisAudioProcessor::copyAToB() {}
