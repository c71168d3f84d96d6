#pragma once

#include <juce_core/juce_core.h>

/** The header meters: one pole per 33 ms tick (about 189 ms to settle by 1/e),
    fed with the linear peak of the last host block. */
namespace tklumaris::meter
{
constexpr float keepFactor = 0.84f;
constexpr float peakFactor = 0.16f;

/** The level after one tick.  Levels are kept unclamped; drawing clamps. */
constexpr float smooth (float level, float peak) noexcept
{
    return keepFactor * level + peakFactor * peak;
}

/** Width of a meter bar of fullWidth pixels at a level where 1 is full scale. */
inline float barWidth (float level, float fullWidth) noexcept
{
    return fullWidth * juce::jlimit (0.0f, 1.0f, level);
}
} // namespace tklumaris::meter
