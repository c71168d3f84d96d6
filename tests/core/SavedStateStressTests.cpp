#include "SavedStateFixtures.h"

#include <gtest/gtest.h>


namespace
{
using namespace lumaris::state;

/** Compare switches, copies, saves and restores on this thread while another
    automates listened parameters as a host does on its audio thread: the
    loading flag must keep derived writes out of every bulk change, and nothing
    may race (this suite also runs under ThreadSanitizer). */
TEST (SavedStateStress, CompareAndRestoreWhileAnotherThreadAutomates)
{
    TKLumarisAudioProcessor source;
    setPlain (source, "drive1", 33.0f);
    setPlain (source, "mix", 50.0f);
    const auto saved = save (source);

    TKLumarisAudioProcessor p;
    lumaris::test::BackgroundAutomation automation (p);

    for (int round = 0; round < 80; ++round)
    {
        switch (round % 4)
        {
            case 0: p.selectCompare (true); break;
            case 1: p.copyAToB(); break;
            case 2: restore (p, saved); break;
            default: p.selectCompare (false); break;
        }

        save (p);
    }

    automation.stop();

    EXPECT_FALSE (p.loadingPreset.load());
    EXPECT_FALSE (p.applyingChange.load());
    expectPlayable (p);

    // Once the other thread is quiet a restore is exact again, and what it
    // parked before belongs to the old sound: the next drain changes nothing.
    restore (p, saved);
    p.synchroniseControls();
    EXPECT_FLOAT_EQ (plain (p, "drive1"), 33.0f);
    EXPECT_FLOAT_EQ (plain (p, "mix"), 50.0f);
    EXPECT_FLOAT_EQ (plain (p, "drive"), 33.0f / 4.0f);
    expectSaveReadable (p);
}
} // namespace
