/*
 * Loads the bundle named on the command line, or else the built one, at 48 kHz with 512-sample
 * blocks, activates it and prints its one-line summary; exits with 1 when the bundle cannot be
 * loaded.
 */
#include "HostHarness.h"

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto bundle = argc > 1 ? juce::File (juce::String::fromUTF8 (argv[1])) : lumaris::host::builtBundle();

    juce::String error;
    auto plugin = lumaris::host::loadPlugin (bundle, 48000.0, 512, error);

    if (plugin == nullptr)
    {
        std::cerr << "could not load " << bundle.getFullPathName() << ": " << error << std::endl;
        return 1;
    }

    lumaris::host::activate (*plugin, 48000.0, 512);
    std::cout << lumaris::host::describe (*plugin) << std::endl;
    plugin->releaseResources();
    return 0;
}
