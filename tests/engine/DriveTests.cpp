#include "EngineFixture.h"
#include "engine/Drive.h"

#include <gtest/gtest.h>

using namespace tklumaris::engine;

TEST (DriveCurves, CoefficientsAndCurves)
{
    const auto full = makeDriveShape (100.0f);
    EXPECT_NEAR (full.gain, 7.9433f, 1.0e-3f);       // +18 dB
    EXPECT_NEAR (full.makeup, 0.35481f, 1.0e-4f);

    const auto soft = [] (float x, const DriveShape& s) { return softCurve (x, s.gain, s.makeup, s.amount); };
    const auto warm = [] (float x, const DriveShape& s) { return warmCurve (x, s.gain, s.makeup, s.amount, s.bias, s.biasTanh); };
    const auto hard = [] (float x, const DriveShape& s) { return hardCurve (x, s.gain, s.makeup, s.amount); };

    EXPECT_NEAR (warm (0.0f, full), 0.0f, 1.0e-7f); // the bias leaves no offset
    EXPECT_NEAR (hard (10.0f, full), full.makeup, 1.0e-6f); // clipped at v = 1: 1.5 x 2/3
    EXPECT_NEAR (soft (0.5f, full), std::tanh (full.gain * 0.5f) * full.makeup, 1.0e-6f);
    EXPECT_GT (std::abs (warm (0.5f, full) + warm (-0.5f, full)), 0.05f); // the bias makes it asymmetric

    // The lane loops let one tanh serve the soft and the warm curve: without
    // bias and offset the warm curve is the soft one to the bit.
    for (auto x : { -0.9f, -0.1f, 0.05f, 0.7f })
        EXPECT_EQ (warmCurve (x, full.gain, full.makeup, full.amount, 0.0f, 0.0f), soft (x, full));

    const auto none = makeDriveShape (-5.0f);
    for (auto x : { -0.7f, 0.1f, 0.9f })
    {
        EXPECT_EQ (soft (x, none), x);
        EXPECT_EQ (warm (x, none), x);
        EXPECT_EQ (hard (x, none), x);
    }
}

struct HarmonicCase
{
    float drive, driveType;
    double minSecond, maxSecond, minThird, maxThird; // dB relative to the fundamental
};

class DriveHarmonics : public ::testing::TestWithParam<HarmonicCase> {};

// Symmetric curves (soft, hard) add odd harmonics only; the biased warm curve
// adds even ones too.
TEST_P (DriveHarmonics, HarmonicsFollowTheCurve)
{
    const auto c = GetParam();
    auto rig = EngineRig::preparedWith ({ { "drive", c.drive }, { "driveType", c.driveType } });

    auto buffer = signals::sine (1000.0, 48000.0, 24000, 0.5f, 0.5f);
    rig.render (buffer, 512);

    const auto* out = buffer.getReadPointer (0);
    const auto fundamental = signals::toneDecibels (out, 4800, 24000, 1000.0, 48000.0);
    const auto second = signals::toneDecibels (out, 4800, 24000, 2000.0, 48000.0) - fundamental;
    const auto third = signals::toneDecibels (out, 4800, 24000, 3000.0, 48000.0) - fundamental;

    EXPECT_GT (second, c.minSecond);
    EXPECT_LT (second, c.maxSecond);
    EXPECT_GT (third, c.minThird);
    EXPECT_LT (third, c.maxThird);
}

INSTANTIATE_TEST_SUITE_P (Curves, DriveHarmonics, ::testing::Values (
    HarmonicCase { 0.0f, 0.0f, -400.0, -100.0, -400.0, -100.0 },  // clean
    HarmonicCase { 100.0f, 0.0f, -400.0, -90.0, -30.0, 0.0 },     // soft
    HarmonicCase { 100.0f, 1.0f, -40.0, 0.0, -30.0, 0.0 },        // warm
    HarmonicCase { 100.0f, 2.0f, -400.0, -90.0, -30.0, 0.0 },     // hard
    HarmonicCase { 30.0f, 0.0f, -400.0, -90.0, -60.0, -20.0 }));  // gentle soft drive
