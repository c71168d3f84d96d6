#pragma once

#include <cstddef>

namespace tklumaris
{
/** True when the text has the shape of a saved state of ours and stays within
    bounds far above anything we write.  Checked before the framework's XML
    parser sees the text: that parser recurses once per nesting level, loops
    forever on some processing instructions, expands DTD entities without limit
    and grows strings quadratically with the number of references in one
    attribute.  One pass over the bytes, no recursion and no allocation.

    The text ends at numBytes or at its first zero byte, whichever comes first.
    Returns that length when the text passes, which is what the parser should
    be handed, or 0 when it does not. */
size_t checkedStateDocumentLength (const char* text, size_t numBytes) noexcept;

inline bool looksLikeStateDocument (const char* text, size_t numBytes) noexcept
{
    return checkedStateDocumentLength (text, numBytes) > 0;
}
} // namespace tklumaris
