#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look: its own text buttons, toggle buttons and knobs, and the
    palette's colours for text boxes, combo boxes and menus.  Everything else is
    the framework's fourth-generation look. */
class LumarisLook : public juce::LookAndFeel_V4
{
public:
    LumarisLook();
    ~LumarisLook() override = default;

    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics& g,
                           juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPosProportional,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

    /** How many of the knob's 17 scale ticks are lit at a position 0..1: the
        nearest sixteenth, halves to even, so the scale never flickers between
        two ticks at an exact half step. */
    static int litTickIndex (float sliderPosProportional) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumarisLook)
};
