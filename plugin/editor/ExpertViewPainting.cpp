/*
 * Paints the expert view: a panel with four tinted band columns and their labels, a frequency
 * scale, crossover markers, a level grid and the output spectrum curve. paintExpertView builds the
 * geometry once through geometry::expertView and passes it to each helper; the expert layout uses
 * the same geometry, so the labels line up with the controls. The fixed y values place each label
 * just above its control: knob names at 316 above knobs at 333, GAIN at 419 and MIX at 447 above
 * sliders at 427 and 455, and CHARACTER and MONITOR at 480 above boxes at 491. The curve reads
 * analyser::numPoints values from spectrum.
 */
#include "PaintGeometry.h"
#include "Palette.h"
#include "SpectrumAnalyser.h"
#include "ViewPainters.h"

namespace tklumaris::painting
{
namespace
{
using geometry::ExpertView;

// Both the column tint and the separator lines start at this y.
constexpr int columnTop = 170;
const char* const bandNames[] { "SUB", "BODY", "PRESENCE", "AIR" };
const char* const knobNames[] { "DRIVE", "PUNCH", "STEREO", "DIFFUSE" };

void paintBandColumn (juce::Graphics& g, const ExpertView& v, int band)
{
    const auto x = v.columnX (band);
    const auto colour = Palette::bands[(size_t) band];

    g.setColour (colour.withAlpha ((juce::uint8) 0x0E));
    // The tint is only about 5% opaque, and it stops 96 px short of the panel's height.
    g.fillRect (x, columnTop, v.columnWidth, v.panelHeight - 96);

    // The first column's left edge is the panel's own outline.
    const auto separatorBottom = geometry::contentTop + v.panelHeight - 22;

    // When the window is too short, separatorBottom falls at or above columnTop and the line is
    // skipped rather than drawn upside down.
    if (band > 0 && separatorBottom > columnTop)
    {
        g.setColour (Palette::slate.withAlpha ((juce::uint8) 0x29));
        g.drawVerticalLine (x, (float) columnTop, (float) separatorBottom);
    }

    g.setColour (colour);
    g.setFont (labelFont (10.0f, true));
    g.drawText (bandNames[band], juce::Rectangle<int> (x + 14, 176, v.columnWidth - 28, 18), juce::Justification::centredLeft, true);

    g.setColour (Palette::slate);
    g.setFont (labelFont (7.5f, true));

    // knobX is the same helper the layout uses, so each name is centred over its band knob.
    for (int k = 0; k < 4; ++k)
        g.drawText (knobNames[k], juce::Rectangle<int> (v.knobX (band, k), 316, v.knobWidth, 14),
                    juce::Justification::centred, true);

    g.setFont (labelFont (7.5f, false));
    g.drawText ("GAIN", juce::Rectangle<int> (x + 20, 419, 50, 12), juce::Justification::centredLeft, true);
    g.drawText ("MIX", juce::Rectangle<int> (x + 20, 447, 50, 12), juce::Justification::centredLeft, true);
    g.drawText ("CHARACTER", juce::Rectangle<int> (x + 20, 480, v.halfWidth, 12), juce::Justification::centred, true);
    g.drawText ("MONITOR", juce::Rectangle<int> (v.monitorX (band), 480, v.halfWidth, 12), juce::Justification::centred, true);
}

void paintScale (juce::Graphics& g, const ExpertView& v)
{
    g.setColour (Palette::slate);
    g.setFont (labelFont (8.0f, false));
    g.drawText ("OUTPUT SPECTRUM", juce::Rectangle<int> (ExpertView::frameLeft, 189, 130, 12), juce::Justification::left, true);

    const struct { float hz; const char* text; } labels[] { { 20.0f, "20" }, { 100.0f, "100" }, { 1000.0f, "1k" },
                                                            { 10000.0f, "10k" }, { 20000.0f, "20k" } };

    // labelX places each label at its frequency on the spectrum's x axis, just below the frame.
    for (const auto& label : labels)
        g.drawText (label.text, juce::Rectangle<int> (v.labelX (label.hz), ExpertView::frameBottom + 1, 32, 12),
                    juce::Justification::centred, true);
}

void paintCrossoverMarkers (juce::Graphics& g, const ExpertView& v, const std::array<float, 3>& crossovers)
{
    // Each marker takes the colour of the band below its crossover.
    for (size_t n = 0; n < crossovers.size(); ++n)
    {
        g.setColour (Palette::bands[n].withAlpha ((juce::uint8) 0x73));
        // Each marker is a 1 px wide strip that spans the frame from top to bottom.
        g.fillRect (v.markerX (crossovers[n]), ExpertView::frameTop, 1, ExpertView::frameBottom - ExpertView::frameTop);
    }
}

void paintGrid (juce::Graphics& g, const ExpertView& v)
{
    // Nothing is drawn when the frame has no width.
    if (v.frameRight() <= ExpertView::frameLeft)
        return;

    // One line per 12 dB, from 0 dB down to -72 dB.
    g.setColour (Palette::slate.withAlpha ((juce::uint8) 0x17));

    // There are seven lines, 16 px apart, so k = 0 lies on frameTop and k = 6 lies 96 px lower,
    // giving 16 px for every 12 dB.
    for (int k = 0; k <= 6; ++k)
        g.drawHorizontalLine (ExpertView::frameTop + 16 * k, (float) ExpertView::frameLeft, (float) v.frameRight());
}

void paintCurve (juce::Graphics& g, const ExpertView& v, const float* spectrum)
{
    juce::Path curve;
    // Point i of the curve is placed at pointX(i) and at the height levelY gives for spectrum[i].
    curve.startNewSubPath (v.pointX (0), ExpertView::levelY (spectrum[0]));

    for (int i = 1; i < analyser::numPoints; ++i)
        curve.lineTo (v.pointX (i), ExpertView::levelY (spectrum[i]));

    // The fill area is a copy of the curve closed down to the frame's bottom right and bottom
    // left, so only the region under the curve is filled.
    auto area = curve;
    area.lineTo ((float) v.frameRight(), (float) ExpertView::frameBottom);
    area.lineTo ((float) ExpertView::frameLeft, (float) ExpertView::frameBottom);
    area.closeSubPath();

    // Both gradient points share x = 0, so the fill fades vertically from about 30% opacity at the
    // top to almost nothing at the bottom.
    g.setGradientFill (juce::ColourGradient (Palette::ultraviolet.withAlpha ((juce::uint8) 0x4C), 0.0f, (float) ExpertView::frameTop,
                                             Palette::ultraviolet.withAlpha ((juce::uint8) 0x04), 0.0f, (float) ExpertView::frameBottom,
                                             false));
    g.fillPath (area);

    // The curve is stroked after the fill so that its line stays on top of the shaded area.
    g.setColour (Palette::ultraviolet.brighter (0.2f).withAlpha ((juce::uint8) 0xEB));
    g.strokePath (curve, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void paintExpertView (juce::Graphics& g,
                      int width,
                      int height,
                      const float* spectrum,
                      const std::array<float, 3>& crossovers)
{
    const auto v = geometry::expertView (width, height);
    paintPanel (g, v.panel());

    for (int band = 0; band < 4; ++band)
        paintBandColumn (g, v, band);

    paintScale (g, v);
    paintCrossoverMarkers (g, v, crossovers);
    paintGrid (g, v);
    paintCurve (g, v, spectrum);
}
} // namespace tklumaris::painting
