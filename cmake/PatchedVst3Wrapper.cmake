# The bundle's VST3 wrapper, compiled from a copy of the installed JUCE source
# with its state reading mended.  A host hands IComponent::setState whatever a
# project or preset file holds, and the installed wrapper trusts it:
#
#  - the 8-byte size in front of the trailing "JUCEPrivateData" magic is used
#    unchecked, so a damaged size reads outside the stream (or wraps the
#    plug-in's own size round to a negative one);
#  - the private tree behind it goes to ValueTree::readFromData, which loops
#    over any property or array count it reads, recurses once per level of
#    nesting, and spends time growing with the square of the number of
#    distinct property names;
#  - each read from a host stream lands at the start of the buffer, so a
#    stream that delivers its bytes in several short reads (allowed by the VST3
#    stream contract) restores nothing;
#  - a parameter value from the host that is not a finite number goes on
#    unchecked: the edit controller keeps NaN as its own value, clamps an
#    infinity to an end of the range, turns a NaN program value into a program
#    number by an undefined conversion (in practice the lowest int, which loads
#    "Init"), and announces a NaN to every listener of the parameter, where an
#    editor slider shown NaN keeps re-posting it to itself and the message
#    thread never goes idle again.
#
# Each mend below replaces one exact piece of the installed text.  When JUCE
# changes, configuring stops here and names the piece that no longer matches:
# check whether the new version still has the fault, then update or drop the
# mend.  Nothing of JUCE is kept in this repository beyond those pieces.

get_target_property (_lumaris_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set (_lumaris_client "${_lumaris_juce_modules}/juce_audio_plugin_client")
set (_lumaris_entry "${_lumaris_client}/juce_audio_plugin_client_VST3.cpp")
set (_lumaris_wrapper "${_lumaris_client}/VST3/juce_VST3_Wrapper.cpp")
set (_lumaris_patched "${CMAKE_BINARY_DIR}/patched_juce/juce_audio_plugin_client_VST3.cpp")

set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_lumaris_entry}" "${_lumaris_wrapper}")

function (_lumaris_wrapper_mismatch what)
    message (FATAL_ERROR
        "The installed JUCE VST3 wrapper no longer matches what cmake/PatchedVst3Wrapper.cmake mends "
        "(${what}).  Check ${_lumaris_wrapper} for the fault that mend was for, then update or "
        "remove it.")
endfunction ()

# Replaces the one place where anchor appears in the text; anything else
# (absent, or present more than once) stops the configure.
function (_lumaris_replace_once text_var anchor replacement what)
    string (FIND "${${text_var}}" "${anchor}" first)
    string (FIND "${${text_var}}" "${anchor}" last REVERSE)

    if (first EQUAL -1 OR NOT first EQUAL last)
        _lumaris_wrapper_mismatch ("${what}")
    endif ()

    string (REPLACE "${anchor}" "${replacement}" result "${${text_var}}")
    set (${text_var} "${result}" PARENT_SCOPE)
endfunction ()

file (READ "${_lumaris_entry}" _lumaris_entry_text)

if (NOT _lumaris_entry_text MATCHES "#include \"VST3/juce_VST3_Wrapper.cpp\"[ \t\r\n]*$"
    OR _lumaris_entry_text MATCHES "#include[^\n]*\n.*#include")
    _lumaris_wrapper_mismatch ("juce_audio_plugin_client_VST3.cpp does more than include the wrapper")
endif ()

file (READ "${_lumaris_wrapper}" _lumaris_text)
string (REPLACE "\r\n" "\n" _lumaris_text "${_lumaris_text}")

# The copy lives in the build tree: its includes of the wrapper's neighbours
# point back at the installed files.
string (REPLACE "#include \"../utility/" "#include \"${_lumaris_client}/utility/" _lumaris_text "${_lumaris_text}")

# 1. The trailer's size is taken only when it fits the bytes present together
#    with the zero marker the wrapper writes in front of the private tree.
#    Otherwise there is no trailer and the whole stream is the plug-in's.
_lumaris_replace_once (_lumaris_text [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                const auto trailerSize = jucePrivDataIdentifierSize + 2 * sizeof (uint64);

                if (size >= trailerSize
                     && privateDataSize <= size - trailerSize
                     && readUnaligned<uint64> (buffer + size - trailerSize - privateDataSize) == 0)
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
]=] "the private data trailer in setStateInformation")

