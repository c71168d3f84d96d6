/*
 * Checks the custom look by drawing through it into offscreen images and reading the pixels back.
 * drawKnob renders a rotary knob on black at a fixed 400-pixel size so that litTicks can sample
 * each of the 17 scale ticks at fixed positions and sort it by colour. The knob, button and toggle
 * tests compare the results with expected tick sets, Palette colours or an unchanged reference
 * picture. The colour test reads the look's colour table directly.
 */
#include "editor/LumarisLook.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
constexpr float startAngle = -2.4f;
constexpr float endAngle = 2.4f;
constexpr int knobArea = 400;

juce::Image drawKnob (LumarisLook& look, juce::Slider& slider, float position)
{
    juce::Image image { juce::Image::ARGB, knobArea, knobArea, true };
    juce::Graphics g { image };
    // Filling with black makes each tick pixel its own colour faded toward black by anti-aliasing,
    // which is what the colour-ratio test in litTicks relies on.
    g.fillAll (juce::Colours::black);
    look.drawRotarySlider (g, 0, 0, knobArea, knobArea, position, startAngle, endAngle, slider);
    return image;
}

/** The ticks drawn in the lit colour.  Lit (0xFF9A1F) and unlit (0x5D4E3C) ticks
    differ in their green-to-red ratio, which anti-aliasing over black keeps. */
std::set<int> litTicks (const juce::Image& image)
{
    // 400 px area: diameter 373, centre (200, 197), scale ending at radius 195.5.
    const juce::Point<float> centre { 200.0f, 197.0f };
    std::set<int> lit;

    // Each index is an angle in sixteenths of the sweep from startAngle. Index 8 lands at angle 0,
    // so its sample point is (200, 197 - 194) = (200, 3).
    for (int i = 0; i < 17; ++i)
    {
        const auto angle = startAngle + static_cast<float> (i) * (endAngle - startAngle) / 16.0f;
        const auto px = juce::roundToInt (centre.x + 194.0f * std::sin (angle));
        const auto py = juce::roundToInt (centre.y - 194.0f * std::cos (angle));

        juce::Colour brightest;
        // Taking the reddest pixel of the 3 by 3 neighbourhood still finds a tick that
        // anti-aliasing has shifted by a pixel.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const auto c = image.getPixelAt (px + dx, py + dy); c.getRed() > brightest.getRed())
                    brightest = c;

        // Lit and unlit ticks must both show some red over black, so a dimmer pixel means the
        // scale is not where the sample points expect it.
        EXPECT_GT (brightest.getRed(), 40) << "no tick found at index " << i;

        // The 0.72 threshold lies between the two colours' green-to-red ratios, about 0.60 lit and
        // 0.84 unlit.
        if (static_cast<float> (brightest.getGreen()) < 0.72f * static_cast<float> (brightest.getRed()))
            lit.insert (i);
    }

    return lit;
}

std::set<int> ticksUpTo (int last)
{
    std::set<int> ticks;
    for (int i = 0; i <= last; ++i)
        ticks.insert (i);
    return ticks;
}

TEST (LumarisLookKnob, LightsTicksUpToTheNearestSixteenthHalvesToEven)
{
    LumarisLook look;
    juce::Slider slider;

    // Each case pairs a knob position with the last tick expected to be lit. 2.5/16 lies halfway
    // between ticks 2 and 3 and lights up to 2, while 3.5/16 lights up to 4, so a halfway position
    // goes to the even tick.
    const struct
    {
        float position;
        int lastLit;
    } cases[] { { 0.0f, 0 }, { 2.5f / 16.0f, 2 }, { 3.5f / 16.0f, 4 }, { 0.5f, 8 }, { 1.0f, 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_EQ (litTicks (drawKnob (look, slider, c.position)), ticksUpTo (c.lastLit));
    }
}

TEST (LumarisLookKnob, IgnoresTheSlidersOwnColoursTextAndStyle)
{
    LumarisLook look;
    juce::Slider plain;
    juce::Slider dressed { juce::Slider::LinearVertical, juce::Slider::TextBoxAbove };
    dressed.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    dressed.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::green);
    dressed.setTextValueSuffix (" Hz");

    const auto a = drawKnob (look, plain, 0.37f);
    const auto b = drawKnob (look, dressed, 0.37f);

    // Every third pixel is sampled in each direction. The two sliders differ in style, text box,
    // suffix and colours, yet their pictures must match.
    for (int y = 0; y < knobArea; y += 3)
        for (int x = 0; x < knobArea; x += 3)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;
}

juce::Colour buttonFill (LumarisLook& look, bool on, bool highlighted, bool down)
{
    juce::TextButton button { "A" };
    button.setSize (60, 30);
    button.setToggleState (on, juce::dontSendNotification);

    juce::Image image { juce::Image::ARGB, 60, 30, true };
    juce::Graphics g { image };
    // The colour passed in must be ignored: the state alone chooses the fill.
    look.drawButtonBackground (g, button, juce::Colours::magenta, highlighted, down);
    return image.getPixelAt (30, 15);
}

TEST (LumarisLookButtons, TextButtonFillFollowsStateHoverAndPress)
{
    LumarisLook look;

    EXPECT_EQ (buttonFill (look, false, false, false), Palette::carbon);
    EXPECT_EQ (buttonFill (look, true, false, false), Palette::ultraviolet);
    EXPECT_EQ (buttonFill (look, false, true, false), Palette::carbon.brighter (0.12f));
    EXPECT_EQ (buttonFill (look, true, false, true), Palette::ultraviolet.darker (0.15f));
    // Hover brightens by 0.12 first and press then darkens that result by 0.15, so a hovered,
    // pressed, on button expects both changes in that order.
    EXPECT_EQ (buttonFill (look, true, true, true), Palette::ultraviolet.brighter (0.12f).darker (0.15f));
}

TEST (LumarisLookButtons, ToggleShowsOnlyItsState)
{
    LumarisLook look;
    juce::ToggleButton toggle { "LIMITER" };
    toggle.setSize (72, 30);

    const auto draw = [&] (bool on, bool highlighted, bool down)
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        juce::Image image { juce::Image::ARGB, 72, 30, true };
        juce::Graphics g { image };
        look.drawToggleButton (g, toggle, highlighted, down);
        return image;
    };

    for (const auto on : { false, true })
    {
        const auto resting = draw (on, false, false);
        // The pixel in row 4 at the horizontal centre reads the resting fill: ultraviolet when on,
        // carbon when off.
        EXPECT_EQ (resting.getPixelAt (36, 4), on ? Palette::ultraviolet : Palette::carbon);

        // Hover, press and both together must leave every pixel of the 72 by 30 picture equal to
        // the resting one, in either state.
        for (const auto& variant : { draw (on, true, false), draw (on, false, true), draw (on, true, true) })
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 72; ++x)
                    ASSERT_EQ (variant.getPixelAt (x, y), resting.getPixelAt (x, y)) << x << ", " << y;
    }
}

TEST (LumarisLookColours, AlphaIsReplacedNotMultiplied)
{
    LumarisLook look;

    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x47847C8Eu);
    EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId), Palette::carbon);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), Palette::ultraviolet);
    // A zero ARGB value means the slider's text box outline is fully transparent.
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0u);
    EXPECT_EQ (Palette::bands[2], Palette::ion);
    EXPECT_EQ (Palette::bands[3], Palette::solar);
}
} // namespace
