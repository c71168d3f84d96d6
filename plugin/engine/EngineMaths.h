#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

/** The engine's small formulas, free of any state, so that each can be checked
    alone with a few numbers in and out. */
namespace tklumaris::engine
{
constexpr float twoPi = 6.2831855f;

/** Gain of a level in dB; -100 dB and below is silence. */
inline float gainFromDecibels (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

/** Switches count as on above one half. */
inline bool isOn (float switchValue) noexcept { return switchValue > 0.5f; }

/** Choices are read by truncating their live value. */
inline int choiceIndex (float value, int lastIndex) noexcept
{
    return juce::jlimit (0, lastIndex, (int) value);
}

/** Coefficient of a one-pole smoother with the given time constant. */
inline float onePoleCoefficient (float seconds, float rate) noexcept
{
    return std::exp (-1.0f / (rate * seconds));
}

/** Pole of the 5 Hz DC blocker that sits on the harmonics the drive adds. */
inline float dcBlockerPole (float rate) noexcept
{
    return std::exp (-31.415928f / rate);
}

//==============================================================================
// Band split

/** Extra one-pole stages per crossover for each split style. */
constexpr int splitStyleExtraStages[4] { 0, 2, 4, 8 };

/** Number of one-pole stages a crossover aims for (1..20). */
inline int crossoverStageCount (float slopeValue, float splitStyleValue) noexcept
{
    return splitStyleExtraStages[choiceIndex (splitStyleValue, 3)] + choiceIndex (slopeValue, 11) + 1;
}

/** Highest crossover frequency at a rate: a margin below Nyquist, never above 20 kHz. */
inline float highestCrossoverFrequency (float rate) noexcept
{
    return std::min (0.45f * rate, 20000.0f);
}

struct CrossoverTargets
{
    float frequency[3];
};

/** Keeps the three crossovers in order, at least a ratio of 1.01 apart and
    inside 20 Hz..highest, each bounded below by the one beneath it. */
inline CrossoverTargets limitCrossoverFrequencies (float x1, float x2, float x3, float rate) noexcept
{
    const auto highest = highestCrossoverFrequency (rate);
    const auto f1 = x1 < 20.0f ? 20.0f : std::min (x1, highest / 1.0201f);
    const auto f2 = x2 < 1.01f * f1 ? 1.01f * f1 : std::min (x2, highest / 1.01f);
    const auto f3 = x3 < 1.01f * f2 ? 1.01f * f2 : std::min (x3, highest);
    return { { f1, f2, f3 } };
}

/** Gain G of one trapezoidal one-pole stage, its corner placed so that a
    cascade of `order` identical stages is 3 dB down at the crossover. */
inline float crossoverStageGain (float frequency, float order, float rate) noexcept
{
    const auto g = std::tan (juce::MathConstants<float>::pi * frequency / rate)
                 / std::sqrt (std::exp2 (1.0f / order) - 1.0f);
    return g / (1.0f + g);
}

//==============================================================================
// Band chain

/** The coefficients of the three drive curves for one drive setting. */
struct DriveShape
{
    float amount = 0.0f;   // 0..1, how far each curve is blended in
    float gain = 1.0f;     // up to +18 dB into the curve
    float makeup = 1.0f;   // 1 / sqrt (gain), so harder drive does not just get louder
    float bias = 0.0f;     // offset of the warm curve, which makes it asymmetric
    float biasTanh = 0.0f; // removes the warm curve's static offset again
};

inline DriveShape makeDriveShape (float drivePercent) noexcept
{
    DriveShape shape;
    shape.amount = juce::jlimit (0.0f, 1.0f, drivePercent * 0.01f);
    shape.gain = gainFromDecibels (18.0f * shape.amount);
    shape.makeup = 1.0f / std::sqrt (shape.gain);
    shape.bias = 0.18f * shape.amount;
    shape.biasTanh = std::tanh (shape.bias);
    return shape;
}

/** tanh as a rational function, within a few parts in 10^7 of the library's,
    and without branches, so that loops over lanes vectorise.  The odd and
    even polynomials are the minimax fit that Eigen uses for float. */
inline float fastTanh (float x) noexcept
{
    const auto c = std::max (-7.90531110763549805f, std::min (7.90531110763549805f, x));
    const auto x2 = c * c;
    auto p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = x2 * p + -8.60467152213735e-11f;
    p = x2 * p + 5.12229709037114e-08f;
    p = x2 * p + 1.48572235717979e-05f;
    p = x2 * p + 6.37261928875436e-04f;
    p = x2 * p + 4.89352455891786e-03f;
    p = c * p;
    auto q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = x2 * q + 2.26843463243900e-03f;
    q = x2 * q + 4.89352518554385e-03f;
    return p / q;
}

inline float softCurve (float x, const DriveShape& s) noexcept
{
    return x + (std::tanh (s.gain * x) * s.makeup - x) * s.amount;
}

inline float warmCurve (float x, const DriveShape& s) noexcept
{
    return x + ((std::tanh (s.bias + s.gain * x) - s.biasTanh) * s.makeup - x) * s.amount;
}

inline float hardCurve (float x, const DriveShape& s) noexcept
{
    const auto v = juce::jlimit (-1.0f, 1.0f, s.gain * x);
    return x + (1.5f * (v - v * v * v / 3.0f) * s.makeup - x) * s.amount;
}

/** Coefficient of the diffusion lowpass: its corner moves from 620 Hz with no
    diffusion down to 120 Hz at full diffusion. */
inline float diffusionCoefficient (float diffuse, float rate) noexcept
{
    return 1.0f - std::exp (-twoPi * (120.0f + 500.0f * (1.0f - diffuse)) / rate);
}

/** What the diffusion adds to x: a soft-saturated copy of the lowpassed signal
    less the lowpassed signal itself. */
inline float diffusionAddition (float lowpassed, float diffuse) noexcept
{
    const auto q = 1.0f + 3.0f * diffuse;
    return (std::tanh (q * lowpassed) / std::sqrt (q) - lowpassed) * 0.6f * diffuse;
}

/** Gain of the punch stage from the two envelopes: transients (the fast
    envelope above the slow one) are raised or lowered by up to 1.35. */
inline float punchGain (float fast, float slow, float punch) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, (fast - slow) / (slow + 0.0001f));
    return juce::jlimit (0.35f, 2.35f, 1.0f + t * punch * 1.35f);
}

