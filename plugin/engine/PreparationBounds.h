#pragma once

#include <algorithm>

/** What preparation takes from a host, and what stands in for the rest.

    Sample rate.  A rate is usable when it is a number from 1 kHz to 3.072 MHz.
    Every rate an audio interface or a host runs at (8 kHz to 768 kHz and
    anything between) lies well inside, and is taken exactly as it comes.
    Anything else is a host's mistake, and hosts make it: at least one host
    engine prepares its clip effects at 0 Hz before it knows the rate.  At 0, or
    at a rate so small that it is 0 as a float, the filters have no rate to
    work at and the plug-in falls silent; a negative rate, NaN, an infinity or
    a rate far beyond any interface sizes the histories from a length that no
    machine can allocate, or that is no number at all.  So an unusable rate
    is replaced by the last usable rate this instance was prepared at, or by
    48 kHz (the rate the processor reports before any preparation) when there
    was none, and everything after that (the stored rate, the engine, its
    ramps, the latency report and the editor's analyser) sees the replacement.

    Block size.  Processing works in chunks of at most the prepared block size,
    so a host block longer than that plays as if the host had cut it up.  Below
    1 the prepared size is 1; above 65536 samples (1.4 s at 48 kHz, far beyond
    any host's buffer) it is 65536, so the buffers, which grow with it, stay a
    size the machine can allocate. */
namespace tklumaris::engine
{
constexpr double lowestUsableSampleRate = 1000.0;
constexpr double highestUsableSampleRate = 3072000.0;
constexpr int largestPreparedBlockSize = 65536;

/** False for NaN: every comparison with NaN is false. */
constexpr bool isUsableSampleRate (double rate) noexcept
{
    return rate >= lowestUsableSampleRate && rate <= highestUsableSampleRate;
}

/** The rate preparation works at: the host's when it is usable, else the
    rate the instance already works at. */
constexpr double usableSampleRate (double hostRate, double currentRate) noexcept
{
    return isUsableSampleRate (hostRate) ? hostRate : currentRate;
}

constexpr int usableBlockSize (int hostBlockSize) noexcept
{
    return std::clamp (hostBlockSize, 1, largestPreparedBlockSize);
}
} // namespace tklumaris::engine
