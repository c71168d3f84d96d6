#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

// Every allocation and release of this test executable passes through here;
// while `counting` is set they are counted, so a test can show that a stretch
// of audio-thread work never touches the heap.
namespace
{
std::atomic<bool> counting { false };
std::atomic<int> heapCalls { 0 };

void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        heapCalls.fetch_add (1, std::memory_order_relaxed);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting.load (std::memory_order_relaxed))
        heapCalls.fetch_add (1, std::memory_order_relaxed);

    const auto align = static_cast<std::size_t> (alignment);
    if (auto* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr && counting.load (std::memory_order_relaxed))
        heapCalls.fetch_add (1, std::memory_order_relaxed);

    std::free (p);
}

/** Counts the heap calls made while it lives. */
struct HeapWatch
{
    HeapWatch() { heapCalls = 0; counting = true; }
    ~HeapWatch() { counting = false; }
    int calls() const { return heapCalls.load(); }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

TEST (EngineRealtime, TheHookSeesAllocations)
{
    HeapWatch watch;
    auto* p = new std::vector<float> (100);
    delete p;
    EXPECT_GE (watch.calls(), 4);
}

// Host automation arrives between blocks on the audio thread; changes that met
// a busy thread are parked and applied by the processor inside the block.  No
// block may allocate or free, whichever of these it meets.
TEST (EngineRealtime, ProcessingNeverTouchesTheHeap)
{
    for (auto hostBlock : { 1000, 333 })
    {
        EngineRig rig (48000.0, 512);
        auto& processor = *rig.processor;
        juce::MidiBuffer midi;
        auto buffer = signals::noise (hostBlock);

        int calls = 0;
        for (int block = 0; block < 60; ++block)
        {
            const auto step = (float) block;
            rig.set ("drive", std::fmod (step * 7.0f, 100.0f));
            rig.set ("punch" + juce::String (block % 4 + 1), std::fmod (step * 13.0f, 200.0f) - 100.0f);
            rig.set ("driveType", (float) (block % 3));
            rig.set ("stereoType" + juce::String (block % 4 + 1), (float) ((block + 1) % 3));
            rig.set ("xover2", 200.0f + step * 50.0f);
            rig.set ("slope1", (float) (block % 12));
            rig.set ("muteSolo" + juce::String (block % 4 + 1), (float) (block % 5));
            rig.set ("hq", (float) (block % 2));
            rig.set ("autoGain", 1.0f);
            rig.set ("limiter", (float) (block % 2));

            // Held busy flag: these park and are applied by the next block.
            processor.applyingChange = true;
            rig.set ("stereo", std::fmod (step * 11.0f, 200.0f));
            rig.set ("diffuse3", std::fmod (step * 5.0f, 100.0f));
            rig.set ("stereoType", (float) (block % 3));
            processor.applyingChange = false;
            ASSERT_NE (processor.pendingMask.load(), 0u);

            {
                HeapWatch watch;
                if (block % 7 == 3)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
                calls += watch.calls();
            }

            ASSERT_EQ (processor.pendingMask.load(), 0u);
        }

        EXPECT_EQ (calls, 0) << "host block " << hostBlock;
    }
}

// The engine's way back from NaN and infinity clears its lines and states in
// place: a block that finds them broken allocates and frees nothing either.
TEST (EngineRealtime, RecoveryFromNonFiniteStateNeverTouchesTheHeap)
{
    EngineRig rig (48000.0, 512);
    auto& processor = *rig.processor;
    rig.set ("drive2", 60.0f);
    rig.set ("stereoType3", 1.0f);
    rig.set ("autoGain", 1.0f);
    juce::MidiBuffer midi;
    auto buffer = signals::noise (1000);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (int block = 0; block < 12; ++block)
    {
        processor.processBlock (buffer, midi);

        processor.crossoverState[3][block % 3][0] = nan;
        processor.pipelines[(size_t) block % 4][(size_t) block % 2].slowEnvelope[1] = nan;
        processor.wetMeanSquare = std::numeric_limits<float>::infinity();
        processor.pipelines[1][0].driveRamp.setCurrentAndTargetValue (nan);
        processor.outputGain.setCurrentAndTargetValue (nan);

        {
            HeapWatch watch;
            if (block % 2 == 0)
                processor.processBlock (buffer, midi);
            else
                processor.processBlockBypassed (buffer, midi);
            EXPECT_EQ (watch.calls(), 0) << "block " << block;
        }

        ASSERT_TRUE (std::isfinite (processor.crossoverState[3][block % 3][0]));
        ASSERT_TRUE (std::isfinite (processor.wetMeanSquare));
    }
}
