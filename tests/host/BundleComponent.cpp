/*
 * Opens a built VST3 bundle's shared library, calls its ModuleEntry and GetPluginFactory, and
 * creates and initialises the first audio-effect class the factory can make as an IComponent,
 * leaving a message in error when any step fails. States travel through MemoryStream, a stack-held
 * IBStream over a juce::MemoryBlock that can cap each read to model short reads. setState copies
 * the given bytes into such a stream, and getState lets the component write into an empty one and
 * copies the block out. The destructor undoes construction in reverse order.
 */
#include "BundleComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Only the interface declarations: their IIDs are defined in the test's own
// copy of JUCE, which compiles the SDK for its VST3 hosting.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <cstring>

namespace lumaris::host
{
namespace
{
using namespace Steinberg;

// The SDK's interfaces are released through release(), never deleted.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

/** A host's stream over a block of memory, optionally in short reads. */
class MemoryStream final : public IBStream,
                           public ISizeableStream
{
public:
    // The block is copied, so writes never touch the caller's bytes; a cap of zero or less leaves
    // reads uncapped.
    MemoryStream (const juce::MemoryBlock& initial, int maxBytesPerReadIn)
        : data (initial), maxBytesPerRead (maxBytesPerReadIn)
    {
    }

    virtual ~MemoryStream() = default;

    // FUnknown and IBStream both resolve to the IBStream base, and each successful query adds a
    // reference that the caller is expected to release.
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *object = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }

        addRef();
        return kResultOk;
    }

    // Lives on the stack of whoever hands it over.
    uint32 PLUGIN_API addRef() override  { return ++references; }
    // Only counts: the object lives on the caller's stack, so reaching zero deletes nothing.
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Clamped to the bytes left, e.g. size 100, position 90 and 32 asked gives 10.
        auto count = juce::jlimit ((int64) 0, (int64) data.getSize() - position, (int64) numBytes);

        // With a cap of 3 a request for 10 delivers 3, so a reader must loop until it has what it
        // needs.
        if (maxBytesPerRead > 0)
            count = juce::jmin (count, (int64) maxBytesPerRead);

        if (count > 0)
            std::memcpy (buffer, juce::addBytesToPointer (data.getData(), position), (size_t) count);

        // At the end count is 0, so further reads deliver nothing but still return kResultOk.
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        // A write reaching past the end grows the block first so copyFrom has room.
        const auto end = (size_t) position + (size_t) numBytes;

        if (end > data.getSize())
            data.setSize (end);

        data.copyFrom (buffer, (int) position, (size_t) numBytes);
        position = (int64) end;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        // Any mode other than set or current is measured from the end; a target past the end is
        // accepted and only a negative one is refused.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.getSize();
        const auto target = base + offset;

        if (target < 0)
            return kInvalidArgument;

        position = target;

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) data.getSize();
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        data.setSize ((size_t) size);
        return kResultOk;
    }

    juce::MemoryBlock data;

private:
    int maxBytesPerRead = 0;
    int64 position = 0;
    // Starts at 1 for the creator's own hold.
    uint32 references = 1;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

juce::File findModuleFile (const juce::File& bundle)
{
    // The first .so anywhere below Contents; with none the empty File fails to open below.
    const auto found = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    return found.isEmpty() ? juce::File() : found.getFirst();
}
} // namespace

struct BundleComponent::Module
{
    juce::DynamicLibrary library;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
};

BundleComponent::BundleComponent (const juce::File& bundle)
    : module (std::make_unique<Module>())
{
    const auto file = findModuleFile (bundle);

    // Returning early leaves factory and component null, which the destructor checks before
    // releasing them.
    if (! module->library.open (file.getFullPathName()))
    {
        error = "cannot open the module in " + bundle.getFullPathName();
        return;
    }

    using ModuleEntry = bool (*) (void*);
    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    const auto entry = reinterpret_cast<ModuleEntry> (module->library.getFunction ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactory> (module->library.getFunction ("GetPluginFactory"));

    // Short-circuiting calls ModuleEntry only when both symbols exist and asks for the factory
    // only after ModuleEntry succeeds; the factory pointer is stored inside the condition.
    if (entry == nullptr || getFactory == nullptr || ! entry (module->library.getNativeHandle())
        || (module->factory = getFactory()) == nullptr)
    {
        error = "the module has no usable entry points";
        return;
    }

    // Classes that fail getClassInfo, belong to another category or cannot be made as an
    // IComponent are skipped; the loop stops at the first that succeeds.
    for (int32 i = 0; i < module->factory->countClasses(); ++i)
    {
        PClassInfo info;

        if (module->factory->getClassInfo (i, &info) == kResultOk
            && std::strcmp (info.category, kVstAudioEffectClass) == 0
            && module->factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&module->component)) == kResultOk)
        {
            break;
        }
    }

    if (module->component == nullptr || module->component->initialize (nullptr) != kResultOk)
        error = "the factory made no audio component";
}

BundleComponent::~BundleComponent()
{
    if (module->component != nullptr)
    {
        module->component->terminate();
        module->component->release();
    }

    if (module->factory != nullptr)
        module->factory->release();

    using ModuleExit = bool (*)();

    // ModuleExit runs only when exported, and before the library itself is closed when Module is
    // destroyed after this body.
    if (const auto exit = reinterpret_cast<ModuleExit> (module->library.getFunction ("ModuleExit")))
        exit();
}

juce::String BundleComponent::getError() const
{
    return error;
}

bool BundleComponent::setState (const juce::MemoryBlock& stream, int maxBytesPerRead)
{
    MemoryStream host (stream, maxBytesPerRead);
    // The component is used directly, so getError must be empty before this call.
    return module->component->setState (&host) == kResultTrue;
}

bool BundleComponent::getState (juce::MemoryBlock& stream)
{
    // An empty, uncapped stream that the component fills through write.
    MemoryStream host ({}, 0);

    if (module->component->getState (&host) != kResultOk)
        return false;

    // data is public so the written bytes can be copied out here.
    stream = host.data;
    return true;
}
} // namespace lumaris::host
