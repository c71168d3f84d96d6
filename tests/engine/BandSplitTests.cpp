/*
 * Tests the four-way crossover by running the processor's split stage on its own, apart from the
 * rest of the chain. The split helper copies each chunk into splitBuffer, calls splitBands and
 * gathers bandBuffers into four full-length stereo buffers. A callback before each chunk lets a
 * test change parameters partway through. The tests check that the bands sum back to the input
 * during glides, that each crossover is 3 dB down at its frequency, the stage count from slope and
 * style, the frequency limits and the order glide.
 */
#include "EngineFixture.h"
#include "engine/BandSplit.h"

#include <gtest/gtest.h>

using namespace tklumaris::engine;

namespace
{
/** Runs the split alone over a stereo signal, chunk by chunk, and keeps every band. */
std::array<juce::AudioBuffer<float>, 4> split (TKLumarisAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                               int chunk, const std::function<void (int)>& beforeChunk = {})
{
    // Each band holds the whole input length; every sample is written by some chunk's copyFrom, so
    // the uncleared contents never reach the result.
    std::array<juce::AudioBuffer<float>, 4> bands;
    for (auto& band : bands)
        band.setSize (2, input.getNumSamples());

    for (int start = 0; start < input.getNumSamples(); start += chunk)
    {
        // Runs before the chunk is copied in, so a setting made here is already in place when
        // splitBands processes that chunk.
        if (beforeChunk)
            beforeChunk (start);

        // The last chunk may be short: 1000 samples in chunks of 256 end with a chunk of 232.
        const auto n = std::min (chunk, input.getNumSamples() - start);
        for (int ch = 0; ch < 2; ++ch)
            processor.splitBuffer.copyFrom (ch, 0, input, ch, start, n);

        // splitBuffer and bandBuffers belong to the processor and are reused for every chunk,
        // while filter and glide state carries over from one call to the next.
        processor.splitBands (n);

        for (size_t b = 0; b < 4; ++b)
            for (int ch = 0; ch < 2; ++ch)
                bands[b].copyFrom (ch, start, processor.bandBuffers[b], ch, 0, n);
    }
    return bands;
}
} // namespace

// The bands must add back to the input whatever the settings, also while
// frequencies and slopes glide and the order is fractional.
TEST (BandSplit, BandsSumToTheInputDuringGlides)
{
    EngineRig rig (44100.0, 256);
    const auto input = signals::noise (44100);

    // At sample 2560 four settings change at once, so frequencies, slope and style all glide while
    // the sum is being checked.
    const auto bands = split (*rig.processor, input, 256, [&] (int start)
    {
        if (start == 256 * 10)
        {
            rig.set ("slope2", 7.0f);
            rig.set ("xover1", 900.0f);
            rig.set ("xover3", 15.0f);  // below the others: pushed up above crossover 2
            rig.set ("splitStyle", 2.0f);
        }
    });

    // The worst error over both channels and every sample, glides included; 1.0e-6 allows only
    // float rounding.
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            float sum = 0.0f;
            for (auto& band : bands)
                sum += band.getSample (ch, i);
            worst = std::max (worst, std::abs (sum - input.getSample (ch, i)));
        }

    EXPECT_LT (worst, 1.0e-6f);
}

struct CornerCase
{
    int crossover;   // 1..3
    float slope;     // choice index
    float splitStyle;
};

class BandSplitCorner : public ::testing::TestWithParam<CornerCase> {};

// Each crossover's low band is 3 dB down at its frequency, whatever its order.
TEST_P (BandSplitCorner, LowBandIsThreeDecibelsDownAtTheCrossover)
{
    const auto c = GetParam();
    const float frequencies[] { 200.0f, 2000.0f, 12000.0f };
    const auto frequency = frequencies[c.crossover - 1];

    EngineRig rig;
    for (int k = 1; k <= 3; ++k)
    {
        rig.set ("xover" + juce::String (k), frequencies[k - 1]);
        // All three crossovers get the same slope, so the one under test has the order named in
        // its case.
        rig.set ("slope" + juce::String (k), c.slope);
    }
    rig.set ("splitStyle", c.splitStyle);
    // The settings are made before preparation, so the filters start at them instead of gliding
    // toward them.
    rig.prepare (48000.0, 512);

    // Feed the crossover its own input: what the crossovers below hand on.
    const auto input = signals::sine (frequency, 48000.0, 24000, 0.5f, 0.5f);
    const auto bands = split (*rig.processor, input, 512);

    juce::AudioBuffer<float> received (2, input.getNumSamples());
    received.makeCopyOf (input);
    // Crossover k receives the input minus the bands below it; for crossover 3 that is input minus
    // band 1 minus band 2.
    for (int b = 0; b < c.crossover - 1; ++b)
        for (int ch = 0; ch < 2; ++ch)
            received.addFrom (ch, 0, bands[(size_t) b], ch, 0, input.getNumSamples(), -1.0f);

    // Only the second half is measured, samples 12000 to 24000, so the filters' start-up does not
    // count.
    const auto low = signals::rmsDecibels (bands[(size_t) c.crossover - 1].getReadPointer (0), 12000, 24000);
    const auto in = signals::rmsDecibels (received.getReadPointer (0), 12000, 24000);
    // -3.0103 dB is half the power.
    EXPECT_NEAR (low - in, -3.0103, 0.05);
}

