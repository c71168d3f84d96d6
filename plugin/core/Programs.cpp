#include "PluginProcessor.h"
#include "ParameterIds.h"

// Placeholder programs until the factory preset table lands.

int TKLumarisAudioProcessor::getNumPrograms() { return tklumaris::numPrograms; }
int TKLumarisAudioProcessor::getCurrentProgram() { return presetIndex.load(); }
void TKLumarisAudioProcessor::setCurrentProgram (int index) { loadFactoryPreset (index); }
const juce::String TKLumarisAudioProcessor::getProgramName (int) { return "Init"; }
void TKLumarisAudioProcessor::changeProgramName (int, const juce::String&) {}
void TKLumarisAudioProcessor::loadFactoryPreset (int) {}
