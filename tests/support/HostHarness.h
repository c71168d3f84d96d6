#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace lumaris::host
{
/** Where the built bundle lives: $LUMARIS_VST3 if set, else the build tree's. */
juce::File builtBundle();

/** Loads a VST3 bundle through JUCE's own VST3 hosting, as a DAW would.
    Returns null and fills error when the bundle cannot be loaded. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

/** Finds a hosted parameter by its display name (host parameters carry no string IDs). */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

/** Lets the plug-in's own message thread and ours catch up (host-side messages,
    asynchronous parameter updates). */
void pumpMessages (int milliseconds);

/** Prepares the plug-in as a host activates it.  The plug-in reports its
    latency from its own message thread, so this waits (up to a second) until a
    latency has arrived. */
void activate (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);

/** Runs one process call on a buffer of the given length; parameter changes made
    with setValue before the call are delivered with this block, as a host does. */
void processBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer);

/** Processes the buffer in place in host blocks of the given length, one
    process call each. */
void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize);

/** Values that the plug-in derives on the audio thread while it applies host
    automation are, by design, not reported back to the host.  A DAW sees them
    when it next hands the plug-in's state back to it: the edit controller then
    re-reads every value and asks the host to refresh.  This does exactly that. */
void refreshHostValues (juce::AudioPluginInstance& plugin);

/** Every DAW installs its own X error handler.  Without one, Xlib's default
    handler ends the process at the first harmless error, such as a query for a
    window-manager property that a bare Xvfb has never created.  Call before a
    plug-in window goes on screen. */
void installHostXErrorHandler();

/** The one-line summary the set-up command prints. */
juce::String describe (juce::AudioPluginInstance& plugin);
} // namespace lumaris::host
