/*
 * Checks the built bundle as a host sees it. activatedPlugin loads and activates it at 48 kHz in
 * 512-sample blocks, or records a failure and returns null, so each test asserts non-null first.
 * One test checks the reported latency against pluginLatency; the other expects default controls
 * to pass noise delayed by exactly that latency.
 */
#include "DelayedDifference.h"
#include "HostHarness.h"
#include "PluginLatency.h"

#include <gtest/gtest.h>

namespace
{
using lumaris::test::pluginLatency;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> activatedPlugin()
{
    juce::String error;
    auto plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), rate, blockSize, error);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return nullptr;
    }

    lumaris::host::activate (*plugin, rate, blockSize);
    return plugin;
}
} // namespace

TEST (HostEngine, ReportsTheLatencyAfterActivation)
{
    auto plugin = activatedPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), pluginLatency);
    plugin->releaseResources();
}

// With every control at its default the bundle is a pure delay by its latency.
TEST (HostEngine, DefaultsPassOneSecondOfNoiseDelayedByTheLatency)
{
    auto plugin = activatedPlugin();
    ASSERT_NE (plugin, nullptr);

    // 48000 samples is not a multiple of 512: 93 full blocks and 384 left over.
    const int length = (int) rate;
    juce::Random random (7);
    juce::AudioBuffer<float> input (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            input.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    auto output = input;
    lumaris::host::processInBlocks (*plugin, output, blockSize);

    EXPECT_LT (lumaris::test::delayedDifference (output, input, pluginLatency), 1.0e-6f);
    plugin->releaseResources();
}
