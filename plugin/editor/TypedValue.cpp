#include "TypedValue.h"

#include <cmath>

namespace tklumaris
{
double readTypedValue (const juce::String& text, const TextReader& read)
{
    if (std::isfinite (text.getDoubleValue()))
    {
        const auto value = read (text);

        if (std::isfinite (value))
            return value;
    }

    return read ({});
}
} // namespace tklumaris
