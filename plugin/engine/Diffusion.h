#pragma once

#include "EngineMaths.h"

/** The diffusion stage: a soft-saturated copy of the lowpassed signal, added
    to thicken the lows.  `diffuse` runs from 0 to 1. */
namespace tklumaris::engine
{
/** Coefficient of the diffusion lowpass: its corner moves from 620 Hz with no
    diffusion down to 120 Hz at full diffusion. */
inline float diffusionCoefficient (float diffuse, float rate) noexcept
{
    return 1.0f - std::exp (-twoPi * (120.0f + 500.0f * (1.0f - diffuse)) / rate);
}

/** How hard the copy is driven: 1 with no diffusion, 4 at full. */
forcedinline float diffusionDrive (float diffuse) noexcept
{
    return 1.0f + 3.0f * diffuse;
}

/** The copy's make-up divisor, sqrt (drive); it moves only with the control,
    so the lane loops work it out once per control change. */
inline float diffusionMakeup (float diffuse) noexcept
{
    return std::sqrt (diffusionDrive (diffuse));
}

/** What the diffusion adds to x: the saturated copy of the lowpassed signal
    less the lowpassed signal itself. */
forcedinline float diffusionAddition (float lowpassed, float diffuse, float makeup) noexcept
{
    return (fastTanh (diffusionDrive (diffuse) * lowpassed) / makeup - lowpassed) * 0.6f * diffuse;
}
} // namespace tklumaris::engine
