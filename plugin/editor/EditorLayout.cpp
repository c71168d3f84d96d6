#include "PluginEditor.h"

#include "PaintGeometry.h"

namespace
{
void layoutHeader (TKLumarisAudioProcessorEditor& e, int width, int height)
{
    e.presetBox.setBounds (230, 19, 166, 34);
    e.prevPresetButton.setBounds (402, 19, 30, 34);
    e.nextPresetButton.setBounds (436, 19, 30, 34);
    e.compareAButton.setBounds (478, 17, 34, 28);
    e.compareBButton.setBounds (514, 17, 34, 28);
    e.copyAToBButton.setBounds (478, 47, 70, 21);

    // The right-hand group hangs off the right edge so that it follows a resize.
    e.hqButton.setBounds (width - 500, 21, 58, 30);
    e.limiterButton.setBounds (width - 438, 21, 72, 30);
    e.autoGainButton.setBounds (width - 362, 21, 86, 30);
    e.mixSlider.setBounds (tklumaris::geometry::mixKnob (width));
    e.inputSlider.setBounds (tklumaris::geometry::inputKnob (width));
    e.outputSlider.setBounds (tklumaris::geometry::outputKnob (width));
    e.powerButton.setBounds (width - 76, 21, 58, 30);
    e.expertButton.setBounds (width - 122, height - 52, 100, 30);
}

/** The four macro knobs as a 2 x 2 grid in the left half. */
void layoutBasicView (TKLumarisAudioProcessorEditor& e, int width, int height)
{
    const auto half = static_cast<int> (static_cast<float> (width) * 0.5f);
    const auto cellW = juce::jmax (0, half - 92) / 2;
    const auto rowH = juce::jmax (0, height - 200) / 2;

    for (int i = 0; i < 4; ++i)
    {
        const auto column = i % 2;
        const auto row = i / 2;
        e.macroSliders[static_cast<size_t> (i)].setBounds (46 + column * cellW, 138 + row * rowH, cellW, rowH - 28);
    }
}

/** Four band columns of pitch q, with the crossovers straddling the column edges. */
void layoutExpertView (TKLumarisAudioProcessorEditor& e, int width)
{
    const auto q = juce::jmax (0, width - 44) / 4;

    e.splitStyleBox.setBounds (38, 136, 145, 24);

    for (int n = 1; n <= 3; ++n)
    {
        const auto index = static_cast<size_t> (n - 1);
        e.crossoverSliders[index].setBounds (n * q - 58, 110, 160, 20);
        e.slopeBoxes[index].setBounds (n * q - 24, 136, 92, 24);
    }

    const auto knobWidth = juce::jmin ((q - 20) / 4, 68);
    const auto halfWidth = (q - 42) / 2;

    for (int b = 0; b < 4; ++b)
    {
        const auto band = static_cast<size_t> (b);
        const auto x = 106 + b * q;

        for (int k = 0; k < 4; ++k)
            e.bandSliders[static_cast<size_t> (4 * b + k)].setBounds (x - 74 + (k * (q - 20)) / 4, 333, knobWidth, 82);

        e.bandOutputSliders[band].setBounds (x - 66, 427, q - 36, 22);
        e.bandMixSliders[band].setBounds (x - 66, 455, q - 36, 22);
        e.driveTypeBoxes[band].setBounds (x - 66, 491, halfWidth, 24);
        e.muteSoloBoxes[band].setBounds (x - 60 + halfWidth, 491, halfWidth, 24);
        e.bandBypassButtons[band].setBounds (x - 66, 523, 58, 24);
        e.stereoTypeBoxes[band].setBounds (x, 523, q - 102, 24);
    }
}
} // namespace

void TKLumarisAudioProcessorEditor::resized()
{
    // Both views are laid out on every call, so a view switch needs no re-layout
    // of its own and hidden controls are always where they will be shown.
    const auto width = getWidth();
    const auto height = getHeight();

    layoutHeader (*this, width, height);
    layoutBasicView (*this, width, height);
    layoutExpertView (*this, width);
}
