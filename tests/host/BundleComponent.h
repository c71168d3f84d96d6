#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace lumaris::host
{
/** The built bundle's audio component, reached through its VST3 interfaces
    exactly as a host reaches it: the module is opened, its factory asked for
    the component class, and states go in and out through IBStream.  JUCE's own
    hosting layer reads and writes these streams itself, so it never hands the
    component a damaged stream or one that arrives in short reads. */
class BundleComponent
{
public:
    explicit BundleComponent (const juce::File& bundle);
    ~BundleComponent();

    /** Empty when the component is ready, else what went wrong. */
    juce::String getError() const;

    /** Hands the component a stream holding these bytes.  With maxBytesPerRead
        above zero, no read delivers more than that many bytes (the VST3 stream
        contract allows a read to return fewer bytes than asked for). */
    bool setState (const juce::MemoryBlock& stream, int maxBytesPerRead = 0);

    /** The component's saved stream; false when getState fails. */
    bool getState (juce::MemoryBlock& stream);

private:
    struct Module;
    std::unique_ptr<Module> module;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (BundleComponent)
};
} // namespace lumaris::host
