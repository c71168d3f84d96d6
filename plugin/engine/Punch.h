#pragma once

#include "EngineMaths.h"

/** The punch stage: two envelope followers, and a gain that raises or lowers
    what the fast one sees above the slow one. */
namespace tklumaris::engine
{
// The fast follower catches a transient within half a millisecond; the slow
// one follows the body of the sound.
constexpr float fastAttackSeconds = 0.00045f, fastReleaseSeconds = 0.026f;
constexpr float slowAttackSeconds = 0.012f, slowReleaseSeconds = 0.14f;

/** One step of an envelope follower: the attack coefficient while the level
    is above the envelope, the release coefficient while it is below. */
forcedinline float followEnvelope (float envelope, float level, float attack, float release) noexcept
{
    const auto e = envelope < level ? attack : release;
    return e * envelope + (1.0f - e) * level;
}

/** Gain of the punch stage from the two envelopes: transients (the fast
    envelope above the slow one) are raised or lowered by up to 1.35.
    `punch` runs from -1 to 1. */
forcedinline float punchGain (float fast, float slow, float punch) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, (fast - slow) / (slow + 0.0001f));
    return juce::jlimit (0.35f, 2.35f, 1.0f + t * punch * 1.35f);
}
} // namespace tklumaris::engine
