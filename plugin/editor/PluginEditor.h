#pragma once

#include "../core/PluginProcessor.h"
#include "LumarisLook.h"

#include <array>
#include <memory>
#include <vector>

/** The plug-in window: a basic (macro) view and an expert (per-band) view under
    one header, every parameter control bound through an attachment, and a 33 ms
    timer that keeps the unbound controls, meters and analyser in step with the
    processor. */
class TKLumarisAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Timer
{
public:
    explicit TKLumarisAudioProcessorEditor (TKLumarisAudioProcessor& p);
    ~TKLumarisAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One tick of the editor's timer; public so that a test can tick it. */
    void timerCallback() override;

    /** Shows the expert (true) or basic view and mirrors it to the processor. */
    void setExpert (bool shouldBeExpert);
    void paintExpert (juce::Graphics& g);

    /** The crossover sliders' texts: "76.0 Hz" below 1 kHz, "1.48 kHz" above. */
    static juce::String crossoverValueText (double hz);
    /** A typed crossover frequency: its leading number, times 1000 when a k appears;
        0 for text with no finite number. */
    static double crossoverTextValue (const juce::String& text);

    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int spectrumPoints = 256;

    // The controls are public so that tests and the painters can reach them; the
    // attachments come last so that each dies before the control it binds, and the
    // look comes first so that it outlives every control drawn with it.
    TKLumarisAudioProcessor& processorRef;
    LumarisLook look;
    juce::TooltipWindow tooltipWindow { this, 600 };

    juce::ComboBox presetBox;
    juce::TextButton prevPresetButton { "<" };
    juce::TextButton nextPresetButton { ">" };
    juce::TextButton compareAButton { "A" };
    juce::TextButton compareBButton { "B" };
    juce::TextButton copyAToBButton { "A > B" };
    juce::TextButton expertButton { "EXPERT" };
    juce::ToggleButton hqButton { "HQ" };
    juce::ToggleButton limiterButton { "LIMITER" };
    juce::ToggleButton autoGainButton { "AUTOGAIN" };
    juce::ToggleButton powerButton { "POWER" };

    std::array<juce::Slider, 4> macroSliders;
    std::array<juce::Slider, 16> bandSliders;
    std::array<juce::Slider, 4> bandOutputSliders;
    std::array<juce::Slider, 4> bandMixSliders;
    std::array<juce::ToggleButton, 4> bandBypassButtons;
    std::array<juce::ComboBox, 4> muteSoloBoxes;
    std::array<juce::Slider, 3> crossoverSliders;
    std::array<juce::ComboBox, 3> slopeBoxes;
    juce::ComboBox splitStyleBox;
    std::array<juce::ComboBox, 4> driveTypeBoxes;
    std::array<juce::ComboBox, 4> stereoTypeBoxes;
    juce::Slider inputSlider;
    juce::Slider outputSlider;
    juce::Slider mixSlider;

    bool expert = false;
    float smoothedInput = 0.0f;
    float smoothedOutput = 0.0f;
    float lensPhase = 0.0f;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> fftWindow { static_cast<size_t> (fftSize),
                                                    juce::dsp::WindowingFunction<float>::hann };
    std::array<float, fftSize> scopeHistory {};
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, spectrumPoints> spectrum {};

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboBoxAttachments;

private:
    void presetChanged();
    void previousPreset();
    void nextPreset();
    void selectCompareSlot (bool useB);
    void copyAToB();
    void toggleView();
    void powerToggled();
    void writeMode (bool bands);
    void writeParameter (const juce::String& parameterID, float value);

    void buildPresetMenu();
    void buildHeaderButtons();
    void buildMacroKnobs();
    void buildBandKnobs();
    void buildCrossovers();
    void buildBandStrips();
    void buildHeaderKnobs();

    void attach (juce::Slider& slider, const juce::String& parameterID);
    void attach (juce::Button& button, const juce::String& parameterID);
    void attach (juce::ComboBox& box, const juce::String& parameterID);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TKLumarisAudioProcessorEditor)
};
