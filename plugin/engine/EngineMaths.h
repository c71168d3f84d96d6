#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

/** The small formulas that more than one stage uses.  Each stage's own
    formulas stand in the header named after it (BandSplit.h, Stereo.h,
    Punch.h, Diffusion.h, Drive.h, OutputStage.h); all are free of state, so
    that each can be checked alone with a few numbers in and out. */
namespace tklumaris::engine
{
constexpr float twoPi = 6.2831855f;

/** How long the engine's ramps take to reach a new value: band and global
    controls, and the crossovers, whose frequency moves are larger. */
constexpr double bandRampSeconds = 0.005;
constexpr double crossoverRampSeconds = 0.015;

/** The longest delay any delay line is asked for, with room to spare. */
constexpr int maxDelaySamples = 1024;

/** Gain of a level in dB; -100 dB and below is silence. */
inline float gainFromDecibels (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

/** Hands each ramp its target: aim (ramp, target), in the order of both arrays. */
template <typename Ramps, typename Targets, typename Aim>
void aimRamps (const Ramps& ramps, const Targets& targets, Aim&& aim) noexcept
{
    for (size_t r = 0; r < ramps.size(); ++r)
        aim (*ramps[r], targets[r]);
}

/** Switches count as on above one half. */
inline bool isOn (float switchValue) noexcept { return switchValue > 0.5f; }

/** Choices are read by truncating their live value.  The value is bounded
    while still a float: converting NaN, or a float beyond the range of int,
    to int is undefined, so NaN reads as the first choice. */
inline int choiceIndex (float value, int lastIndex) noexcept
{
    if (! (value > 0.0f))
        return 0;

    return value < (float) lastIndex ? (int) value : lastIndex;
}

/** Coefficient of a one-pole smoother with the given time constant. */
inline float onePoleCoefficient (float seconds, float rate) noexcept
{
    return std::exp (-1.0f / (rate * seconds));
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

/** Audio leaving or entering the engine: no NaN or infinity, nothing beyond +-64. */
inline float sanitise (float x) noexcept
{
    return std::isfinite (x) ? juce::jlimit (-64.0f, 64.0f, x) : 0.0f;
}
} // namespace tklumaris::engine
