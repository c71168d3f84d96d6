#pragma once

#include "EngineMaths.h"

#include <atomic>

/** How the engine reads a parameter's live value.  The parameters keep their
    values finite, but the engine does not count on it: a live value can also
    be written straight into the store, and one NaN that reached a ramp would
    run on through every filter state after it.  So every read goes through
    liveValue, which hands back the parameter's default in place of anything
    that is not a finite number. */
namespace tklumaris::engine
{
/** Index of every choice's default but the crossover slopes'. */
constexpr int firstChoice = 0;

/** A switch's live value while it is off, its default. */
constexpr float switchOff = 0.0f;

inline float liveValue (const std::atomic<float>& live, float defaultValue) noexcept
{
    const auto value = live.load();
    return std::isfinite (value) ? value : defaultValue;
}

/** A choice's index, 0..lastIndex. */
inline int liveChoice (const std::atomic<float>& live, int lastIndex, int defaultIndex = firstChoice) noexcept
{
    return choiceIndex (liveValue (live, (float) defaultIndex), lastIndex);
}

inline bool liveSwitch (const std::atomic<float>& live) noexcept
{
    return isOn (liveValue (live, switchOff));
}
} // namespace tklumaris::engine
