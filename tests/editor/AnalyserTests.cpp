/*
 * Tests the spectrum analyser's free functions against a copy of the engine-side feed. ScopeFeed
 * writes samples into a 16384-float ring guarded by an AbstractFifo. Analyser bundles the history,
 * transform buffer, display points, FFT and Hann window, and hands them with the FIFO and ring to
 * refresh on each tick. The tests check that the history keeps the newest samples in order, how
 * display points map to bins, the 72 dB level scale, and how displayed points rise toward and fall
 * from their levels.
 */
#include "editor/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
namespace an = tklumaris::analyser;

/** The engine's side of the analysis FIFO, with the same ring size. */
struct ScopeFeed
{
    // The FIFO's capacity equals the ring length, so the FIFO's positions index the ring directly;
    // an AbstractFifo holds at most one less than its capacity, here 16383.
    static constexpr int ringSize = 16384;
    juce::AbstractFifo fifo { ringSize };
    std::vector<float> ring = std::vector<float> (ringSize, 0.0f);

    void push (const std::vector<float>& samples)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        // Splits the write into two runs when it crosses the ring end; if there is less free space
        // than requested, the sizes shrink and the extra samples are dropped.
        fifo.prepareToWrite ((int) samples.size(), start1, size1, start2, size2);
        std::copy_n (samples.begin(), size1, ring.begin() + start1);
        // The second run takes up the samples right after those the first run copied, at the
        // ring's start.
        std::copy_n (samples.begin() + size1, size2, ring.begin() + start2);
        fifo.finishedWrite (size1 + size2);
    }
};

// Each value equals its position in the pushed stream, so the history check can see both order and
// which samples survived.
std::vector<float> ramp (int from, int count)
{
    std::vector<float> values ((size_t) count);

    for (int i = 0; i < count; ++i)
        values[(size_t) i] = (float) (from + i);

    return values;
}

/** The editor's analyser: its buffers, transform and window, and its FIFO. */
struct Analyser
{
    juce::dsp::FFT fft { an::fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) an::historySize, juce::dsp::WindowingFunction<float>::hann };
    std::array<float, an::historySize> history {};
    std::array<float, an::fftDataSize> fftData {};
    std::array<float, an::numPoints> spectrum {};
    ScopeFeed feed;

    // Returns the number of samples that refresh read from the FIFO on this tick.
    int tick (float sampleRate)
    {
        return an::refresh ({ history.data(), fftData.data(), spectrum.data(), fft, window },
                            feed.fifo, feed.ring.data(), sampleRate);
    }
};
} // namespace

//==============================================================================
struct HistoryCase
{
    const char* name;
    int skipFirst;              // samples written and read before, so that reads wrap round the ring
    std::vector<int> perTick;   // samples pushed before each tick
};

void PrintTo (const HistoryCase& c, std::ostream* os) { *os << c.name; }

class AnalyserHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P (AnalyserHistory, KeepsTheNewestSamplesInOrder)
{
    const auto& c = GetParam();
    Analyser a;

    // Fills and drains a block of -1 samples first, so the FIFO's read position sits near the ring
    // end and later reads wrap.
    if (c.skipFirst > 0)
    {
        a.feed.push (std::vector<float> ((size_t) c.skipFirst, -1.0f));
        a.tick (48000.0f);
    }

    int pushed = 0;

    for (const auto count : c.perTick)
    {
        a.feed.push (ramp (pushed, count));
        // Each tick must consume everything pushed since the last one.
        EXPECT_EQ (a.tick (48000.0f), count);
        pushed += count;
    }

    EXPECT_EQ (a.feed.fifo.getNumReady(), 0);

    // The history ends with the newest sample: after 5000 pushed into a 2048-sample history, index
    // 0 holds 2952 and the last index holds 4999.
    for (int i = 0; i < an::historySize; ++i)
        ASSERT_EQ (a.history[(size_t) i], (float) (pushed - an::historySize + i)) << "history index " << i;
}

// fullFifoAcrossRingEnd pushes 16383 samples, the most the FIFO holds, starting at 15000, so both
// reads and writes wrap.
INSTANTIATE_TEST_SUITE_P (Analyser, AnalyserHistory,
                          ::testing::Values (HistoryCase { "fiveThousandInOneTick", 0, { 5000 } },
                                             HistoryCase { "fiveThousandOverTicks", 0, { 1000, 700, 3300 } },
                                             HistoryCase { "fullFifoAcrossRingEnd", 15000, { 16383 } },
                                             HistoryCase { "exactlyOneHistory", 0, { 2048 } }),
                          [] (const ::testing::TestParamInfo<HistoryCase>& testCase) { return std::string (testCase.param.name); });

//==============================================================================
struct BinCase
{
    float sampleRate;
    int point;
    int bin;
};

void PrintTo (const BinCase& c, std::ostream* os) { *os << "point " << c.point << " at " << c.sampleRate << " Hz"; }

class AnalyserBins : public ::testing::TestWithParam<BinCase> {};

TEST_P (AnalyserBins, MapsDisplayPointsToBins)
{
    const auto& c = GetParam();
    EXPECT_EQ (an::binForPoint (c.point, c.sampleRate), c.bin);
}

// A bin is the point's frequency times historySize over the rate, rounded and held between 1 and
// the top bin: 20 kHz at 44.1 kHz gives 928.8, which becomes 929, and at 40 kHz it gives 1024,
// which is held at 1023.
INSTANTIATE_TEST_SUITE_P (Analyser, AnalyserBins,
                          ::testing::Values (BinCase { 48000.0f, 0, 1 },      // 20 Hz lands on 0.85
                                             BinCase { 48000.0f, 255, 853 },  // 20 kHz
                                             BinCase { 48000.0f, 128, 27 },   // 20 * 1000^(128/255) = 643 Hz -> 27.4
                                             BinCase { 44100.0f, 255, 929 },
                                             BinCase { 44100.0f, 0, 1 },
                                             BinCase { 96000.0f, 255, 427 },
                                             BinCase { 96000.0f, 0, 1 },      // 0.43 rounds to 0, held at 1
                                             BinCase { 40000.0f, 255, 1023 }, // above half the rate: the top bin
                                             BinCase { 22050.0f, 250, 1023 }));

