#pragma once

#include "EngineMaths.h"

/** The formulas of the band split: how many one-pole stages each crossover
    runs, where its corner may sit and the gain of one stage. */
namespace tklumaris::engine
{
/** Extra one-pole stages per crossover for each split style. */
constexpr int splitStyleExtraStages[4] { 0, 2, 4, 8 };
constexpr int lastSplitStyle = 3;
constexpr int lastSlope = 11;

/** Number of one-pole stages a crossover aims for (1..20). */
inline int crossoverStageCount (float slopeValue, float splitStyleValue) noexcept
{
    return splitStyleExtraStages[choiceIndex (splitStyleValue, lastSplitStyle)] + choiceIndex (slopeValue, lastSlope) + 1;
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
} // namespace tklumaris::engine
