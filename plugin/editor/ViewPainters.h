#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The editor's painting, apart from the editor itself: each painter draws from
    the plain values it is given, so a picture can be rendered into an image
    without a processor or controls. */
namespace tklumaris::painting
{
/** What the header shows besides the controls. */
struct HeaderState
{
    bool usingB = false;
    float inputLevel = 0.0f;   // smoothed linear peaks, 1 = full scale, unclamped
    float outputLevel = 0.0f;
};

/** Background, scan lines and the header band with its texts, meters and rule. */
void paintHeader (juce::Graphics& g, int width, int height, const HeaderState& state);

/** The macro panel and the harmonic lens.  macroKnobs are the knobs' current
    bounds, in macro order: their names follow the knobs. */
void paintBasicView (juce::Graphics& g,
                     int width,
                     int height,
                     const std::array<juce::Rectangle<int>, 4>& macroKnobs,
                     float smoothedOutput,
                     float lensPhase);

/** The band columns and the output spectrum.  spectrum holds 256 display values
    0..1; crossovers are the three crossover frequencies in Hz. */
void paintExpertView (juce::Graphics& g,
                      int width,
                      int height,
                      const float* spectrum,
                      const std::array<float, 3>& crossovers);

/** A font of the given height, bold or plain. */
juce::Font labelFont (float height, bool bold);

/** A content panel: carbon with rounded corners and a faint accent outline. */
void paintPanel (juce::Graphics& g, juce::Rectangle<int> area);
} // namespace tklumaris::painting
