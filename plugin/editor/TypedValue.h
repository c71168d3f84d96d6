#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tklumaris
{
/** How a value box turns the text typed into it into a value. */
using TextReader = std::function<double (const juce::String&)>;

/** What a value box makes of typed text: the box's own reading, except that
    text whose number is not finite counts as text with no number at all, and
    reads as the box reads an empty text (as it reads a word).

    The framework's number reader turns "nan", "-inf" and numbers past the
    double range such as "1e999" into NaN or an infinity.  A slider's range
    lets a NaN through, and its attachment hands whatever the slider holds to
    the parameter and to the host, which would record it as automation.  Text
    that the box's own reading makes non-finite ("1e308 kHz") is treated the
    same way. */
double readTypedValue (const juce::String& text, const TextReader& read);
} // namespace tklumaris
