#include "SavedStateFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A macro move writes the four bands one at a time, on the audio thread when
// the host automates the macro or when the block drains a parked macro value.
// A program load, compare switch or state restore that the message thread
// starts halfway through such a move must win: when both are done, the loaded
// values stand, and none of the move's remaining band writes is left on top of
// them.  The two threads are interleaved at fixed points, not by timing.
namespace
{
using namespace lumaris::state;

/** Pauses the first macro move after its first band write until the test lets
    it go on, and notes when a bulk write starts waiting for a move. */
class InterleavingProcessor : public TKLumarisAudioProcessor
{
public:
    void interleave (InterleavePoint point) override
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (point == InterleavePoint::macroMoveBandWritten && pauseNextMove)
        {
            pauseNextMove = false;
            movePaused = true;
            changed.notify_all();
            changed.wait (lock, [this] { return moveMayGoOn; });
        }
        else if (point == InterleavePoint::bulkWriteWaiting)
        {
            loaderWaiting = true;
            changed.notify_all();
        }
    }

    /** Waits, for at most ten seconds, until the condition holds. */
    bool waitUntil (const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (10), condition);
    }

    void letTheMoveGoOn()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        moveMayGoOn = true;
        changed.notify_all();
    }

    void noteLoaded()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        loaderDone = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool pauseNextMove = false, movePaused = false, moveMayGoOn = false;
    bool loaderWaiting = false, loaderDone = false;
};

struct Loader
{
    const char* name;
    std::function<void (TKLumarisAudioProcessor&, const juce::MemoryBlock& defaults)> load;
};

/** How the audio thread comes to move the macro "drive" to 80. */
struct Move
{
    const char* name;
    std::function<void (TKLumarisAudioProcessor&)> start;
};

void PrintTo (const Move& move, std::ostream* out) { *out << move.name; }
void PrintTo (const Loader& loader, std::ostream* out) { *out << loader.name; }

const Move automated { "Automated", [] (TKLumarisAudioProcessor& p) { setPlain (p, "drive", 80.0f); } };

// The value met a busy flag and was parked; the next block drains it.  The
// move then runs outside any parameter's notification.
const Move drained { "Drained", [] (TKLumarisAudioProcessor& p) { p.synchroniseControls(); } };

const Loader programLoad { "ProgramLoad", [] (TKLumarisAudioProcessor& p, const juce::MemoryBlock&) { p.loadFactoryPreset (0); } };
const Loader stateRestore { "StateRestore", [] (TKLumarisAudioProcessor& p, const juce::MemoryBlock& defaults) { restore (p, defaults); } };
const Loader compareSwitch { "CompareSwitch", [] (TKLumarisAudioProcessor& p, const juce::MemoryBlock&) { p.selectCompare (true); } };

class LoadDuringMacroMove : public ::testing::TestWithParam<std::tuple<Move, Loader>> {};
} // namespace

TEST_P (LoadDuringMacroMove, TheLoadedValuesStand)
{
    const auto& [move, bulkWrite] = GetParam();
    InterleavingProcessor p;
    p.loadFactoryPreset (0); // both compare slots hold the defaults now
    const auto defaults = save (p);

    const float bands[] { 10.0f, 20.0f, 30.0f, 40.0f };
    for (int b = 0; b < 4; ++b)
        setPlain (p, "drive" + juce::String (b + 1), bands[b]);

    if (move.name == drained.name)
    {
        p.applyingChange = true;
        setPlain (p, "drive", 80.0f);
        p.applyingChange = false;
        ASSERT_EQ (p.pendingMask.load(), 1u);
    }

    p.pauseNextMove = true;
    std::thread mover ([&p, &move = move] { move.start (p); });
    ASSERT_TRUE (p.waitUntil ([&p] { return p.movePaused; }));

    // The loader either finishes at once or waits for the move; either way the
    // move goes on only after that is settled.
    std::thread loader ([&p, &defaults, &bulkWrite = bulkWrite]
                        {
                            bulkWrite.load (p, defaults);
                            p.noteLoaded();
                        });
    const auto settled = p.waitUntil ([&p] { return p.loaderDone || p.loaderWaiting; });
    p.letTheMoveGoOn();
    mover.join();
    loader.join();
    ASSERT_TRUE (settled);

    for (auto* parameter : p.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        EXPECT_EQ (plain (p, ranged.paramID), ranged.convertFrom0to1 (ranged.getDefaultValue())) << ranged.paramID;
    }

    EXPECT_EQ (p.lastMacroValues[0].load(), 0.0f);
    EXPECT_EQ (p.pendingMask.load(), 0u);
    EXPECT_FALSE (p.applyingChange.load());
    EXPECT_FALSE (p.loadingPreset.load());

    // And the macros work again afterwards.
    setPlain (p, "drive", 50.0f);
    EXPECT_NEAR (plain (p, "drive3"), 50.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (EveryBulkWrite, LoadDuringMacroMove,
                          ::testing::Combine (::testing::Values (automated, drained),
                                              ::testing::Values (programLoad, stateRestore, compareSwitch)),
                          [] (const auto& testInfo)
                          {
                              return std::string (std::get<0> (testInfo.param).name) + std::get<1> (testInfo.param).name;
                          });
