#include "EngineFixture.h"
#include "engine/Punch.h"

#include <gtest/gtest.h>

using lumaris::test::pluginLatency;
using namespace tklumaris::engine;

// The gain moves only on a transient, by up to 1.35 either way, and never
// below 0.35 however deep the setting.
TEST (Punch, GainFollowsTheTransientAndStaysBounded)
{
    struct Case { float fast, slow, punch, gain; };
    for (const auto& c : { Case { 0.3f, 0.3f, 1.0f, 1.0f },     // settled: no change
                           Case { 0.1f, 0.3f, 1.0f, 1.0f },     // falling: no change
                           Case { 0.9f, 0.3f, 1.0f, 2.35f },    // a doubling or more is a full transient
                           Case { 0.45f, 0.3f, 1.0f, 1.675f },  // half of one
                           Case { 0.9f, 0.3f, -1.0f, 0.35f },   // lowered, and held at the floor
                           Case { 0.9f, 0.3f, 0.0f, 1.0f } })
        EXPECT_NEAR (punchGain (c.fast, c.slow, c.punch), c.gain, 1.0e-3f) << c.fast << " " << c.slow << " " << c.punch;

    EXPECT_FLOAT_EQ (followEnvelope (0.0f, 1.0f, 0.9f, 0.99f), 0.1f);  // rising: attack
    EXPECT_FLOAT_EQ (followEnvelope (1.0f, 0.0f, 0.9f, 0.99f), 0.99f); // falling: release
}

// Punch works on transients: the start of a burst is raised (or lowered) and
// the settled tone is left at its level.
TEST (Punch, ShapesTheAttackAndLeavesTheSustain)
{
    auto attackChange = [] (float punch)
    {
        auto rig = EngineRig::preparedWith ({ { "punch", punch } });
        auto burst = signals::sine (200.0, 48000.0, 48000, 0.3f, 0.3f);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::clear (burst.getWritePointer (ch), 4800);
        const auto input = burst;
        rig.render (burst, 512);

        const auto* in = input.getReadPointer (0);
        const auto* out = burst.getReadPointer (0);
        const auto attack = signals::rmsDecibels (out, 4800 + pluginLatency, 4800 + pluginLatency + 480)
                          - signals::rmsDecibels (in, 4800, 4800 + 480);
        const auto sustain = signals::rmsDecibels (out, 40000 + pluginLatency, 48000) - signals::rmsDecibels (in, 40000, 48000 - pluginLatency);
        return std::pair { attack, sustain };
    };

    // A settled tone still has some ripple in its envelope, so the sustain
    // moves a little; the attack moves several times as much.
    const auto neutral = attackChange (0.0f), up = attackChange (100.0f), down = attackChange (-100.0f);
    EXPECT_NEAR (neutral.first, 0.0, 0.05);
    EXPECT_NEAR (neutral.second, 0.0, 0.05);
    EXPECT_GT (up.first, 3.0);
    EXPECT_LT (down.first, -3.0);
    EXPECT_GT (up.first, 3.0 * up.second);
    EXPECT_LT (down.first, 3.0 * down.second);
}
