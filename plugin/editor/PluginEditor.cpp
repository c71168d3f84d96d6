#include "PluginEditor.h"

#include "../core/FactoryPresets.h"
#include "../core/ParameterIds.h"
#include "Palette.h"
#include "TypedValue.h"

namespace
{
const juce::String groupTooltip { "Group control: moves all four bands toward the chosen average, preserving their ordering." };
const juce::String splitTooltip { "Adds 0 / 12 / 24 / 48 dB/oct to the selected base slope. Tight is not a brickwall filter." };
const juce::String stereoTooltip { "Width = mid/side. Haas/Spread add side decorrelation above 100%; check mono compatibility." };
const juce::String listenTooltip { "Listen solos the unprocessed band. Solo Safe remains audible alongside a soloed band." };
const juce::String qualityTooltip { "4x / 8x oversampling. Both paths stay warm for click-free switching; fixed latency and CPU cost." };
const juce::String clipperTooltip { "Sample-peak safety clipper at -0.10 dBFS. Not a true-peak mastering limiter." };

constexpr int minWidth = 1120;
constexpr int minHeight = 680;
constexpr int maxWidth = 1500;
constexpr int maxHeight = 950;
constexpr int tickIntervalMs = 33;

/** Rotary drag: a fixed 110 px for the full range, so a knob moves the same
    however fast the mouse goes. */
void styleKnob (juce::Slider& knob, juce::Slider::TextEntryBoxPosition textBox, int boxWidth, int boxHeight)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setVelocityBasedMode (false);
    knob.setMouseDragSensitivity (110);
    knob.setTextBoxStyle (textBox, false, boxWidth, boxHeight);
}

void styleLinear (juce::Slider& slider, int boxWidth, int boxHeight)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, boxWidth, boxHeight);
}

juce::String bandSuffix (int index)
{
    return juce::String (index + 1);
}
} // namespace

TKLumarisAudioProcessorEditor::TKLumarisAudioProcessorEditor (TKLumarisAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&look);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (minWidth, minHeight);

    buildPresetMenu();
    buildHeaderButtons();
    buildMacroKnobs();
    buildBandKnobs();
    buildCrossovers();
    buildBandStrips();
    buildHeaderKnobs();

    hqButton.setTooltip (qualityTooltip);
    limiterButton.setTooltip (clipperTooltip);

    // A slider copies its text-box colours into the box when setTextBoxStyle makes
    // it, and the sliders are styled before they join the editor, so their boxes
    // took the framework's colours and joining does not refresh them.  One change
    // of look, now that every control is a child, has each control rebuild its
    // parts from our look.
    sendLookAndFeelChange();

    setExpert (processorRef.expertView.load());

    // Last, so that no tick ever sees a half-built editor.
    startTimer (tickIntervalMs);
}

TKLumarisAudioProcessorEditor::~TKLumarisAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

void TKLumarisAudioProcessorEditor::buildPresetMenu()
{
    presetBox.addItem ("Init", 1);

    // Rows of one category stand together in the table; a heading opens each run.
    juce::String lastHeading;
    int itemId = 2;

    for (const auto& row : tklumaris::factoryPresets)
    {
        const juce::String category { row.category };

        if (category != lastHeading)
        {
            presetBox.addSectionHeading (category);
            lastHeading = category;
        }

        presetBox.addItem (row.name, itemId++);
    }

    // Selected and only then wired: opening the editor must not load a program.
    presetBox.setSelectedId (processorRef.presetIndex.load() + 1, juce::dontSendNotification);
    presetBox.onChange = [this] { presetChanged(); };
    addAndMakeVisible (presetBox);
}

void TKLumarisAudioProcessorEditor::buildHeaderButtons()
{
    for (auto* button : { &prevPresetButton, &nextPresetButton, &compareAButton,
                          &compareBButton, &copyAToBButton, &expertButton })
    {
        button->setColour (juce::TextButton::textColourOffId, Palette::pearl);
        addAndMakeVisible (*button);
    }

    prevPresetButton.onClick = [this] { previousPreset(); };
    nextPresetButton.onClick = [this] { nextPreset(); };

    // The timer lights A or B from the processor's compare flag; a click alone must not.
    compareAButton.setClickingTogglesState (false);
    compareBButton.setClickingTogglesState (false);

    compareAButton.onClick = [this] { selectCompareSlot (false); };
    compareBButton.onClick = [this] { selectCompareSlot (true); };
    copyAToBButton.onClick = [this] { copyAToB(); };
    expertButton.onClick = [this] { toggleView(); };

    for (auto* toggle : { &hqButton, &limiterButton, &autoGainButton, &powerButton })
        addAndMakeVisible (*toggle);

    attach (hqButton, "hq");
    attach (limiterButton, "limiter");
    attach (autoGainButton, "autoGain");

    // POWER shows the inverse of "bypass", so it cannot use an attachment; its
    // state is set before its handler exists so that opening writes nothing.
    powerButton.setClickingTogglesState (true);
    const auto* bypass = processorRef.parameters.getRawParameterValue ("bypass");
    powerButton.setToggleState (bypass == nullptr || bypass->load() < 0.5f, juce::dontSendNotification);
    powerButton.onClick = [this] { powerToggled(); };
}

