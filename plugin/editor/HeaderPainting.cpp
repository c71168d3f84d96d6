/*
 * Paints the editor's background and header: a dark fill with faint scan lines, the header band
 * with its accent stripe and bottom rule, the title and A/B text, the captions of the three header
 * knobs, and the input and output meters. Knob and caption rectangles come from the geometry
 * functions that also place the controls, so the painted parts follow a resize. Meter widths come
 * from meter::barWidth, which clamps the level.
 */
#include "MeterBallistics.h"
#include "PaintGeometry.h"
#include "Palette.h"
#include "ViewPainters.h"

namespace tklumaris::painting
{
namespace
{
constexpr int firstScanLine = geometry::headerHeight;
// Header knobs span y 9 to 65, so the 3 px meters at 67 to 70 sit 2 px below them and above the
// header's last row.
constexpr int meterTop = 67;
constexpr float meterHeight = 3.0f;
constexpr float meterCorner = 1.5f;

void paintScanLines (juce::Graphics& g, int width, int height)
{
    const auto faint = juce::Colours::white.withAlpha ((juce::uint8) 0x01);
    const auto bright = juce::Colours::white.withAlpha ((juce::uint8) 0x02);

    // Starting on a multiple of 4 and stepping by 4 flips bit 2 on every line: 76 is faint, 80
    // bright, 84 faint, and so on.
    for (int y = firstScanLine; y < height; y += 4)
    {
        g.setColour ((y & 4) == 0 ? bright : faint);
        g.drawHorizontalLine (y, 0.0f, (float) width);
    }
}

void paintTitle (juce::Graphics& g, bool usingB)
{
    g.setColour (Palette::pearl);
    g.setFont (labelFont (21.0f, true));
    g.drawText ("TKVale Lumaris", juce::Rectangle<int> (25, 14, 205, 28), juce::Justification::centredLeft, true);

    g.setColour (Palette::slate);
    g.setFont (labelFont (9.0f, true));
    g.drawText ("SPECTRAL SATURATION  /  v0.7.1", juce::Rectangle<int> (27, 41, 205, 18), juce::Justification::centredLeft, true);
    // The A/B label is the only text here that changes with state.
    g.drawText (usingB ? "B ACTIVE" : "A ACTIVE", juce::Rectangle<int> (532, 29, 74, 16), juce::Justification::centred, true);
}

void paintKnobCaptions (juce::Graphics& g, int width)
{
    g.setColour (Palette::slate);
    g.setFont (labelFont (7.5f, true));
    g.drawText ("MIX", geometry::knobCaption (geometry::mixKnob (width)), juce::Justification::centred, true);
    g.drawText ("INPUT", geometry::knobCaption (geometry::inputKnob (width)), juce::Justification::centred, true);
    g.drawText ("OUTPUT", geometry::knobCaption (geometry::outputKnob (width)), juce::Justification::centred, true);
}

/** A level bar just below its knob and as wide as it. */
void paintMeter (juce::Graphics& g, juce::Rectangle<int> knob, float level, juce::Colour barColour)
{
    const auto x = (float) knob.getX();
    const auto width = (float) knob.getWidth();

    // The full-width dark track goes down first, so the coloured bar covers only its share; a
    // level of 0.5 on a 56 px knob gives 28 px.
    g.setColour (Palette::voidBlack);
    g.fillRoundedRectangle (x, (float) meterTop, width, meterHeight, meterCorner);

    g.setColour (barColour);
    g.fillRoundedRectangle (x, (float) meterTop, meter::barWidth (level, width), meterHeight, meterCorner);
}
} // namespace

void paintHeader (juce::Graphics& g, int width, int height, const HeaderState& state)
{
    // The order matters: the scan lines begin below the header, and the header band is drawn over
    // the background afterwards.
    g.fillAll (Palette::voidBlack);
    paintScanLines (g, width, height);

    g.setColour (Palette::carbon);
    g.fillRect (0, 0, width, geometry::headerHeight);
    g.setColour (Palette::ultraviolet);
    // A 7 px accent stripe down the header's left edge.
    g.fillRect (0, 0, 7, geometry::headerHeight);

    paintTitle (g, state.usingB);
    paintKnobCaptions (g, width);

    const auto meterAlpha = (juce::uint8) 0xCC;
    paintMeter (g, geometry::inputKnob (width), state.inputLevel, Palette::ion.withAlpha (meterAlpha));
    paintMeter (g, geometry::outputKnob (width), state.outputLevel, Palette::solar.withAlpha (meterAlpha));

    g.setColour (Palette::ultraviolet.withAlpha ((juce::uint8) 0x2E));
    // A hairline on the header's last row, 75.
    g.drawHorizontalLine (geometry::headerHeight - 1, 0.0f, (float) width);
}
} // namespace tklumaris::painting
