/*
 * Loads the built plug-in bundle once for the whole suite and checks how it presents itself to a
 * host: its description, MIDI, tail, editor and the only bus layout it accepts. A separate test
 * opens the bundle's shared library directly and looks up the three entry points a VST3 host
 * needs. Every HostIdentity test shares the one instance, so a bus layout set in one test is still
 * in place for the next.
 */
#include "HostHarness.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
class HostIdentity : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::String error;
        // release() hands ownership to the static raw pointer; TearDownTestSuite deletes it once,
        // after the last test of the suite.
        plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), 48000.0, 512, error).release();
        ASSERT_NE (plugin, nullptr) << error.toStdString();
    }

    static void TearDownTestSuite()
    {
        delete plugin;
        plugin = nullptr;
    }

    // Static inline, so one instance serves every test of the suite without a separate
    // out-of-class definition.
    static inline juce::AudioPluginInstance* plugin = nullptr;
};
} // namespace

TEST_F (HostIdentity, DescribesItselfAsAStereoDistortionEffect)
{
    const auto description = plugin->getPluginDescription();

    EXPECT_EQ (description.name, "TKVale Lumaris");
    EXPECT_EQ (description.manufacturerName, "TKVale Music");
    EXPECT_EQ (description.version, "0.7.1");
    EXPECT_EQ (description.category, "Fx|Distortion");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (plugin->hasEditor());
}

TEST_F (HostIdentity, RefusesEveryArrangementButStereoInStereoOut)
{
    using Set = juce::AudioChannelSet;

    // Builds a layout of exactly one input bus and one output bus, so each check varies only the
    // channel sets.
    const auto layoutOf = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::create5point1(), Set::create5point1())));
    // The stereo layout is set last on purpose, so the bus counts and channel sets read below come
    // from the accepted layout.
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));

    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), Set::stereo());
}

TEST (HostModule, ExportsTheFactoryAndModuleEntryPoints)
{
    // Path inside the bundle for a 64-bit x86 Linux build; on any other platform the file is
    // absent and the ASSERT stops the test.
    const auto library = lumaris::host::builtBundle().getChildFile ("Contents/x86_64-linux/TKVale Lumaris.so");
    ASSERT_TRUE (library.existsAsFile()) << library.getFullPathName();

    // RTLD_LOCAL keeps the library's symbols out of the global namespace, but dlsym on this handle
    // still finds them.
    void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    // On Linux the module's bundle entry and exit are called ModuleEntry and ModuleExit.
    for (auto* symbol : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (handle, symbol), nullptr) << symbol;

    dlclose (handle);
}
