/*
 * Runs on each editor timer tick. It pulls in state that the processor may have changed without
 * the editor, advances the meters and the lens animation, refreshes the spectrum from the
 * processor's scope FIFO, and then repaints. The program, compare slot and power state are copied
 * into their controls with dontSendNotification, so syncing them fires no callbacks and writes
 * nothing back. The view is the exception: setExpert runs only when the flag differs, and it
 * writes the "mode" parameter.
 */
#include "PluginEditor.h"

#include "LensAnimation.h"
#include "MeterBallistics.h"
#include "SpectrumAnalyser.h"

// These asserts stop the build unless the editor's buffers are sized exactly as the analyser
// expects.
static_assert (TKLumarisAudioProcessorEditor::fftOrder == tklumaris::analyser::fftOrder);
static_assert (TKLumarisAudioProcessorEditor::spectrumPoints == tklumaris::analyser::numPoints);

void TKLumarisAudioProcessorEditor::timerCallback()
{
    processorRef.synchroniseControls();

    // The view, program, compare slot and power state can all change without the
    // editor (host automation, a restored state, a host program change).
    if (expert != processorRef.expertView.load())
        setExpert (processorRef.expertView.load());

    // presetIndex counts from 0 while the menu ids count from 1, so index 0 selects id 1, "Init".
    const auto programId = processorRef.presetIndex.load() + 1;

    if (presetBox.getSelectedId() != programId)
        presetBox.setSelectedId (programId, juce::dontSendNotification);

    const auto bActive = processorRef.usingB.load();
    compareAButton.setToggleState (! bActive, juce::dontSendNotification);
    compareBButton.setToggleState (bActive, juce::dontSendNotification);

    // A bypass value below 0.5 means the plug-in is running, which lights the power button.
    if (const auto* bypass = processorRef.parameters.getRawParameterValue ("bypass"))
        powerButton.setToggleState (bypass->load() < 0.5f, juce::dontSendNotification);

    smoothedInput = tklumaris::meter::smooth (smoothedInput, processorRef.inputPeak.load());
    smoothedOutput = tklumaris::meter::smooth (smoothedOutput, processorRef.outputPeak.load());
    lensPhase = tklumaris::lens::advancePhase (lensPhase);

    tklumaris::analyser::refresh ({ scopeHistory.data(), fftData.data(), spectrum.data(), fft, fftWindow },
                                  processorRef.scopeFifo,
                                  processorRef.scopeBuffer,
                                  (float) processorRef.sampleRate.load());

    repaint();
}
