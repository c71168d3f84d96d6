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

/** The four macro knobs as a 2 x 2 grid in the left half of the window.  This is
    not the macro panel's own grid, on which its separator lines are drawn
    (geometry::BasicView); the knob names are drawn from the knobs' bounds. */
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

/** Four band columns, with the crossovers straddling the column edges. */
void layoutExpertView (TKLumarisAudioProcessorEditor& e, int width, int height)
{
    const auto v = tklumaris::geometry::expertView (width, height);
    const auto q = v.columnWidth;

    e.splitStyleBox.setBounds (38, 136, 145, 24);

    for (int n = 1; n <= 3; ++n)
    {
        const auto index = static_cast<size_t> (n - 1);
        e.crossoverSliders[index].setBounds (n * q - 58, 110, 160, 20);
        e.slopeBoxes[index].setBounds (n * q - 24, 136, 92, 24);
    }

    for (int b = 0; b < 4; ++b)
    {
        const auto band = static_cast<size_t> (b);
        const auto inset = v.columnX (b) + 18;  // left edge of the band's sliders and boxes

        for (int k = 0; k < 4; ++k)
            e.bandSliders[static_cast<size_t> (4 * b + k)].setBounds (v.knobX (b, k), 333, v.knobWidth, 82);

        e.bandOutputSliders[band].setBounds (inset, 427, q - 36, 22);
        e.bandMixSliders[band].setBounds (inset, 455, q - 36, 22);
        e.driveTypeBoxes[band].setBounds (inset, 491, v.halfWidth, 24);
        e.muteSoloBoxes[band].setBounds (v.monitorX (b), 491, v.halfWidth, 24);
        e.bandBypassButtons[band].setBounds (inset, 523, 58, 24);
        e.stereoTypeBoxes[band].setBounds (inset + 66, 523, q - 102, 24);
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
    layoutExpertView (*this, width, height);
}
