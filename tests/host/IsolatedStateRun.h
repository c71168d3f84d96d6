#pragma once

#include "BundleComponent.h"

#include <functional>
#include <string>
#include <vector>

namespace lumaris::host
{
/** Feeds numbered inputs to the built bundle's component in child processes,
    so that an input which crashes or hangs the component is named and the
    inputs after it still run.

    Each child loads the bundle afresh and runs a batch of inputs in order.  A
    child that dies (a signal, a sanitizer report) or overruns the time limit
    of one input names that input; the input is then run again on its own, and
    if it passes alone the inputs before it in the batch are run one by one to
    find the one that did the damage.  The run goes on after the culprit. */
class IsolatedStateRun
{
public:
    /** Builds input number index; called in the child, once per input. */
    using MakeInput = std::function<juce::MemoryBlock (BundleComponent&, int index)>;

    /** Hands the input to the component and returns what is wrong afterwards,
        empty when nothing is. */
    using Check = std::function<juce::String (BundleComponent&, const juce::MemoryBlock& input, int index)>;

    /** The name goes into the names of the files that keep failing inputs. */
    IsolatedStateRun (const juce::String& name, MakeInput makeInput, Check check);

    int batchSize = 100;

    /** Beyond this an input counts as hung.  Its check is included. */
    int millisecondsPerInput = 5000;

    /** The run stops after this many failing inputs. */
    int maxFailures = 20;

    /** One line per failing input; empty when every input passed. */
    std::vector<std::string> run (int first, int count);

private:
    struct BatchResult;

    BatchResult runBatch (int first, int end, bool keepInput) const;
    std::vector<std::string> findCulprit (int batchFirst, const BatchResult& crashed) const;

    juce::File keptInput (int index) const;

    juce::String name;
    MakeInput makeInput;
    Check check;
};

/** Has the component save its state into saved; returns what is wrong with
    the save (no save at all, or a stream that is not sound), empty when
    nothing is. */
juce::String saveAndCheck (BundleComponent& component, juce::MemoryBlock& saved);

/** The failures of a run, one a line. */
std::string describe (const std::vector<std::string>& failures);

/** The slowest a build runs these inputs compared with an optimised one: the
    sanitizers' instrumentation costs several times. */
int sanitizerSlowdown();
} // namespace lumaris::host
