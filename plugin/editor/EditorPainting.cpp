#include "PluginEditor.h"

#include "Palette.h"

void TKLumarisAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::voidBlack);

    if (expert)
        paintExpert (g);
}

void TKLumarisAudioProcessorEditor::paintExpert (juce::Graphics&)
{
}
