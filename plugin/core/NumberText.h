#pragma once

#include <juce_core/juce_core.h>

namespace tklumaris
{
/** Reads the number at the start of a text that came from outside: a saved
    value, a host's text for a parameter, a value typed into a box.

    It reads exactly as the framework's own reader does: leading spaces, an
    optional sign, digits with '.' as the decimal point whatever the locale,
    an optional exponent, and any trailing text (a unit) ignored; "nan" and
    "inf" read as themselves, and text with no number reads as 0.

    The difference is an exponent too large to count.  The framework adds up
    an exponent's digits in a plain int, so ten digits or more overflow it
    (undefined behaviour, and in practice an arbitrary value: "1e4294967297"
    reads as 10).  Here such a number reads as the value it stands for, an
    infinity for a huge positive exponent and a zero for a huge negative one,
    with the number's sign.  The same holds for a number whose own digits
    make it too large to count (a thousand digits before the point). */
double readNumber (const juce::String& text) noexcept;
} // namespace tklumaris
