#pragma once

#include "EngineMaths.h"

/** The drive stage: three curves, each blended into the signal by the drive
    amount, and a DC blocker on what they add. */
namespace tklumaris::engine
{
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

// The curves take the coefficients one by one rather than as a DriveShape, so
// that the lane loops can hand them a lane of each and still vectorise.

/** The soft curve: tanh of the driven signal. */
forcedinline float softCurve (float x, float gain, float makeup, float amount) noexcept
{
    return x + (fastTanh (gain * x) * makeup - x) * amount;
}

/** The warm curve: tanh of the driven signal shifted by a bias, less the
    bias's own tanh so that silence stays silent.  With bias and offset at 0
    it is the soft curve. */
forcedinline float warmCurve (float x, float gain, float makeup, float amount, float bias, float biasTanh) noexcept
{
    return x + ((fastTanh (bias + gain * x) - biasTanh) * makeup - x) * amount;
}

/** The hard curve: a cubic that reaches its peak of 1 at a driven level of 1
    and stays there beyond. */
forcedinline float hardCurve (float x, float gain, float makeup, float amount) noexcept
{
    const auto v = std::max (-1.0f, std::min (1.0f, gain * x));
    return x + (1.5f * (v - v * v * v / 3.0f) * makeup - x) * amount;
}

/** Corner of the DC blocker on what the drive adds: the warm curve's
    asymmetry leaves an offset that follows the level, and 5 Hz takes it out
    without touching the lowest band's audible content. */
constexpr float dcBlockerFrequency = 5.0f;

inline float dcBlockerPole (float rate) noexcept
{
    return std::exp (-(twoPi * dcBlockerFrequency) / rate);
}
} // namespace tklumaris::engine
