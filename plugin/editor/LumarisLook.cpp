/*
 * Supplies the editor's own drawing for text buttons, toggle buttons and rotary knobs, and sets
 * palette colours for slider text boxes, combo boxes and popup menus. The knob is drawn back to
 * front: a 17-tick scale lit up to the nearest sixteenth, then the shadow, bezel, rim and edge, a
 * gradient face, and a pointer with its own shadow. Angles follow the slider's rotary start and
 * end, measured clockwise from 12 o'clock through polar and radialLine. Button fills come from
 * each button's toggle state and not from the colour the framework passes.
 */
#include "LumarisLook.h"

#include "Palette.h"

#include <cmath>

namespace
{
// The 17 ticks leave 16 equal gaps between the start and end angles; every fourth one (0, 4, 8,
// 12, 16) is major.
constexpr int tickCount = 17;
constexpr float buttonCorner = 6.0f;
constexpr float toggleCorner = 7.0f;

const juce::Colour litTick { 0xFFFF9A1F };
const juce::Colour unlitTick { 0xFF5D4E3C };
const juce::Colour knobShadow { 0xAD000000 };
const juce::Colour knobBezel { 0xFF07080B };
const juce::Colour knobRim { 0xFF676B75 };
const juce::Colour knobEdge { 0xE6000000 };
const juce::Colour faceHighlight { 0xFF434752 };
const juce::Colour faceMiddle { 0xFF30343F };
const juce::Colour faceShade { 0xFF181A22 };
const juce::Colour faceEdge { 0x577A7D84 };
const juce::Colour pointerShadow { 0x73000000 };
const juce::Colour pointerColour { 0xFFFFF0CF };

/** The point at radius p and angle a (clockwise from 12 o'clock) around a centre. */
juce::Point<float> polar (juce::Point<float> centre, float p, float a)
{
    // y subtracts the cosine because screen y grows downward, so angle 0 points up and pi/2 gives
    // (centre.x + p, centre.y).
    return { centre.x + p * std::sin (a), centre.y - p * std::cos (a) };
}

juce::Line<float> radialLine (juce::Point<float> centre, float inner, float outer, float angle)
{
    return { polar (centre, inner, angle), polar (centre, outer, angle) };
}
} // namespace

LumarisLook::LumarisLook()
{
    setColour (juce::Slider::textBoxTextColourId, Palette::pearl);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::backgroundColourId, Palette::carbon);
    setColour (juce::ComboBox::textColourId, Palette::pearl);
    setColour (juce::ComboBox::outlineColourId, Palette::slate.withAlpha (static_cast<juce::uint8> (0x47)));
    setColour (juce::PopupMenu::backgroundColourId, Palette::carbon);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::ultraviolet);
    setColour (juce::PopupMenu::textColourId, Palette::pearl);
}

int LumarisLook::litTickIndex (float sliderPosProportional) noexcept
{
    // Written out rather than left to the floating-point rounding mode, which a
    // host may have changed.
    const auto scaled = static_cast<double> (sliderPosProportional) * (tickCount - 1);
    // Worked in double: position 0.5 scales to 8.0 and lights ticks 0 to 8. At position 0 tick 0
    // is still lit.
    const auto below = std::floor (scaled);
    const auto fraction = scaled - below;
    auto lit = static_cast<int> (below);

    // Ties go to even: 8.5 stays 8 and 9.5 becomes 10, while 8.51 becomes 9.
    if (fraction > 0.5 || (fraction == 0.5 && (lit % 2) != 0))
        ++lit;

    return lit;
}

void LumarisLook::drawButtonBackground (juce::Graphics& g,
                                        juce::Button& button,
                                        const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted,
                                        bool shouldDrawButtonAsDown)
{
    // Inset by 1 px so the 1 px outline is not clipped at the edges.
    const auto bounds = button.getLocalBounds().toFloat().reduced (1.0f);

    // The fill follows the button's own state, not the colour the framework passes,
    // so every text button of the editor reads the same.
    auto fill = button.getToggleState() ? Palette::ultraviolet : Palette::carbon;

    // Hover brightens first and press darkens afterwards, so a pressed button under the mouse gets
    // both.
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.12f);

    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.15f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, buttonCorner);
    g.setColour (Palette::slate.withAlpha (static_cast<juce::uint8> (0x73)));
    g.drawRoundedRectangle (bounds, buttonCorner, 1.0f);
}

void LumarisLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Hover and press deliberately change nothing: a toggle only shows its state.
    const auto bounds = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto on = button.getToggleState();
    // The outline colour stays set through drawText, so the label is drawn in the outline colour
    // as well.
    const auto outline = on ? Palette::pearl : Palette::slate;

    g.setColour (on ? Palette::ultraviolet : Palette::carbon);
    g.fillRoundedRectangle (bounds, toggleCorner);
    g.setColour (outline);
    g.drawRoundedRectangle (bounds, toggleCorner, 1.0f);

    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (button.getButtonText(), bounds, juce::Justification::centred, true);
}

void LumarisLook::drawRotarySlider (juce::Graphics& g,
                                    int x,
                                    int y,
                                    int width,
                                    int height,
                                    float sliderPosProportional,
                                    float rotaryStartAngle,
                                    float rotaryEndAngle,
                                    juce::Slider&)
{
    // Room is kept around the knob for the scale (9 px) and the drop shadow.
    const auto diameter = static_cast<float> (juce::jmin (width, height) - 27);

    // A slider whose smaller side is 27 px or less draws nothing.
    if (diameter <= 0.0f)
        return;

    const auto radius = diameter / 2.0f;
    // The centre is raised 3 px to leave room for the drop shadow, which is shifted 4 px down. A
    // 56 by 56 slider gives a diameter of 29 and a scale radius of 23.5.
    const juce::Point<float> centre { static_cast<float> (x) + static_cast<float> (width) / 2.0f,
                                      static_cast<float> (y) + static_cast<float> (height) / 2.0f - 3.0f };
    const juce::Rectangle<float> knob { centre.x - radius, centre.y - radius, diameter, diameter };
    const auto angleSpan = rotaryEndAngle - rotaryStartAngle;

    const auto lit = litTickIndex (sliderPosProportional);
    const auto scaleRadius = radius + 9.0f;

    for (int i = 0; i < tickCount; ++i)
    {
        const auto major = (i % 4) == 0;
        const auto length = major ? 5.5f : 3.2f;
        // At i = 16 this reaches rotaryEndAngle exactly.
        const auto angle = rotaryStartAngle + static_cast<float> (i) * angleSpan / 16.0f;

        g.setColour (i <= lit ? litTick : unlitTick);
        g.drawLine (radialLine (centre, scaleRadius - length, scaleRadius, angle), major ? 2.0f : 1.25f);
    }

    g.setColour (knobShadow);
    // Back to front: the shadow is shifted 4 px down, then the bezel covers its top, and the rim
    // and dark edge ring it.
    g.fillEllipse (knob.expanded (2.0f).translated (0.0f, 4.0f));
    g.setColour (knobBezel);
    g.fillEllipse (knob.expanded (2.0f));
    g.setColour (knobRim);
    g.drawEllipse (knob.expanded (1.0f), 1.2f);
    g.setColour (knobEdge);
    g.drawEllipse (knob, 1.5f);

    const auto face = knob.reduced (3.0f);
    // The gradient runs from a highlight near the upper left to shade at the lower right, with a
    // mid tone at 48 %.
    juce::ColourGradient faceGradient { faceHighlight, face.getX() + 0.28f * face.getWidth(), face.getY(),
                                        faceShade, face.getRight(), face.getBottom(), false };
    faceGradient.addColour (0.48, faceMiddle);
    g.setGradientFill (faceGradient);
    g.fillEllipse (face);
    g.setColour (faceEdge);
    g.drawEllipse (face.reduced (1.0f), 1.0f);

    // The pointer follows the exact position rather than the rounded tick, so it can point between
    // two lit ticks.
    const auto pointerAngle = rotaryStartAngle + sliderPosProportional * angleSpan;
    const auto pointer = radialLine (centre, 0.23f * radius, 0.61f * radius, pointerAngle);
    g.setColour (pointerShadow);
    const juce::Point<float> shadowOffset { 1.0f, 1.0f };
    // The shadow copy, 1 px down and right and 1 px wider, is drawn first so that it shows as a
    // dark edge under the pointer.
    g.drawLine ({ pointer.getStart() + shadowOffset, pointer.getEnd() + shadowOffset }, 4.2f);
    g.setColour (pointerColour);
    g.drawLine (pointer, 3.2f);
}