//==============================================================================
// Output stage

enum MuteSolo
{
    normal = 0,
    mute,
    solo,
    soloSafe,
    listen
};

inline bool solos (int muteSolo) noexcept { return muteSolo == solo || muteSolo == listen; }

/** 0 or 1: whether a band is heard, given its own state and whether any band solos. */
inline float audibility (int muteSolo, bool anySolo) noexcept
{
    if (muteSolo == mute)
        return 0.0f;

    return (anySolo && muteSolo == normal) ? 0.0f : 1.0f;
}

/** Audio leaving or entering the engine: no NaN or infinity, nothing beyond +-64. */
inline float sanitise (float x) noexcept
{
    return std::isfinite (x) ? juce::jlimit (-64.0f, 64.0f, x) : 0.0f;
}

/** The level ratio auto gain aims for: dry over wet, kept within 0.25..4. */
inline float autoGainTarget (bool enabled, float dryMeanSquare, float wetMeanSquare) noexcept
{
    if (! enabled || dryMeanSquare <= 1.0e-9f || wetMeanSquare <= 1.0e-9f)
        return 1.0f;

    const auto ratio = std::sqrt (dryMeanSquare / wetMeanSquare);
    return ratio < 0.25f ? 0.25f : std::min (ratio, 4.0f);
}

constexpr float limiterCeiling = 0.988f;
} // namespace tklumaris::engine
