#include "HostHarness.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <memory>

using namespace lumaris::host;

namespace
{
/** "name (program count)" of the plug-in's first program list, read through
    the component's unit information as a VST3 host reads it. */
juce::String programListSummary (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
            auto* component = client.getIComponentPtr();

            if (component == nullptr
                || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&unitInfo)) != Steinberg::kResultOk
                || unitInfo == nullptr)
                return;

            Steinberg::Vst::ProgramListInfo info {};
            if (unitInfo->getProgramListCount() > 0 && unitInfo->getProgramListInfo (0, info) == Steinberg::kResultOk)
            {
                name = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.name)));
                programCount = info.programCount;
            }

            unitInfo->release();
        }

        juce::String name;
        int programCount = 0;
    } visitor;

    plugin.getExtensions (visitor);
    return visitor.name + " (" + juce::String (visitor.programCount) + ")";
}

/** A prepared hosted instance: programs are chosen through the host's program
    parameter, and values are read back as the host sees them. */
class HostPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = loadPlugin (builtBundle(), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error.toStdString();
        plugin->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    /** Picks a program the way a DAW's program list does, lets a block pass and
        brings the host's view of every parameter up to date. */
    void selectProgram (int program)
    {
        plugin->setCurrentProgram (program);
        processOneBlock();
        refreshHostValues (*plugin);
    }

    void processOneBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processBlock (*plugin, buffer);
    }

    float valueSeenByHost (const juce::String& name)
    {
        auto* parameter = findParameter (*plugin, name);
        EXPECT_NE (parameter, nullptr) << name;
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostPrograms, TheProgramListHoldsInitAndTheFactoryPresetsInOrder)
{
    EXPECT_EQ (programListSummary (*plugin), "Factory Presets (111)");
    ASSERT_EQ (plugin->getNumPrograms(), 111);

    // The first program of every category, and the last one.
    struct Case { int program; const char* name; };
    const Case cases[] { { 0, "Init" },          { 1, "Bass Booster" }, { 11, "808 Glue" },     { 27, "Big Room Kit" },
                         { 41, "Alien Width" },  { 47, "Air Up Top" },  { 57, "Acid Lead" },    { 71, "Final Polish" },
                         { 79, "Bongo Body" },   { 87, "All Rounder" }, { 99, "Air Vox" },      { 110, "Warm Vox" } };

    for (const auto& c : cases)
        EXPECT_EQ (plugin->getProgramName (c.program), c.name) << c.program;

    juce::StringArray names;
    for (int program = 0; program < plugin->getNumPrograms(); ++program)
        names.addIfNotAlreadyThere (plugin->getProgramName (program));

    EXPECT_EQ (names.size(), 111) << "every program has a name of its own";
    EXPECT_FALSE (names.contains ({}));
}

TEST_F (HostPrograms, MovingTheProgramParameterLoadsTheProgram)
{
    selectProgram (44); // "Destroyer": drive 82 and diffuse 41.6 on every band, mix 70, HQ on

    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_NEAR (valueSeenByHost ("Drive Band " + juce::String (n)), 0.82f, 1.0e-4f) << n;
        EXPECT_NEAR (valueSeenByHost ("Diffuse Band " + juce::String (n)), 0.416f, 1.0e-4f) << n;
    }

    EXPECT_NEAR (valueSeenByHost ("Drive"), 0.82f, 1.0e-4f);
    EXPECT_NEAR (valueSeenByHost ("Mix"), 0.70f, 1.0e-4f);
    EXPECT_EQ (valueSeenByHost ("HQ"), 1.0f);
    EXPECT_EQ (plugin->getCurrentProgram(), 44);

    selectProgram (0);
    EXPECT_EQ (valueSeenByHost ("Drive Band 3"), 0.0f);
    EXPECT_EQ (valueSeenByHost ("HQ"), 0.0f);
    EXPECT_EQ (valueSeenByHost ("Mix"), 1.0f);
}

TEST_F (HostPrograms, ReselectingTheCurrentProgramLoadsNothing)
{
    selectProgram (9); // "Sub Me": bands 2 to 4 muted
    ASSERT_NEAR (valueSeenByHost ("Mute/Solo Band 2"), 0.25f, 1.0e-4f);

    // The user edits the program, then the host sends the same program again.
    findParameter (*plugin, "Drive Band 1")->setValueNotifyingHost (0.1f);
    processOneBlock();
    selectProgram (9);

    EXPECT_NEAR (valueSeenByHost ("Drive Band 1"), 0.1f, 1.0e-4f) << "the edit survives";
    EXPECT_EQ (plugin->getCurrentProgram(), 9);

    // A different program does load.
    selectProgram (10);
    EXPECT_EQ (valueSeenByHost ("Mute/Solo Band 2"), 0.0f);
}
