#pragma once

#include "../core/PluginProcessor.h"
#include "BandSplit.h"
#include "LiveValues.h"

/** Where the global ramps aim: one mapping from the global parameters to the
    targets of the crossovers and of input gain, output gain, mix, quality
    blend and bypass, for preparation, for every chunk and for a ramp that
    has to start again from the defaults. */
namespace tklumaris::engine
{
/** The global values the output ramps follow, in their own units; as
    constructed, the defaults. */
struct GlobalSettings
{
    float inputGain = defaultInputGain;
    float outputGain = defaultOutputGain;
    float mix = defaultMix;
    float hq = switchOff;
    float bypass = switchOff;
};

inline GlobalSettings liveGlobalSettings (const TKLumarisAudioProcessor& p) noexcept
{
    return { liveValue (*p.rawInput, defaultInputGain), liveValue (*p.rawOutput, defaultOutputGain),
             liveValue (*p.rawMix, defaultMix), liveValue (*p.rawHq, switchOff), liveValue (*p.rawBypass, switchOff) };
}

/** One target per ramp of globalRamps. */
using GlobalTargets = std::array<float, 5>;

/** The host's bypass holds the bypass ramp at 1, whatever the plug-in's own
    "bypass" says. */
inline GlobalTargets globalTargets (const GlobalSettings& s, bool hostBypassed = false) noexcept
{
    return { gainFromDecibels (s.inputGain), gainFromDecibels (s.outputGain), s.mix * 0.01f, s.hq,
             hostBypassed ? 1.0f : s.bypass };
}

inline std::array<TKLumarisAudioProcessor::Ramp*, 5> globalRamps (TKLumarisAudioProcessor& p) noexcept
{
    return { &p.inputGain, &p.outputGain, &p.mixAmount, &p.hqBlend, &p.bypassBlend };
}

/** A crossover's frequency as its parameter holds it, in Hz. */
inline float liveCrossoverFrequency (const TKLumarisAudioProcessor& p, size_t crossover) noexcept
{
    return liveValue (*p.rawXover[crossover], crossoverDefaults[crossover]);
}

/** The number of one-pole stages a crossover's slope and the split style ask for. */
inline float liveCrossoverOrder (const TKLumarisAudioProcessor& p, size_t crossover) noexcept
{
    return (float) crossoverStageCount (liveValue (*p.rawSlope[crossover], (float) defaultSlopeIndex),
                                        liveValue (*p.rawSplitStyle, (float) firstChoice));
}
} // namespace tklumaris::engine
