#include "PluginEditor.h"

#include "../core/FactoryPresets.h"
#include "../core/NumberText.h"
#include "TypedValue.h"

namespace
{
// The menu lists "Init" and then every row of the factory table, one id each.
constexpr int initItemId = 1;
constexpr int lastItemId = initItemId + tklumaris::numFactoryPresets;
} // namespace

void TKLumarisAudioProcessorEditor::presetChanged()
{
    processorRef.loadFactoryPreset (presetBox.getSelectedId() - 1);

    // Loading a program rewrites "mode" from the processor's view flag; re-applying
    // ours keeps the view the user is looking at.
    setExpert (expert);
}

void TKLumarisAudioProcessorEditor::previousPreset()
{
    const auto id = presetBox.getSelectedId();
    presetBox.setSelectedId (id >= initItemId + 1 ? id - 1 : lastItemId, juce::sendNotificationSync);
}

void TKLumarisAudioProcessorEditor::nextPreset()
{
    const auto id = presetBox.getSelectedId();
    presetBox.setSelectedId (id <= lastItemId - 1 ? id + 1 : initItemId, juce::sendNotificationSync);
}

void TKLumarisAudioProcessorEditor::selectCompareSlot (bool useB)
{
    processorRef.selectCompare (useB);
    repaint();
}

void TKLumarisAudioProcessorEditor::copyAToB()
{
    // The processor takes its state lock for the copy.
    processorRef.copyAToB();
    repaint();
}

void TKLumarisAudioProcessorEditor::toggleView()
{
    setExpert (! expert);
}

void TKLumarisAudioProcessorEditor::powerToggled()
{
    // The button is lit while the plug-in runs, so "bypass" is its inverse.
    writeParameter ("bypass", powerButton.getToggleState() ? 0.0f : 1.0f);
}

void TKLumarisAudioProcessorEditor::writeMode (bool bands)
{
    writeParameter ("mode", bands ? 1.0f : 0.0f);
}

void TKLumarisAudioProcessorEditor::writeParameter (const juce::String& parameterID, float value)
{
    if (auto* parameter = processorRef.parameters.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void TKLumarisAudioProcessorEditor::setExpert (bool shouldBeExpert)
{
    expert = shouldBeExpert;
    processorRef.expertView = shouldBeExpert;
    expertButton.setButtonText (shouldBeExpert ? "BASIC" : "EXPERT");
    writeMode (shouldBeExpert);

    for (auto& knob : macroSliders)
        knob.setVisible (! shouldBeExpert);

    auto show = [shouldBeExpert] (auto& controls)
    {
        for (auto& control : controls)
            control.setVisible (shouldBeExpert);
    };

    show (bandSliders);
    show (bandOutputSliders);
    show (bandMixSliders);
    show (bandBypassButtons);
    show (muteSoloBoxes);
    show (crossoverSliders);
    show (slopeBoxes);
    splitStyleBox.setVisible (shouldBeExpert);
    show (driveTypeBoxes);
    show (stereoTypeBoxes);

    resized();
    repaint();
}

juce::String TKLumarisAudioProcessorEditor::crossoverValueText (double hz)
{
    if (hz < 1000.0)
        return juce::String (hz, 1) + " Hz";

    return juce::String (hz / 1000.0, 2) + " kHz";
}

double TKLumarisAudioProcessorEditor::crossoverTextValue (const juce::String& text)
{
    // A word reads as 0, which the slider raises to its minimum; "nan", "inf" and
    // "1e999" count as words.  "1.5k", "1.5 KHZ" and "1.5 khz" all mean kilohertz;
    // the slider's own range then limits whatever was typed.
    return tklumaris::readTypedValue (text, [] (const juce::String& typed)
    {
        const auto number = tklumaris::readNumber (typed);
        return typed.containsIgnoreCase ("k") ? number * 1000.0 : number;
    });
}
