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

    const int length = (int) rate;
    juce::Random random (7);
    juce::AudioBuffer<float> input (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            input.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> output (2, length);
    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        juce::AudioBuffer<float> block (2, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        lumaris::host::processBlock (*plugin, block);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const auto expected = i >= pluginLatency ? input.getSample (ch, i - pluginLatency) : 0.0f;
            worst = std::max (worst, std::abs (output.getSample (ch, i) - expected));
        }

    EXPECT_LT (worst, 1.0e-6f);
    plugin->releaseResources();
}
