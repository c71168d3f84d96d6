#pragma once

#include "EngineMaths.h"

/** The stereo stage: the side signal scaled by the width and, above 100 %,
    fed a delayed copy of the mid signal (Haas or Spread). */
namespace tklumaris::engine
{
/** Haas: the mid signal 7 ms late, inside the span where the ear hears one
    source moved to a side rather than an echo. */
constexpr float haasDelaySeconds = 0.007f;

/** Spread: the mid 1.3 ms late added and 3.7 ms late taken away, a comb that
    widens without one delay standing out. */
constexpr float spreadShortDelaySeconds = 0.0013f;
constexpr float spreadLongDelaySeconds = 0.0037f;

/** The mid history holds 12 ms (and one sample), more than the longest tap. */
constexpr double midHistorySeconds = 0.012;
static_assert (midHistorySeconds > haasDelaySeconds && midHistorySeconds > spreadLongDelaySeconds);

/** A tap's delay in whole samples at the oversampled rate. */
inline size_t tapDelay (float seconds, float rate) noexcept
{
    return (size_t) (rate * seconds);
}

inline size_t midHistoryLength (double rate) noexcept
{
    return (size_t) std::ceil (rate * midHistorySeconds) + 1;
}

/** The delayed mid that Haas and Spread feed to the side, by their weights. */
forcedinline float delayedMid (float haas, float spread, float haasTap, float shortTap, float longTap) noexcept
{
    return haas * haasTap + spread * 0.5f * (shortTap - longTap);
}

/** The shaped side signal: `width` (0..2) scales the side; beyond 1 the
    delayed mid comes in by half of the excess. */
forcedinline float shapedSide (float side, float width, float delayed) noexcept
{
    return side * width + std::max (width - 1.0f, 0.0f) * 0.5f * delayed;
}
} // namespace tklumaris::engine
