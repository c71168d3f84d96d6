#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tklumaris
{
/** The controls of one band's chain.  The first six are the band's own
    parameters, in the order of bandValueIds, and index BandParameterRefs; the
    first four of them are also the macro order.  The rest are the weights the
    engine derives from the band's drive type and stereo type. */
struct BandControl
{
    enum Index : int
    {
        drive, punch, stereo, diffuse, bandOutput, bandMix,
        softWeight, warmWeight, hardWeight, haasWeight, spreadWeight,
        count
    };

    static constexpr int numValues = bandMix + 1;
};

/** The ID bases of the band values; band n's ID is the base followed by n. */
inline constexpr std::array<const char*, BandControl::numValues> bandValueIds { "drive", "punch", "stereo", "diffuse",
                                                                                "bandOutput", "bandMix" };

/** The four macro IDs in macro order: macro index k means this order everywhere.
    They are the first four band values' bases, so the macro machinery can index
    a band's values by macro index. */
inline constexpr std::array<const char*, 4> macroIds { bandValueIds[BandControl::drive], bandValueIds[BandControl::punch],
                                                       bandValueIds[BandControl::stereo], bandValueIds[BandControl::diffuse] };
inline constexpr size_t numMacros = macroIds.size();

/** The ID of a numbered parameter: the base followed by the band or crossover number. */
inline juce::String numberedId (const char* base, int number) { return juce::String (base) + juce::String (number); }

/** Crossover defaults in Hz, lowest crossover first. */
inline constexpr std::array<float, 3> crossoverDefaults { 76.0f, 1483.0f, 10412.0f };

/** Defaults of the band values in BandControl order, in their own units; the
    macros share the first four. */
inline constexpr std::array<float, BandControl::numValues> bandValueDefaults { 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f };

/** Defaults of the global values, in their own units. */
inline constexpr float defaultMix = 100.0f;
inline constexpr float defaultInputGain = 0.0f;
inline constexpr float defaultOutputGain = 0.0f;

/** Default slope index of every crossover ("24"); every other choice starts at index 0. */
inline constexpr int defaultSlopeIndex = 3;

inline constexpr int numPrograms = 111;
} // namespace tklumaris
