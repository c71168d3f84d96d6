#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

/** Where things go: derived from the editor's size alone, in integer pixels with
    divisions that truncate.  resized() places the controls and the painters draw
    around them from these same functions, so a caption or meter cannot drift
    away from its control. */
namespace tklumaris::geometry
{
constexpr int headerHeight = 76;
constexpr int contentLeft = 22;
constexpr int contentTop = 98;

constexpr int contentWidth (int width) noexcept   { return std::max (0, width - 44); }
constexpr int contentHeight (int height) noexcept { return std::max (0, height - 120); }

/** The header's knobs hang off the right edge so that they follow a resize. */
inline juce::Rectangle<int> mixKnob (int width) noexcept    { return { width - 274, 6, 62, 62 }; }
inline juce::Rectangle<int> inputKnob (int width) noexcept  { return { width - 205, 9, 56, 56 }; }
inline juce::Rectangle<int> outputKnob (int width) noexcept { return { width - 143, 9, 56, 56 }; }

/** A header knob's caption, across the knob's width at the top of the header. */
inline juce::Rectangle<int> knobCaption (juce::Rectangle<int> knob) noexcept
{
    return { knob.getX(), 1, knob.getWidth(), 12 };
}

/** The basic view: the macro panel on the left, the harmonic lens on the right. */
struct BasicView
{
    int half = 0;         // width of the macro panel
    int rightWidth = 0;   // width of the lens panel
    int panelHeight = 0;
    int columnWidth = 0;  // of the separator grid under the macro knobs
    int rowHeight = 0;
    float centreX = 0.0f, centreY = 0.0f;  // of the lens
    float radius = 0.0f;                   // of the lens disc

    int rightX() const noexcept { return contentLeft + half + 10; }  // 10 px after the macro panel

    juce::Rectangle<int> macroPanel() const noexcept { return { contentLeft, contentTop, half, panelHeight }; }
    juce::Rectangle<int> lensPanel() const noexcept  { return { rightX(), contentTop, rightWidth, panelHeight }; }

    /** Separator i (0..3, macro order) runs at y from x left to x right. */
    int separatorY (int i) const noexcept     { return 155 + rowHeight * ((i >> 1) + 1); }
    int separatorLeft (int i) const noexcept  { return 90 + (i & 1) * columnWidth; }
    int separatorRight (int i) const noexcept { return 46 + (i & 1) * columnWidth + columnWidth; }
};

inline BasicView basicView (int width, int height) noexcept
{
    BasicView v;
    const auto areaWidth = contentWidth (width);
    v.panelHeight = contentHeight (height);
    v.half = areaWidth / 2;
    v.rightWidth = std::max (0, areaWidth - v.half - 20);
    v.columnWidth = std::max (0, v.half - 92) / 2;
    v.rowHeight = std::max (0, v.panelHeight - 124) / 2;
    v.centreX = (float) v.rightX() + (float) v.rightWidth * 0.5f;
    v.centreY = (float) contentTop + (float) v.panelHeight * 0.5f;
    v.radius = 0.29f * (float) std::min (v.rightWidth, v.panelHeight);
    return v;
}

/** The expert view: four band columns under the output spectrum. */
struct ExpertView
{
    int areaWidth = 0;
    int panelHeight = 0;
    int columnWidth = 0;
    int knobWidth = 0;      // of a band knob and its caption
    int halfWidth = 0;      // of the drive type and mute/solo boxes and their captions

    static constexpr int frameLeft = 36;
    static constexpr int frameTop = 202;
    static constexpr int frameBottom = 298;
    static constexpr float frameHeight = 96.0f;  // 72 dB, so 16 pixels per 12 dB

    juce::Rectangle<int> panel() const noexcept { return { contentLeft, contentTop, areaWidth, panelHeight }; }

    int columnX (int band) const noexcept  { return contentLeft + band * columnWidth; }

    /** Left edge of band knob k (macro order) and of its caption. */
    int knobX (int band, int k) const noexcept { return columnX (band) + 10 + (k * (columnWidth - 20)) / 4; }

    /** Left edge of the mute/solo box and of its "MONITOR" caption. */
    int monitorX (int band) const noexcept     { return columnX (band) + 24 + halfWidth; }

    int frameRight() const noexcept        { return areaWidth + 8; }
    int frameWidth() const noexcept        { return areaWidth - 28; }

    /** Left edge of the 32-pixel scale label centred on f, held inside the frame. */
    int labelX (float hz) const noexcept
    {
        const auto t = std::log10 (hz / 20.0f) / 3.0f;
        const auto x = 20 + (int) (t * (float) frameWidth());
        return std::clamp (x, frameLeft, std::max (frameLeft, areaWidth - 24));
    }

    /** Column of the marker of a crossover at f Hz (ln 1000 = 6.9077554). */
    int markerX (float hz) const noexcept
    {
        return (int) ((float) frameLeft + std::log (hz / 20.0f) / 6.9077554f * (float) frameWidth());
    }

    /** x of display point i of 256, on the same log scale. */
    float pointX (int i) const noexcept
    {
        return (float) frameLeft + (float) (i * frameWidth()) / 255.0f;
    }

    /** y of a display value, 1 = 0 dB at the top of the frame. */
    static float levelY (float value) noexcept
    {
        return (float) frameBottom - frameHeight * value;
    }
};

inline ExpertView expertView (int width, int height) noexcept
{
    ExpertView v;
    v.areaWidth = contentWidth (width);
    v.panelHeight = contentHeight (height);
    v.columnWidth = v.areaWidth / 4;
    v.knobWidth = std::min ((v.columnWidth - 20) / 4, 68);
    v.halfWidth = (v.columnWidth - 42) / 2;
    return v;
}
} // namespace tklumaris::geometry
