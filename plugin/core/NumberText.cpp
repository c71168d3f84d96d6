#include "NumberText.h"

#include <cstdint>
#include <limits>

namespace
{
/** The framework keeps this many significant digits before the point and
    counts every further one into the exponent. */
constexpr std::int64_t keptDigits = 18;

/** What the framework's reader counts safely: an exponent of up to nine
    significant digits, and fewer than a thousand uncounted digits before the
    point (it writes their count as three exponent digits). */
constexpr int countableExponentDigits = 9;
constexpr std::int64_t countableExtraDigits = 1000;

/** Bounds the running sums far beyond any exponent a double can use, so that
    neither can overflow whatever the length of the text. */
constexpr std::int64_t saturation = std::int64_t { 1 } << 40;

std::int64_t addDigit (std::int64_t sum, int digit) noexcept
{
    return sum < saturation ? sum * 10 + digit : sum;
}
} // namespace

double tklumaris::readNumber (const juce::String& text) noexcept
{
    // A scan of the number's shape, the same one the framework's reader makes.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    bool anyDigit = false;
    std::int64_t integerDigits = 0; // significant ones: leading zeros left out

    for (; p.isDigit(); ++p)
    {
        anyDigit = true;
        if (integerDigits > 0 || *p != '0')
            integerDigits = juce::jmin (integerDigits + 1, saturation);
    }

    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            anyDigit = true;

    std::int64_t exponent = 0;
    int exponentDigits = 0; // significant ones: leading zeros left out

    if (anyDigit && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const auto negativeExponent = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        for (; p.isDigit(); ++p)
        {
            const auto digit = (int) (*p - '0');

            if (exponentDigits > 0 || digit != 0)
            {
                exponentDigits = juce::jmin (exponentDigits + 1, countableExponentDigits + 1);
                exponent = addDigit (exponent, digit);
            }
        }

        if (negativeExponent)
            exponent = -exponent;
    }

    const auto extraDigits = juce::jmax (std::int64_t { 0 }, integerDigits - keptDigits);

    if (exponentDigits <= countableExponentDigits && extraDigits < countableExtraDigits)
        return text.getDoubleValue();

    // Far outside the range of a double in one direction or the other; the
    // framework's reader gives these ends for any exponent it can count.
    if (extraDigits + exponent > 0)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    return negative ? -0.0 : 0.0;
}
