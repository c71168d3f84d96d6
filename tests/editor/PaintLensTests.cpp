#include "editor/LensAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lens = tklumaris::lens;

TEST (PaintLens, WrappingThePhaseLeavesEveryTraceUnchanged)
{
    // Just before and just after the wrap the four traces read the same as an
    // unwrapped phase would.
    auto phase = lens::phasePeriod - 2.5f * lens::phaseStep;
    auto unwrapped = (double) phase;

    for (int tick = 0; tick < 5; ++tick)
    {
        phase = lens::advancePhase (phase);
        unwrapped += lens::phaseStep;

        for (int b = 0; b < lens::numTraces; ++b)
            for (float x : { -78.0f, -33.0f, 0.0f, 42.0f, 78.0f })
                ASSERT_NEAR (lens::traceOffset (b, x, 1.0f, phase),
                             lens::traceOffset (b, x, 1.0f, (float) unwrapped), 2.0e-3f)
                    << "trace " << b << " at x " << x << " tick " << tick;
    }

    EXPECT_LT (phase, 1.0f);
}

TEST (PaintLens, AnimationKeepsItsSpeedAfterAWeekOpen)
{
    // A week of 33 ms ticks, and a little more.
    constexpr int ticks = 7 * 24 * 3600 * 1000 / 33 + 100000;
    auto phase = 0.0f;

    for (int tick = 0; tick < ticks; ++tick)
        phase = lens::advancePhase (phase);

    ASSERT_GE (phase, 0.0f);
    ASSERT_LT (phase, lens::phasePeriod);

    // Every step still advances by 0.065, neither doubled nor lost to rounding.
    for (int tick = 0; tick < 100; ++tick)
    {
        const auto next = lens::advancePhase (phase);
        const auto step = next >= phase ? next - phase : next + lens::phasePeriod - phase;
        ASSERT_NEAR (step, lens::phaseStep, 1.0e-4f);
        phase = next;
    }
}

TEST (PaintLens, TracesAreFlatInSilenceAndTaperedAtTheirEnds)
{
    for (int b = 0; b < lens::numTraces; ++b)
        EXPECT_EQ (lens::traceOffset (b, 30.0f, lens::traceLevel (0.0f), 1.7f), 0.0f);

    // Full height from a third of full scale; levels outside 0..1 are held.
    EXPECT_FLOAT_EQ (lens::traceLevel (1.0f / 3.0f), 1.0f);
    EXPECT_FLOAT_EQ (lens::traceLevel (2.0f), 1.0f);
    EXPECT_FLOAT_EQ (lens::traceLevel (-0.5f), 0.0f);

    // At x = 78 the wave keeps 0.1333 of its amplitude (5 for the first trace).
    const auto phaseAtPeak = (juce::MathConstants<float>::halfPi - lens::traceFrequency (0) * 78.0f) / lens::traceSpeed (0);
    EXPECT_NEAR (lens::traceOffset (0, 78.0f, 1.0f, phaseAtPeak), 5.0f * (1.0f - 78.0f / 90.0f), 1.0e-4f);
}
