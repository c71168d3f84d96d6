#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using lumaris::test::pluginLatency;

constexpr double infinity = std::numeric_limits<double>::infinity();

struct RateCase
{
    const char* name;
    double hostRate;
    double rateUsed;
};

void PrintTo (const RateCase& c, std::ostream* os) { *os << c.name; }

std::string caseName (const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; }

juce::AudioBuffer<float> played (EngineRig& rig, const juce::AudioBuffer<float>& input, int hostBlock = 512)
{
    auto output = input;
    rig.render (output, hostBlock);
    return output;
}
} // namespace

class UnusableSampleRateSanitized : public ::testing::TestWithParam<RateCase> {};

// A host's rate that no audio can run at never reaches the engine: a fresh
// instance works at 48 kHz, the rate it reports before any preparation, and
// sounds exactly as if the host had prepared it there.  (An exception out of
// preparation fails the test.)
TEST_P (UnusableSampleRateSanitized, PreparationWorksAtAUsableRate)
{
    const auto& c = GetParam();

    EngineRig plain (c.hostRate);
    EXPECT_EQ (plain.processor->sampleRate.load(), c.rateUsed);
    EXPECT_EQ (plain.latency(), pluginLatency);

    // At the defaults the processed sound is the input, delayed.
    const auto input = signals::tone (c.rateUsed);
    const auto output = played (plain, input);
    EXPECT_TRUE (signals::allFinite (output));
    EXPECT_LE (signals::delayedDifference (output, input, pluginLatency), 1.0e-4f);

    // Heavy settings, which the rate shapes everywhere, sound as they do when
    // the host prepares at the rate used.
    auto heavy = EngineRig::preparedWith (heavySettings(), c.hostRate);
    auto reference = EngineRig::preparedWith (heavySettings(), c.rateUsed);
    EXPECT_EQ (signals::largestDifference (played (heavy, input), played (reference, input)), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (HostRates, UnusableSampleRateSanitized, ::testing::Values (
    RateCase { "usable44100", 44100.0, 44100.0 },
    RateCase { "lowestUsable", 1000.0, 1000.0 },
    RateCase { "highestUsable", 3072000.0, 3072000.0 },
    RateCase { "zero", 0.0, 48000.0 },
    RateCase { "negativeZero", -0.0, 48000.0 },
    RateCase { "negative", -48000.0, 48000.0 },
    RateCase { "notANumber", std::numeric_limits<double>::quiet_NaN(), 48000.0 },
    RateCase { "infinity", infinity, 48000.0 },
    RateCase { "negativeInfinity", -infinity, 48000.0 },
    RateCase { "huge", 1.0e300, 48000.0 },
    RateCase { "justAboveTheHighest", std::nextafter (3072000.0, infinity), 48000.0 },
    RateCase { "justBelowTheLowest", std::nextafter (1000.0, 0.0), 48000.0 },
    RateCase { "zeroAsAFloat", 1.0e-300, 48000.0 }),
    caseName);

// An unusable rate after a usable one keeps the usable one: the instance goes
// on at 44.1 kHz, exactly as a fresh preparation there.
TEST (UnusableSampleRateSanitized, KeepsTheLastUsableRate)
{
    auto rig = EngineRig::preparedWith (heavySettings(), 44100.0);
    rig.prepare (0.0, 512);
    EXPECT_EQ (rig.processor->sampleRate.load(), 44100.0);
    EXPECT_EQ (rig.latency(), pluginLatency);

    auto reference = EngineRig::preparedWith (heavySettings(), 44100.0);
    const auto input = signals::tone (44100.0);
    EXPECT_EQ (signals::largestDifference (played (rig, input), played (reference, input)), 0.0f);
}

// Processing goes in chunks of at most the prepared block size, so a block
// size beyond what can be allocated is prepared as the largest one, and the
// host's longer blocks sound as they do at a small prepared size.
TEST (UnusableBlockSizeSanitized, PreparesTheLargestBlockAndPlaysLongerOnes)
{
    const struct { int hostBlockSize, prepared; } cases[] {
        { std::numeric_limits<int>::max(), 65536 }, { 65537, 65536 }, { 65536, 65536 },
        { 0, 1 }, { -1, 1 }, { std::numeric_limits<int>::min(), 1 }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostBlockSize);
        EngineRig rig;
        EXPECT_NO_THROW (rig.prepare (48000.0, c.hostBlockSize));
        EXPECT_EQ (rig.processor->maxBlockSize, c.prepared);
        EXPECT_EQ (rig.latency(), pluginLatency);
    }

    auto large = EngineRig::preparedWith (heavySettings());
    large.prepare (48000.0, std::numeric_limits<int>::max());
    auto small = EngineRig::preparedWith (heavySettings());
    const auto input = signals::sine (220.0, 48000.0, 70000);
    // Chunks of other lengths round a few sums differently, nothing more.
    EXPECT_LE (signals::largestDifference (played (large, input, 70000), played (small, input, 70000)), 1.0e-6f);
}