TEST (AnalyserLevels, MapsMagnitudesOntoTheSeventyTwoDecibelScale)
{
    // The level is (72 + 20·log10 m) / 72, limited to 0 through 1; magnitude 0.5 is -6.02 dB,
    // which gives 0.916.
    const struct { float magnitude; float level; } cases[] {
        { 1.0f, 1.0f },
        { 2.0f, 1.0f },                                   // above 0 dB is held at the top
        { 0.5f, (72.0f - 6.0206f) / 72.0f },
        { std::pow (10.0f, -36.0f / 20.0f), 0.5f },
        { std::pow (10.0f, -72.0f / 20.0f), 0.0f },
        { 1.0e-6f, 0.0f },                                // below the floor
        { 0.0f, 0.0f },
        { -1.0f, 0.0f },
    };

    // A tolerance of 1e-4 absorbs float rounding in the logarithm.
    for (const auto& c : cases)
        EXPECT_NEAR (an::displayLevel (c.magnitude), c.level, 1.0e-4f) << "magnitude " << c.magnitude;
}

//==============================================================================
class AnalyserSpectrum : public ::testing::Test
{
protected:
    static constexpr float sampleRate = 48000.0f;

    /** A full-scale sine exactly on the bin that display point 200 reads. */
    static std::vector<float> binCentredSine (int bin, int count)
    {
        std::vector<float> samples ((size_t) count);
        // Gives exactly `bin` whole cycles per historySize samples, so the tone sits on a bin
        // centre.
        const auto step = juce::MathConstants<double>::twoPi * bin / an::historySize;

        for (int i = 0; i < count; ++i)
            samples[(size_t) i] = (float) std::sin (step * i);

        return samples;
    }

    Analyser a;
    const int point = 200;
    // Members are built in declaration order, so point is set before bin is computed from it.
    const int bin = an::binForPoint (point, sampleRate);
};

TEST_F (AnalyserSpectrum, SineRisesByTheRiseFactorAndSettlesNearItsLevel)
{
    // Magnitude 0.5 after the transform's scaling: -6.02 dB.
    const auto level = an::displayLevel (0.5f);
    auto expected = 0.0f;

    for (int tick = 1; tick <= 30; ++tick)
    {
        a.feed.push (binCentredSine (bin, an::historySize));
        a.tick (sampleRate);
        // Each tick moves the shown level 42% of the remaining way toward the measured level.
        expected += (level - expected) * 0.42f;

        ASSERT_NEAR (a.spectrum[(size_t) point], expected, 2.0e-3f) << "tick " << tick;
    }

    // After 30 ticks the remaining gap is 0.58^30 of the start, so the point sits at
    // displayLevel(0.5) ≈ 0.916.
    EXPECT_NEAR (a.spectrum[(size_t) point], 0.916f, 2.0e-3f);

    // Points reading bins well away from the sine stay near the floor.
    for (int other = 0; other < an::numPoints; ++other)
    {
        // Bins within two of the tone are skipped because the Hann window spreads the tone into
        // its neighbours.
        if (std::abs (an::binForPoint (other, sampleRate) - bin) >= 3)
        {
            ASSERT_LT (a.spectrum[(size_t) other], 0.3f) << "point " << other;
        }
    }
}

TEST_F (AnalyserSpectrum, SilenceFallsFasterThanWhenNothingArrives)
{
    a.spectrum.fill (1.0f);

    a.feed.push (std::vector<float> (100, 0.0f));
    EXPECT_EQ (a.tick (sampleRate), 100);

    // A tick that reads samples, even silent ones, scales every point by 0.93.
    for (const auto value : a.spectrum)
        ASSERT_FLOAT_EQ (value, 0.93f);

    EXPECT_EQ (a.tick (sampleRate), 0);

    // A tick that reads nothing scales by 0.94 instead, so the fall is slower: 0.93 × 0.94 =
    // 0.8742.
    for (const auto value : a.spectrum)
        ASSERT_FLOAT_EQ (value, 0.93f * 0.94f);
}

TEST_F (AnalyserSpectrum, WhenNothingArrivesTheHistoryIsKeptAndTheDisplaySinksWithinTwoAndAHalfSeconds)
{
    a.feed.push (binCentredSine (bin, an::historySize));
    a.tick (sampleRate);
    const auto history = a.history;
    a.spectrum.fill (1.0f);

    for (int tick = 0; tick < 75; ++tick)
        a.tick (sampleRate);

    // Ticks with no new samples leave the history untouched.
    EXPECT_EQ (a.history, history);
    // 0.94^75 ≈ 0.0096, under the 0.01 limit.
    EXPECT_LT (a.spectrum[0], 0.01f);
}

TEST (AnalyserEasing, AtItsLevelAPointFallsAndThenRisesBack)
{
    // A point already at its target still falls by the factor 0.93, then rises 42% of the gap
    // back: 0.5 falls to 0.465, then rises to about 0.4797.
    EXPECT_FLOAT_EQ (an::easeTowards (0.5f, 0.5f), 0.5f * 0.93f);
    EXPECT_FLOAT_EQ (an::easeTowards (0.5f * 0.93f, 0.5f), 0.5f * 0.93f + (0.5f - 0.5f * 0.93f) * 0.42f);
}