INSTANTIATE_TEST_SUITE_P (OrdersAndCrossovers, BandSplitCorner,
                          ::testing::Values (CornerCase { 1, 0.0f, 0.0f },    // one stage
                                             CornerCase { 2, 3.0f, 0.0f },    // the default four
                                             CornerCase { 3, 5.0f, 2.0f },    // ten
                                             CornerCase { 1, 11.0f, 3.0f })); // all twenty

TEST (BandSplit, OrderCountsOneStagePerSixDecibelsPlusTheStyle)
{
    // Slope index 0 gives one stage and index 3 gives four; style 1 adds two more.
    EXPECT_EQ (crossoverStageCount (0.0f, 0.0f), 1);
    EXPECT_EQ (crossoverStageCount (3.0f, 0.0f), 4);
    EXPECT_EQ (crossoverStageCount (3.0f, 1.0f), 6);
    EXPECT_EQ (crossoverStageCount (11.0f, 3.0f), 20);
    // 11.9 is cut to index 11, and style 7 still gives the same 20 stages as style 3.
    EXPECT_EQ (crossoverStageCount (11.9f, 7.0f), 20); // truncated and clamped
}

TEST (BandSplit, FrequencyLimits)
{
    struct Case
    {
        float x1, x2, x3, rate;
        float f1, f2, f3;
    };

    // Below 20 Hz is raised to 20; each crossover sits at least 1% above the one below, so 1000
    // gives 1010 and then 1020.1. The top is capped at 0.45 x rate, 19845 at 44.1 kHz. At 96 kHz
    // that cap is 43200, so 20000 stays and only the 1% spacing moves the lower two.
    const Case cases[] {
        { 76.0f, 1483.0f, 10412.0f, 48000.0f, 76.0f, 1483.0f, 10412.0f },
        { 5.0f, 1483.0f, 10412.0f, 48000.0f, 20.0f, 1483.0f, 10412.0f },             // below 20 Hz
        { 1000.0f, 500.0f, 700.0f, 48000.0f, 1000.0f, 1010.0f, 1020.1f },            // crossed over
        { 20000.0f, 20000.0f, 20000.0f, 44100.0f, 19845.0f / 1.0201f, 19845.0f / 1.01f, 19845.0f }, // 0.45 x rate
        { 20000.0f, 20000.0f, 20000.0f, 96000.0f, 20000.0f / 1.0201f, 20000.0f / 1.01f, 20000.0f },
    };

    for (auto& c : cases)
    {
        const auto limited = limitCrossoverFrequencies (c.x1, c.x2, c.x3, c.rate);
        EXPECT_FLOAT_EQ (limited.frequency[0], c.f1);
        EXPECT_FLOAT_EQ (limited.frequency[1], c.f2);
        EXPECT_FLOAT_EQ (limited.frequency[2], c.f3);
    }
}

TEST (BandSplit, OrderGlidesOverFifteenMilliseconds)
{
    EngineRig rig (48000.0, 64);
    rig.set ("slope1", 5.0f);  // from four stages to six

    const auto input = signals::noise (1024);
    std::vector<float> orders;
    split (*rig.processor, input, 64, [&] (int) { orders.push_back (rig.processor->crossoverOrder[0].getCurrentValue()); });

    // The glide is linear over 15 ms, 720 samples at 48 kHz: after one 64-sample chunk the order
    // is 4 + 2 x 64 / 720, about 4.178.
    EXPECT_NEAR (orders[1], 4.0f + 2.0f * 64.0f / 720.0f, 1.0e-4f);
    // The last chunk starts at sample 960, past 720, so the glide has already ended there.
    EXPECT_FLOAT_EQ (orders.back(), 6.0f);
    EXPECT_FLOAT_EQ (rig.processor->crossoverOrder[0].getCurrentValue(), 6.0f);
}
