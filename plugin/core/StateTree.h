#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tklumaris
{
/** Root type of the parameter state, of every compare snapshot and of the saved document. */
inline constexpr const char* stateTreeType = "TK_LUMARIS_STATE";

/** A saved root is accepted in any letter case, because the framework's own XML
    tag test has always ignored case and older projects may rely on it. */
inline bool isStateTreeType (const juce::String& type)
{
    return type.equalsIgnoreCase (stateTreeType);
}
} // namespace tklumaris
