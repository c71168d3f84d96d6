/*
 * Host-side helpers through which tests and tools use the built VST3 bundle as a DAW would: find
 * it, load it, prepare it, feed it blocks and round-trip its state. loadPlugin yields the instance
 * that activate, processInBlocks and refreshHostValues then work on, and pumpMessages runs the
 * message loop that those steps wait on.
 */
#include "HostHarness.h"

#include <dlfcn.h>

namespace lumaris::host
{
juce::File builtBundle()
{
    // An empty variable counts as unset.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("LUMARIS_VST3", {});
    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    // LUMARIS_VST3_BUNDLE is a macro that must be defined at compile time.
    return juce::File (LUMARIS_VST3_BUNDLE);
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Only the first type found in the bundle is instantiated.
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    juce::AudioPluginFormatManager manager;
    // The manager takes ownership of the format object passed to it.
    manager.addFormat (new juce::VST3PluginFormat());
    return manager.createPluginInstance (*types.getFirst(), sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // Dispatches in slices of 5 ms until the deadline, so a dispatch loop that returns early does
    // not end the wait.
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

void activate (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
{
    plugin.prepareToPlay (sampleRate, blockSize);

    // Polls in steps of 25 ms, at most 40 of them, which is about one second; a plug-in whose
    // latency stays zero costs the full wait.
    for (int wait = 0; wait < 40 && plugin.getLatencySamples() == 0; ++wait)
        pumpMessages (25);
}

void processBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, buffer.getNumSamples() - start);
        // Wraps the channel pointers at offset start without copying, so the plug-in writes in
        // place. For 1000 samples and blockSize 512, the calls cover 512 samples and then 488.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processBlock (plugin, block);
    }
}

void refreshHostValues (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    // Handing the saved state straight back makes the plug-in re-read every value; the 50 ms pump
    // then delivers the messages this triggers.
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (50);
}

void installHostXErrorHandler()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    // Opened at run time, as the framework itself does, so hosts need no link
    // dependency on Xlib.
    static void* const x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);

    // Without libX11 no handler can be installed, and this returns without one.
    if (x11 == nullptr)
        return;

    if (auto* setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setHandler ([] (void*, void*) { return 0; });
}

juce::String describe (juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();
    return description.name
         + " | vendor " + description.manufacturerName
         + " | version " + description.version
         + " | " + juce::String (plugin.getParameters().size()) + " parameters"
         + " | " + juce::String (plugin.getNumPrograms()) + " programs"
         + " | latency " + juce::String (plugin.getLatencySamples()) + " samples at 48 kHz";
}
} // namespace lumaris::host
