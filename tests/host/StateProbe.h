#pragma once

#include "BundleComponent.h"
#include "ComponentStreams.h"

#include <string>

namespace lumaris::host
{
/** Two states of the component that differ in one plain parameter, both as
    the component itself saves them: one to start from and one to restore,
    so that a test can tell what a damaged stream restored, if anything. */
struct StateProbe
{
    static constexpr const char* parameterId = "xover2";
    static constexpr double startValue = 1000.0;
    static constexpr double restoredValue = 2500.0;

    /** Built from the component's fresh save; call before it loads anything else. */
    explicit StateProbe (BundleComponent& component);

    std::string startText, restoredText;
    juce::MemoryBlock start, restored;

    /** The probe parameter's value in a saved stream, NaN when it is absent. */
    static double valueIn (const juce::MemoryBlock& stream);

    /** Sets the probe parameter in the text of a plug-in document. */
    static std::string withValue (const std::string& text, double value);
};

/** The probe built from the first component this process asked for.  Each
    child process of an isolated run has its own. */
const StateProbe& probeFor (BundleComponent& component);
} // namespace lumaris::host
