/*
 * Paints the basic view: two panels, the macro names with their separators, and the lens disc with
 * its rings, animated traces and captions. paintBasicView builds the geometry once through
 * geometry::basicView and hands that same geometry to every helper, so separators, disc, traces
 * and captions share one set of coordinates. The knob bounds come from the caller, so each name
 * sits under wherever its slider was laid out. smoothedOutput sets how strongly the traces move
 * and lensPhase sets where they are in their motion. The steps run in a fixed order: panels,
 * labels, disc, then the traces drawn over the disc.
 */
#include "LensAnimation.h"
#include "PaintGeometry.h"
#include "Palette.h"
#include "ViewPainters.h"

namespace tklumaris::painting
{
namespace
{
// Name i is drawn under macroKnobs[i], so this order pairs each name with its knob.
const char* const macroNames[] { "DRIVE", "PUNCH", "STEREO", "DIFFUSE" };

void paintMacroLabels (juce::Graphics& g,
                       const geometry::BasicView& v,
                       const std::array<juce::Rectangle<int>, 4>& macroKnobs)
{
    // An alpha of 0x2E is about 18% opaque, which keeps the separators faint against the panel.
    const auto separatorColour = Palette::slate.withAlpha ((juce::uint8) 0x2E);
    const auto nameFont = labelFont (10.0f, true);

    for (int i = 0; i < 4; ++i)
    {
        g.setColour (separatorColour);
        g.drawHorizontalLine (v.separatorY (i), (float) v.separatorLeft (i), (float) v.separatorRight (i));

        const auto& knob = macroKnobs[(size_t) i];
        g.setColour (Palette::pearl);
        g.setFont (nameFont);
        // Each name goes in an 18 px strip 3 px below its knob and as wide as it; the final true
        // shortens a name that does not fit with an ellipsis.
        g.drawText (macroNames[i], juce::Rectangle<int> (knob.getX(), knob.getBottom() + 3, knob.getWidth(), 18),
                    juce::Justification::centred, true);
    }

    g.setColour (Palette::slate);
    g.setFont (labelFont (9.0f, true));
    // The heading box is clamped at zero so that a narrow or short window gives an empty box
    // rather than a negative size; for example, half = 200 gives a width of 156, and the height
    // never exceeds 20 px.
    g.drawText ("MACRO CONTROL",
                juce::Rectangle<int> (44, 120, std::max (0, v.half - 44), std::min (20, std::max (0, v.panelHeight - 44))),
                juce::Justification::centredLeft, true);
}

void paintLensBody (juce::Graphics& g, const geometry::BasicView& v)
{
    const auto cx = v.centreX;
    const auto cy = v.centreY;
    const auto radius = v.radius;

    // Faint rings, from the outside in, fading towards the disc.
    const juce::uint8 ringAlphas[] { 0x14, 0x10, 0x0C, 0x08, 0x05 };

    for (int ring = 0; ring < 5; ++ring)
    {
        // Ring 0 lies 72 px outside the disc and ring 4 lies on its edge; with a radius of 100 the
        // rings fall at 172, 154, 136, 118 and 100.
        const auto r = radius + 18.0f * (float) (4 - ring);
        g.setColour (Palette::ultraviolet.withAlpha (ringAlphas[ring]));
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.0f);
    }

    // The gradient runs diagonally from a lightened top-left to black at the bottom right, which
    // shades the disc.
    g.setGradientFill (juce::ColourGradient (Palette::raised.brighter (0.08f), cx - radius, cy - radius,
                                             Palette::voidBlack, cx + radius, cy + radius, false));
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

    g.setColour (Palette::ultraviolet.withAlpha ((juce::uint8) 0xB8));
    // The rim is stroked after the fill so that it covers the gradient's edge.
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 1.5f);
}

void paintLensTraces (juce::Graphics& g, const geometry::BasicView& v, float smoothedOutput, float lensPhase)
{
    // The level is worked out once per paint and shared by every trace.
    const auto level = lens::traceLevel (smoothedOutput);
    const juce::PathStrokeType stroke (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    for (int b = 0; b < lens::numTraces; ++b)
    {
        const auto baseY = v.centreY + lens::traceBaseOffset (b);
        juce::Path trace;

        // x runs from -halfSpan to +halfSpan in steps of pointStep around the disc centre; the
        // first point starts the path and each later point extends it.
        for (int x = -lens::halfSpan; x <= lens::halfSpan; x += lens::pointStep)
        {
            const juce::Point<float> point (v.centreX + (float) x,
                                            baseY + lens::traceOffset (b, (float) x, level, lensPhase));

            if (x == -lens::halfSpan)
                trace.startNewSubPath (point);
            else
                trace.lineTo (point);
        }

        // Trace b takes the colour of band b at about 82% opacity.
        g.setColour (Palette::bands[(size_t) b].withAlpha ((juce::uint8) 0xD1));
        g.strokePath (trace, stroke);
    }
}

void paintLensCaptions (juce::Graphics& g, const geometry::BasicView& v)
{
    // Both captions share a 200 px box centred on the lens, placed 23 px and 44 px below the disc.
    const auto left = (int) v.centreX - 100;
    const auto below = v.centreY + v.radius;

    g.setColour (Palette::pearl);
    g.setFont (labelFont (14.0f, true));
    g.drawText ("HARMONIC LENS", juce::Rectangle<int> (left, (int) (below + 23.0f), 200, 22), juce::Justification::centred, true);

    g.setColour (Palette::slate);
    g.setFont (labelFont (8.0f, false));
    g.drawText ("OUTPUT ACTIVITY", juce::Rectangle<int> (left, (int) (below + 44.0f), 200, 16), juce::Justification::centred, true);
}
} // namespace

void paintBasicView (juce::Graphics& g,
                     int width,
                     int height,
                     const std::array<juce::Rectangle<int>, 4>& macroKnobs,
                     float smoothedOutput,
                     float lensPhase)
{
    const auto v = geometry::basicView (width, height);
    paintPanel (g, v.macroPanel());
    paintPanel (g, v.lensPanel());
    paintMacroLabels (g, v, macroKnobs);
    paintLensBody (g, v);
    paintLensTraces (g, v, smoothedOutput, lensPhase);
    paintLensCaptions (g, v);
}
} // namespace tklumaris::painting
