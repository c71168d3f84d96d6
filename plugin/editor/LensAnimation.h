#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The harmonic lens of the basic view: four sine traces, one per band, that
    drift at their own speeds and swell with the output level. */
namespace tklumaris::lens
{
constexpr int numTraces = 4;
constexpr float phaseStep = 0.065f;  // per 33 ms tick

/** Trace speeds are 0.5 + 0.12 b, so every trace turns a whole number of times
    (25, 31, 37 and 43) while the phase grows by 100 pi: wrapping there leaves the
    picture unchanged and keeps the phase small.  Without the wrap a float phase
    loses its fraction after days of animation, and the traces speed up and then
    stop. */
constexpr float phasePeriod = 100.0f * juce::MathConstants<float>::pi;

inline float advancePhase (float phase) noexcept
{
    phase += phaseStep;
    return phase >= phasePeriod ? phase - phasePeriod : phase;
}

constexpr float traceSpeed (int trace) noexcept       { return 0.5f + 0.12f * (float) trace; }
constexpr float traceFrequency (int trace) noexcept   { return 0.075f + 0.014f * (float) trace; }
constexpr float traceAmplitude (int trace) noexcept   { return 5.0f + 1.5f * (float) trace; }
constexpr float traceBaseOffset (int trace) noexcept  { return -36.0f + 24.0f * (float) trace; }

constexpr int halfSpan = 78;    // the traces run from x -78 to 78 around the centre
constexpr int pointStep = 3;
constexpr float taperSpan = 90.0f;

/** Level of the traces: full height from a third of full scale upwards. */
inline float traceLevel (float smoothedOutput) noexcept
{
    return juce::jlimit (0.0f, 1.0f, 3.0f * smoothedOutput);
}

/** Vertical offset of trace b at x (pixels from the lens centre). */
inline float traceOffset (int trace, float x, float level, float phase) noexcept
{
    const auto taper = 1.0f - std::abs (x) / taperSpan;
    return level * taper * std::sin (traceFrequency (trace) * x + traceSpeed (trace) * phase) * traceAmplitude (trace);
}
} // namespace tklumaris::lens
