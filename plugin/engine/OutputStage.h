#pragma once

#include "../core/PluginProcessor.h"
#include "EngineMaths.h"
#include "LiveValues.h"

/** The output stage: which bands are heard, auto gain and the safety clipper. */
namespace tklumaris::engine
{
enum MuteSolo
{
    normal = 0,
    mute,
    solo,
    soloSafe,
    listen
};

inline int liveMuteSolo (const BandParameterRefs& refs) noexcept
{
    return liveChoice (*refs.rawMuteSolo, listen);
}

inline bool solos (int muteSolo) noexcept { return muteSolo == solo || muteSolo == listen; }

/** 0 or 1: whether a band is heard, given its own state and whether any band solos. */
inline float audibility (int muteSolo, bool anySolo) noexcept
{
    if (muteSolo == mute)
        return 0.0f;

    return (anySolo && muteSolo == normal) ? 0.0f : 1.0f;
}

/** What each band's audibility ramp aims for, from all four mute/solo states. */
inline std::array<float, TKLumarisAudioProcessor::numBands> audibilityTargets (
    const std::array<BandParameterRefs, TKLumarisAudioProcessor::numBands>& bands) noexcept
{
    bool anySolo = false;
    for (auto& refs : bands)
        anySolo = anySolo || solos (liveMuteSolo (refs));

    std::array<float, TKLumarisAudioProcessor::numBands> targets {};
    for (size_t b = 0; b < targets.size(); ++b)
        targets[b] = audibility (liveMuteSolo (bands[b]), anySolo);
    return targets;
}

/** Time constant of the two level detectors that auto gain compares: slow
    enough to follow loudness rather than the waveform. */
constexpr float autoGainDetectorSeconds = 0.3f;

/** The level ratio auto gain aims for: dry over wet, kept within 0.25..4. */
inline float autoGainTarget (bool enabled, float dryMeanSquare, float wetMeanSquare) noexcept
{
    if (! enabled || dryMeanSquare <= 1.0e-9f || wetMeanSquare <= 1.0e-9f)
        return 1.0f;

    const auto ratio = std::sqrt (dryMeanSquare / wetMeanSquare);
    return ratio < 0.25f ? 0.25f : std::min (ratio, 4.0f);
}

/** How far auto gain moves towards its target each sample: a step of 7.2 /
    rate, the same 139 ms glide at every rate. */
inline float autoGainGlideStep (float rate) noexcept
{
    return (48000.0f / rate) * 0.00015f;
}

/** The safety clipper's bound, a little under full scale. */
constexpr float limiterCeiling = 0.988f;
} // namespace tklumaris::engine
