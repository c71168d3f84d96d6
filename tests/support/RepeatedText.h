#pragma once

#include <string>

namespace lumaris::test
{
/** The piece written times over: the long runs, deep nestings and oversized
    values that damaged and crafted states are built from. */
inline std::string repeated (const std::string& piece, size_t times)
{
    std::string text;
    text.reserve (piece.size() * times);

    while (times-- > 0)
        text += piece;

    return text;
}
} // namespace lumaris::test
