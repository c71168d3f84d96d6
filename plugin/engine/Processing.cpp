/*
 * Routes both of the host's block calls into one process entry that, as shown, only re-reads the
 * controls.
 */
#include "../core/PluginProcessor.h"

// Placeholder engine: passes audio through until the saturation engine lands.

void TKLumarisAudioProcessor::prepareToPlay (double sr, int block)
{
    sampleRate.store (sr);
    // At least one sample, so a zero or negative host block still prepares.
    maxBlockSize = juce::jmax (1, block);
    scopeFifo.reset();
    synchroniseControls();
}

void TKLumarisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void TKLumarisAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void TKLumarisAudioProcessor::process (juce::AudioBuffer<float>&, bool)
{
    synchroniseControls();
}

void TKLumarisAudioProcessor::splitBands (int) {}
void TKLumarisAudioProcessor::processBand (int, int) {}
