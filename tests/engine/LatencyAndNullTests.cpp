#include "EngineFixture.h"
#include "engine/LaneKernels.h"

#include <gtest/gtest.h>

namespace
{
using lumaris::test::pluginLatency;

using Oversampler = juce::dsp::Oversampling<float>;

float designedLatency (size_t stages, bool integerLatency)
{
    Oversampler oversampler (2, stages, Oversampler::filterHalfBandFIREquiripple, true, integerLatency);
    oversampler.initProcessing (512);
    return oversampler.getLatencyInSamples();
}
} // namespace

// The whole-sample latency and the per-path make-up rest on what JUCE's own
// filter design reports, not on copied figures.
TEST (EngineLatency, FiguresFollowTheOversamplersDesign)
{
    EXPECT_FLOAT_EQ (designedLatency (2, false), 59.5f);
    EXPECT_FLOAT_EQ (designedLatency (3, false), 64.25f);
    // With JUCE's own compensation the slowest path lands on the same whole
    // latency, so the host sees no change from the mended alignment.
    EXPECT_FLOAT_EQ (designedLatency (3, true), (float) pluginLatency);

    EngineRig rig;
    EXPECT_EQ (rig.processor->laneKernels->paths[0].makeup.size(), 22u); // (65 - 59.5) x 4
    EXPECT_EQ (rig.processor->laneKernels->paths[1].makeup.size(), 6u);  // (65 - 64.25) x 8
    for (auto& band : rig.processor->pipelines)
        for (auto& path : band)
            EXPECT_FLOAT_EQ (path.alignDelay.getDelay(), 0.0f);
}

TEST (EngineLatency, SameAtEveryRateAndBlockSizeAndAfterRepreparing)
{
    EngineRig rig;
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        for (auto block : { 32, 512 })
        {
            rig.prepare (rate, block);
            EXPECT_EQ (rig.latency(), pluginLatency) << rate << " Hz, block " << block;
        }

    rig.prepare (48000.0, 0);
    EXPECT_EQ (rig.processor->maxBlockSize, 1);
    EXPECT_EQ (rig.latency(), pluginLatency);
}

struct NullCase
{
    bool hq;
    int preparedBlock;
    int hostBlock;
};

class EngineNull : public ::testing::TestWithParam<NullCase> {};

// All defaults: the bands add up to the input and every path adds nothing, so
// the plug-in is a pure delay.
TEST_P (EngineNull, DefaultsGiveTheInputDelayedByTheLatency)
{
    const auto c = GetParam();
    EngineRig rig (48000.0, c.preparedBlock);
    rig.set ("hq", c.hq ? 1.0f : 0.0f);
    rig.prepare (48000.0, c.preparedBlock);

    const auto input = signals::noise (12000);
    auto output = input;
    rig.render (output, c.hostBlock);

    EXPECT_LT (signals::delayedDifference (output, input, pluginLatency), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (HqAndBlocks, EngineNull,
                          ::testing::Values (NullCase { false, 512, 512 },
                                             NullCase { true, 512, 512 },
                                             NullCase { false, 64, 37 },   // odd host blocks
                                             NullCase { true, 32, 100 },   // host blocks longer than prepared
                                             NullCase { false, 17, 1000 }));
