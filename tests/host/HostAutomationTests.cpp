#include "HostHarness.h"

#include <gtest/gtest.h>

namespace
{
/** A hosted instance that is prepared and fed silent blocks, with parameter
    changes delivered inside the process calls as a DAW's automation is. */
class HostAutomation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), 48000.0, 256, error);
        ASSERT_NE (plugin, nullptr) << error.toStdString();
        plugin->prepareToPlay (48000.0, 256);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    juce::AudioProcessorParameter& param (const juce::String& name)
    {
        auto* p = lumaris::host::findParameter (*plugin, name);
        EXPECT_NE (p, nullptr) << name;
        return *p;
    }

    /** Queues a normalised value; the host delivers it with the next block. */
    void automate (const juce::String& name, float normalised) { param (name).setValue (normalised); }

    void processOneBlock()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        lumaris::host::processBlock (*plugin, buffer);
    }

    float valueSeenByHost (const juce::String& name) { return param (name).getValue(); }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

juce::String band (const char* title, int n) { return juce::String (title) + " " + juce::String (n); }
} // namespace

TEST_F (HostAutomation, BandCopiesSetTheMacroMeanAndAMacroMovesTheBands)
{
    // Drive bands 0, 20, 40, 60 % in one block: their mean, 30 %, becomes the macro.
    for (int n = 1; n <= 4; ++n)
        automate (band ("Drive Band", n), 0.2f * (float) (n - 1));
    automate ("Stereo Band 2", 0.75f); // 150 % of 0..200 %
    processOneBlock();
    lumaris::host::refreshHostValues (*plugin);

    EXPECT_NEAR (valueSeenByHost ("Drive"), 0.30f, 1.0e-4f);
    EXPECT_NEAR (valueSeenByHost ("Stereo"), 0.5625f, 1.0e-4f); // (100 + 150 + 100 + 100) / 4 = 112.5 %
    EXPECT_NEAR (valueSeenByHost ("Punch"), 0.5f, 1.0e-4f);

    // The macro automated to 65 %: every band goes half its way to the top.
    automate ("Drive", 0.65f);
    processOneBlock();
    lumaris::host::refreshHostValues (*plugin);

    const float expected[] { 0.5f, 0.6f, 0.7f, 0.8f };
    for (int n = 1; n <= 4; ++n)
        EXPECT_NEAR (valueSeenByHost (band ("Drive Band", n)), expected[n - 1], 1.0e-4f) << n;
    EXPECT_NEAR (valueSeenByHost ("Drive"), 0.65f, 1.0e-4f);
}

TEST_F (HostAutomation, GlobalTypesAreCopiedToTheBandsOnly)
{
    automate ("Drive Type", 1.0f); // "Hard"
    processOneBlock();
    automate ("Drive Type Band 3", 0.5f); // "Warm" on one band leaves the global type alone
    processOneBlock();
    lumaris::host::refreshHostValues (*plugin);

    EXPECT_EQ (valueSeenByHost ("Drive Type Band 1"), 1.0f);
    EXPECT_EQ (valueSeenByHost ("Drive Type Band 2"), 1.0f);
    EXPECT_EQ (valueSeenByHost ("Drive Type Band 3"), 0.5f);
    EXPECT_EQ (valueSeenByHost ("Drive Type Band 4"), 1.0f);
    EXPECT_EQ (valueSeenByHost ("Drive Type"), 1.0f);
}