# 2. The private tree reaches ValueTree's reader only in the shape written by
#    writeJucePrivateStateInformation, within fixed bounds: the identifier, at
#    most 8 scalar properties that fill exactly their declared size, no
#    children, and 256 bytes in all.  The bytes alone would not bound the work:
#    the reader looks up each property name among those already read and
#    interns each new one in the global string pool by inserting into a sorted
#    array, so N distinct names cost on the order of N squared.  The wrapper
#    writes one property ("Bypass") in about 30 bytes; the bounds leave room for
#    a later wrapper to add a few flags, and hold the reader's work to a
#    constant whatever the stream holds.
_lumaris_replace_once (_lumaris_text [=[
    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
]=] [=[
    static bool hasPrivateStateShape (const void* data, int sizeInBytes)
    {
        constexpr int maxPrivateStateBytes = 256;
        constexpr int maxPrivateStateProperties = 8;

        if (sizeInBytes > maxPrivateStateBytes)
            return false;

        MemoryInputStream in (data, static_cast<size_t> (sizeInBytes), false);

        if (in.readString() != kJucePrivateDataIdentifier)
            return false;

        const auto numProperties = in.readCompressedInt();

        if (numProperties < 0 || numProperties > maxPrivateStateProperties)
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            if (in.readString().isEmpty())
                return false;

            // var's stream markers: 1 int, 2 and 3 bool, 4 double, 5 string, 6 int64.
            const auto numBytes = in.readCompressedInt();
            const auto marker = in.readByte();
            const auto expected = marker == 1 ? 5
                                : (marker == 2 || marker == 3) ? 1
                                : (marker == 4 || marker == 6) ? 9
                                : marker == 5 ? numBytes
                                : -1;

            if (numBytes < 1 || numBytes != expected || numBytes - 1 > in.getNumBytesRemaining())
                return false;

            in.skipNextBytes (numBytes - 1);
        }

        return in.readCompressedInt() == 0 && in.isExhausted();
    }

    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr && hasPrivateStateShape (data, sizeInBytes))
            {
]=] "the private tree reader in setJucePrivateStateInformation")

# 3. Each read from the host's stream is appended after the bytes already read.
_lumaris_replace_once (_lumaris_text [=[
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
]=] [=[
                if (state->read (addBytesToPointer (block.getData(), len), static_cast<int32> (block.getSize()) - len, &bytesRead) != kResultOk)
]=] "the read loop in readFromMemoryStream")

# 4. A host value that is not a finite number changes nothing, wherever it
#    enters: automation with the audio block, the edit controller's own value,
#    and the program parameter.
_lumaris_replace_once (_lumaris_text [=[
static void setValueAndNotifyIfChanged (AudioProcessorParameter& param, float newValue)
{
    if (param.getValue() == newValue)
        return;
]=] [=[
static void setValueAndNotifyIfChanged (AudioProcessorParameter& param, float newValue)
{
    if (! std::isfinite (newValue) || param.getValue() == newValue)
        return;
]=] "the host value check in setValueAndNotifyIfChanged")

_lumaris_replace_once (_lumaris_text [=[
        bool setNormalized (Vst::ParamValue v) override
        {
            v = jlimit (0.0, 1.0, v);
]=] [=[
        bool setNormalized (Vst::ParamValue v) override
        {
            if (! std::isfinite (v))
                return false;

            v = jlimit (0.0, 1.0, v);
]=] "the controller's setNormalized of a plug-in parameter")

_lumaris_replace_once (_lumaris_text [=[
        bool setNormalized (Vst::ParamValue v) override
        {
            const auto programValue = getProgramValueFromNormalised (v);
]=] [=[
        bool setNormalized (Vst::ParamValue v) override
        {
            if (! std::isfinite (v))
                return false;

            const auto programValue = getProgramValueFromNormalised (v);
]=] "the controller's setNormalized of the program parameter")

# Written through a copy so that an unchanged result leaves the object file alone.
file (WRITE "${_lumaris_patched}.new" "// Generated by cmake/PatchedVst3Wrapper.cmake from ${_lumaris_wrapper}\n\n${_lumaris_text}")
configure_file ("${_lumaris_patched}.new" "${_lumaris_patched}" COPYONLY)

get_target_property (_lumaris_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list (FIND _lumaris_sources "${_lumaris_entry}" _lumaris_at)

if (_lumaris_at EQUAL -1)
    _lumaris_wrapper_mismatch ("juce_audio_plugin_client_VST3 no longer compiles ${_lumaris_entry}")
endif ()

list (REMOVE_AT _lumaris_sources ${_lumaris_at})
list (INSERT _lumaris_sources ${_lumaris_at} "${_lumaris_patched}")
set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_lumaris_sources}")
