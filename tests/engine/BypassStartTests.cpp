#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
using lumaris::test::pluginLatency;

/** The heavy settings with both gains at +12 dB: a processed sound so far
    from the dry one that any of it in a bypassed output shows. */
const auto heavy = []
{
    auto settings = heavySettings();
    settings.insert (settings.end(), { { "input", 12.0f }, { "output", 12.0f } });
    return settings;
}();

void expectDelayedInput (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in)
{
    EXPECT_LE (signals::delayedDifference (out, in, pluginLatency), 1.0e-6f);
}
} // namespace

class BypassStart : public ::testing::TestWithParam<std::tuple<double, int, bool>> {};

// Bypassed by the host from the first block on, the output is the dry signal
// delayed by the latency from the very first sample: no fade out of the
// processed sound.
TEST_P (BypassStart, HostBypassFromTheFirstBlockIsTheDelayedInput)
{
    const auto [rate, hostBlock, heavySettings] = GetParam();
    auto rig = EngineRig::preparedWith (heavySettings ? heavy : std::vector<Setting> {}, rate);

    const auto input = signals::tone (rate);
    auto output = input;
    rig.render (output, hostBlock, true);
    expectDelayedInput (output, input);
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksAndSettings, BypassStart,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1, 32, 512),
                                              ::testing::Bool()));

// A host delivers parameter changes in empty blocks; only the first block
// with audio decides where the crossfade starts, whatever the empty one said.
TEST (BypassStart, AnEmptyBlockIsNotTheFirstBlock)
{
    for (auto emptyBypassed : { false, true })
    {
        auto rig = EngineRig::preparedWith (heavy);
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        if (emptyBypassed)
            rig.processor->processBlockBypassed (empty, midi);
        else
            rig.processor->processBlock (empty, midi);

        const auto input = signals::tone (48000.0);
        auto output = input;
        rig.render (output, 32, true);
        SCOPED_TRACE (emptyBypassed ? "empty block bypassed" : "empty block not bypassed");
        expectDelayedInput (output, input);
    }
}

// Every preparation starts afresh, not only the first one.
TEST (BypassStart, HoldsAfterPreparingAgain)
{
    auto rig = EngineRig::preparedWith (heavy);
    auto played = signals::sine (220.0, 48000.0, 24000);
    rig.render (played, 512);

    rig.prepare (44100.0, 256);
    const auto input = signals::tone (44100.0);
    auto output = input;
    rig.render (output, 256, true);
    expectDelayedInput (output, input);
}

// The plug-in's own switch turned on between preparation and the first block,
// as a project restored after the host has activated the plug-in does it.
TEST (BypassStart, OwnSwitchSetBeforeTheFirstBlockIsTheDelayedInput)
{
    auto rig = EngineRig::preparedWith (heavy);
    rig.set ("bypass", 1.0f);

    const auto input = signals::tone (48000.0);
    auto output = input;
    rig.render (output, 32);
    expectDelayedInput (output, input);
}
