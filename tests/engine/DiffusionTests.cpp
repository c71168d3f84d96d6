#include "EngineFixture.h"
#include "engine/Diffusion.h"

#include <gtest/gtest.h>

using namespace tklumaris::engine;

// The lowpass corner slides from 620 Hz down to 120 Hz as diffusion rises, and
// with no diffusion nothing is added.
TEST (Diffusion, CornerAndAddition)
{
    const auto corner = [] (float diffuse) { return -std::log (1.0f - diffusionCoefficient (diffuse, 192000.0f)) * 192000.0f / twoPi; };
    EXPECT_NEAR (corner (0.0f), 620.0f, 0.01f);
    EXPECT_NEAR (corner (1.0f), 120.0f, 0.01f);

    EXPECT_EQ (diffusionAddition (0.3f, 0.0f, diffusionMakeup (0.0f)), 0.0f);
    // At full diffusion a small lowpassed level comes back about doubled:
    // tanh (4 x) / 2 - x is x for small x, times 0.6.
    EXPECT_NEAR (diffusionAddition (0.001f, 1.0f, diffusionMakeup (1.0f)), 0.0006f, 1.0e-6f);
}

// Diffusion thickens the lows through a lowpassed saturated copy and leaves
// the highs alone.
TEST (Diffusion, AddsToTheLowsOnly)
{
    auto levelChange = [] (double frequency)
    {
        auto rig = EngineRig::preparedWith ({ { "diffuse", 100.0f } });
        const auto input = signals::sine (frequency, 48000.0, 48000, 0.05f, 0.05f);
        auto output = input;
        rig.render (output, 512);
        return signals::rmsDecibels (output.getReadPointer (0), 24000, 48000) - signals::rmsDecibels (input.getReadPointer (0), 24000, 48000);
    };

    EXPECT_GT (levelChange (40.0), 3.0);
    EXPECT_NEAR (levelChange (8000.0), 0.0, 0.3);
}
