#include "DelayedDifference.h"
#include "HostHarness.h"
#include "PluginLatency.h"

#include <gtest/gtest.h>

namespace
{
using lumaris::test::pluginLatency;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Normalised values of a heavy setting: every band driven and widened (Haas
    and Spread among them), punch, diffusion, auto gain, both gains at +12 dB. */
const std::pair<const char*, float> heavy[] {
    { "Drive Band 1", 0.6f }, { "Drive Band 2", 0.75f }, { "Drive Band 3", 0.5f }, { "Drive Band 4", 0.4f },
    { "Punch Band 1", 0.75f }, { "Punch Band 2", 0.3f }, { "Punch Band 3", 0.85f },
    { "Diffuse Band 1", 0.4f }, { "Diffuse Band 2", 0.6f }, { "Diffuse Band 4", 0.5f },
    { "Stereo Band 1", 0.75f }, { "Stereo Band 2", 0.9f }, { "Stereo Band 4", 1.0f },
    { "Stereo Type Band 1", 0.5f }, { "Stereo Type Band 2", 1.0f }, { "Stereo Type Band 4", 0.5f },
    { "Auto Gain", 1.0f }, { "Input Gain", 1.0f }, { "Output Gain", 1.0f }
};
} // namespace

// A DAW that activates a bypassed instance hears the dry signal delayed by the
// latency from the first sample on, not a fade out of the processed sound.
TEST (HostBypassStart, HostBypassFromTheFirstBlockIsTheDelayedInput)
{
    juce::String loadError;
    auto plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), rate, blockSize, loadError);
    ASSERT_NE (plugin, nullptr) << loadError;

    for (auto& [name, value] : heavy)
    {
        auto* parameter = lumaris::host::findParameter (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValue (value);
    }

    // The edit controller passes the values on to the idle plug-in from the
    // message thread, so they are in place before activation.
    lumaris::host::pumpMessages (100);
    lumaris::host::activate (*plugin, rate, blockSize);
    plugin->getBypassParameter()->setValue (1.0f);

    const int length = 4 * blockSize;
    juce::AudioBuffer<float> input (2, length);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));

    auto output = input;
    lumaris::host::processInBlocks (*plugin, output, blockSize);

    EXPECT_LE (lumaris::test::delayedDifference (output, input, pluginLatency), 1.0e-6f);
    plugin->releaseResources();
}
