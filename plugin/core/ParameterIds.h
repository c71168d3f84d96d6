#pragma once

#include <array>

namespace tklumaris
{
/** The four macro IDs in macro order: macro index k means this order everywhere. */
inline constexpr std::array<const char*, 4> macroIds { "drive", "punch", "stereo", "diffuse" };

/** Crossover defaults in Hz, lowest crossover first. */
inline constexpr std::array<float, 3> crossoverDefaults { 76.0f, 1483.0f, 10412.0f };

inline constexpr int numPrograms = 111;
} // namespace tklumaris
