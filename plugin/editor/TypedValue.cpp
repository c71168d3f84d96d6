/*
 * Checks the text with the shared number reader first, then with the box's own reading, and falls
 * back to the empty-text reading if either is not finite.
 */
#include "TypedValue.h"
#include "../core/NumberText.h"

#include <cmath>

namespace tklumaris
{
double readTypedValue (const juce::String& text, const TextReader& read)
{
    if (std::isfinite (readNumber (text)))
    {
        const auto value = read (text);

        if (std::isfinite (value))
            return value;
    }

    return read ({});
}
} // namespace tklumaris