void TKLumarisAudioProcessorEditor::buildMacroKnobs()
{
    for (size_t k = 0; k < macroSliders.size(); ++k)
    {
        auto& knob = macroSliders[k];
        const juce::String id { tklumaris::macroIds[k] };

        styleKnob (knob, juce::Slider::TextBoxBelow, 62, 18);
        addAndMakeVisible (knob);
        knob.onDragStart = [this] { writeMode (false); };
        knob.setName (id);
        knob.setTooltip (groupTooltip);
        attach (knob, id);
    }
}

void TKLumarisAudioProcessorEditor::buildBandKnobs()
{
    for (size_t j = 0; j < bandSliders.size(); ++j)
    {
        auto& knob = bandSliders[j];
        const auto id = juce::String (tklumaris::macroIds[j % 4]) + bandSuffix (static_cast<int> (j / 4));

        styleKnob (knob, juce::Slider::TextBoxBelow, 48, 15);
        knob.onDragStart = [this] { writeMode (true); };
        addAndMakeVisible (knob);
        attach (knob, id);
        knob.setName (id);
    }
}

void TKLumarisAudioProcessorEditor::buildCrossovers()
{
    static const juce::StringArray slopeNames { "6 dB", "12 dB", "18 dB", "24 dB", "30 dB", "36 dB",
                                                "42 dB", "48 dB", "54 dB", "60 dB", "66 dB", "72 dB" };

    for (size_t n = 0; n < crossoverSliders.size(); ++n)
    {
        auto& slider = crossoverSliders[n];
        const auto suffix = bandSuffix (static_cast<int> (n));

        styleLinear (slider, 65, 20);
        addAndMakeVisible (slider);
        attach (slider, "xover" + suffix);

        // The attachment installs the parameter's own texts; ours replace them
        // afterwards and the shown text is refreshed at once.  crossoverTextValue
        // reads non-finite numbers by the same rule as every other box.
        slider.textFromValueFunction = [] (double hz) { return crossoverValueText (hz); };
        slider.valueFromTextFunction = [] (const juce::String& text) { return crossoverTextValue (text); };
        slider.updateText();

        auto& slopeBox = slopeBoxes[n];
        slopeBox.addItemList (slopeNames, 1);
        addAndMakeVisible (slopeBox);
        attach (slopeBox, "slope" + suffix);
    }

    splitStyleBox.addItemList ({ "SMOOTH +0", "FIRM +12", "STEEP +24", "TIGHT +48" }, 1);
    splitStyleBox.setTooltip (splitTooltip);
    addAndMakeVisible (splitStyleBox);
    attach (splitStyleBox, "splitStyle");
}

void TKLumarisAudioProcessorEditor::buildBandStrips()
{
    for (size_t b = 0; b < bandOutputSliders.size(); ++b)
    {
        const auto suffix = bandSuffix (static_cast<int> (b));

        for (auto* slider : { &bandOutputSliders[b], &bandMixSliders[b] })
        {
            styleLinear (*slider, 44, 16);
            addAndMakeVisible (*slider);
            slider->onDragStart = [this] { writeMode (true); };
        }

        attach (bandOutputSliders[b], "bandOutput" + suffix);
        attach (bandMixSliders[b], "bandMix" + suffix);

        bandBypassButtons[b].setButtonText ("BYP");
        addAndMakeVisible (bandBypassButtons[b]);
        attach (bandBypassButtons[b], "bandBypass" + suffix);

        driveTypeBoxes[b].addItemList ({ "SOFT", "WARM", "HARD" }, 1);
        addAndMakeVisible (driveTypeBoxes[b]);
        attach (driveTypeBoxes[b], "driveType" + suffix);

        stereoTypeBoxes[b].addItemList ({ "WIDTH", "HAAS", "SPREAD" }, 1);
        addAndMakeVisible (stereoTypeBoxes[b]);
        attach (stereoTypeBoxes[b], "stereoType" + suffix);
        stereoTypeBoxes[b].setTooltip (stereoTooltip);

        muteSoloBoxes[b].setTooltip (listenTooltip);
        muteSoloBoxes[b].addItemList ({ "NORMAL", "MUTE", "SOLO", "SOLO SAFE", "LISTEN" }, 1);
        addAndMakeVisible (muteSoloBoxes[b]);
        attach (muteSoloBoxes[b], "muteSolo" + suffix);
    }
}

void TKLumarisAudioProcessorEditor::buildHeaderKnobs()
{
    for (auto* knob : { &inputSlider, &outputSlider, &mixSlider })
    {
        styleKnob (*knob, juce::Slider::NoTextBox, 0, 0);
        addAndMakeVisible (*knob);
    }

    attach (inputSlider, "input");
    attach (outputSlider, "output");
    attach (mixSlider, "mix");
}

void TKLumarisAudioProcessorEditor::attach (juce::Slider& slider, const juce::String& parameterID)
{
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processorRef.parameters, parameterID, slider));

    // The attachment reads typed text with the parameter's own reader, which
    // takes "nan" for a number; the slider would pass the NaN on to the
    // parameter and the host.
    slider.valueFromTextFunction = [read = slider.valueFromTextFunction] (const juce::String& text)
    {
        return tklumaris::readTypedValue (text, read);
    };
}

void TKLumarisAudioProcessorEditor::attach (juce::Button& button, const juce::String& parameterID)
{
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processorRef.parameters, parameterID, button));
}

void TKLumarisAudioProcessorEditor::attach (juce::ComboBox& box, const juce::String& parameterID)
{
    comboBoxAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processorRef.parameters, parameterID, box));
}
