#include "PluginEditor.h"

#include "../core/FactoryPresets.h"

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
    // The framework's number reader also takes "nan" and "inf"; a NaN would pass
    // the slider's range unchanged and reach the crossover filters, so a typed
    // word counts as no number at all, which the slider raises to its minimum.
    const auto trimmed = text.trimStart();
    const auto unsignedPart = (trimmed.startsWithChar ('-') || trimmed.startsWithChar ('+')) ? trimmed.substring (1) : trimmed;

    if (! (juce::CharacterFunctions::isDigit (unsignedPart[0]) || unsignedPart[0] == '.'))
        return 0.0;

    // "1.5k", "1.5 KHZ" and "1.5 khz" all mean kilohertz; the slider's own range
    // then limits whatever was typed.
    const auto number = trimmed.getDoubleValue();
    return text.containsIgnoreCase ("k") ? number * 1000.0 : number;
}
