#include "core/PluginProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using lumaris::test::bandValues;
using lumaris::test::plain;

namespace
{
const char* const macros[] { "drive", "punch", "stereo", "diffuse" };

juce::String randomMacroOrBandId (std::mt19937& rng)
{
    const juce::String macro (macros[rng() % 4]);
    const auto band = rng() % 5; // 0 = the macro itself
    return band == 0 ? macro : macro + juce::String ((int) band);
}
} // namespace

// The audio thread automates macros and band copies inside its process calls
// while the message thread edits them as the editor does and runs the editor
// timer's drain.  Nothing may race or deadlock, and once both have stopped one
// more drain must leave every macro on the mean of its bands.
TEST (MacroMachineryStress, AudioAutomationAgainstEditorEdits)
{
    TKLumarisAudioProcessor p;
    p.prepareToPlay (48000.0, 64);

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            // What the VST3 client does with a block's automation: the last value
            // of each changed parameter, applied before processing.
            for (int i = 0; i < 3; ++i)
                p.parameters.getParameter (randomMacroOrBandId (rng))->setValueNotifyingHost (unit (rng));

            buffer.clear();
            p.processBlock (buffer, midi);
        }
    });

    std::mt19937 rng (2);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int i = 0; i < 20000; ++i)
    {
        auto* parameter = p.parameters.getParameter (randomMacroOrBandId (rng));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (unit (rng));
        parameter->endChangeGesture();

        if (i % 10 == 0)
            p.synchroniseControls();
    }

    stop = true;
    audio.join();

    p.synchroniseControls();

    EXPECT_EQ (p.pendingMask.load(), 0u);
    EXPECT_FALSE (p.applyingChange.load());

    for (auto* macro : macros)
    {
        const auto bands = bandValues (p, macro);
        const float mean = (bands[0] + bands[1] + bands[2] + bands[3]) * 0.25f;
        EXPECT_NEAR (plain (p, macro), mean, 0.01f) << macro;
    }
}
