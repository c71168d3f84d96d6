#include "DelayedDifference.h"
#include "HostHarness.h"
#include "PluginLatency.h"

#include <gtest/gtest.h>

#include <limits>

// Some host engines activate a plug-in at 0 Hz before they know the rate, and
// a NaN rate once threw out of activation into the host.  Either way the
// activation returns, the latency is reported, and the plug-in plays at the
// defaults as it always does: the input, delayed.
TEST (HostUnusableSampleRateSanitized, ActivationAtZeroOrNaNPlaysTheInput)
{
    constexpr int blockSize = 512;

    for (const auto hostRate : { 0.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (hostRate);
        juce::String loadError;
        auto plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), 48000.0, blockSize, loadError);
        ASSERT_NE (plugin, nullptr) << loadError;

        EXPECT_NO_THROW (lumaris::host::activate (*plugin, hostRate, blockSize));
        EXPECT_EQ (plugin->getLatencySamples(), lumaris::test::pluginLatency);

        // 200 blocks of a 0.5 sine at the rate the plug-in falls back to.
        const int length = 200 * blockSize;
        juce::AudioBuffer<float> input (2, length);
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / 48000.0));

        auto output = input;
        lumaris::host::processInBlocks (*plugin, output, blockSize);

        EXPECT_NEAR (output.getMagnitude (0, length), 0.5f, 1.0e-3f);
        EXPECT_LE (lumaris::test::delayedDifference (output, input, lumaris::test::pluginLatency), 1.0e-4f);
        plugin->releaseResources();
    }
}
