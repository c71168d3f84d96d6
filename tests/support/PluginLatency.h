#pragma once

namespace lumaris::test
{
/** The latency the plug-in reports at every rate and block size: the 8x
    oversampler's 64.25 samples, rounded up to the next whole sample. */
inline constexpr int pluginLatency = 65;
} // namespace lumaris::test
