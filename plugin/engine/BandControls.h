#pragma once

#include "../core/PluginProcessor.h"
#include "EngineMaths.h"
#include "LiveValues.h"
#include "OutputStage.h"

/** Where each band's ramps aim: one mapping from the band's parameters to
    the targets of its chain, for preparation and for every chunk. */
namespace tklumaris::engine
{
/** Whether a band in Listen is silenced.  Every chunk silences it; the
    start values that preparation gives do not, so a band that is in Listen
    when the engine is prepared starts at its own mix and glides to silence
    over the first chunk, as any switch into Listen does. */
enum class ListenRule
{
    ignored,
    silences
};

/** One target per BandControl. */
using BandTargets = std::array<float, BandControl::count>;

constexpr int lastDriveType = 2;
constexpr int lastStereoType = 2;

/** One band's parameters as its chain uses them; as constructed, the defaults. */
struct BandSettings
{
    std::array<float, BandControl::numValues> values = bandValueDefaults;
    int driveType = firstChoice;
    int stereoType = firstChoice;
    int muteSolo = normal;
    bool bypassed = false;
};

inline BandSettings liveBandSettings (const BandParameterRefs& refs) noexcept
{
    BandSettings s;
    for (size_t c = 0; c < s.values.size(); ++c)
        s.values[c] = liveValue (*refs.rawValues[c], bandValueDefaults[c]);

    s.driveType = liveChoice (*refs.rawDriveType, lastDriveType);
    s.stereoType = liveChoice (*refs.rawStereoType, lastStereoType);
    s.muteSolo = liveMuteSolo (refs);
    s.bypassed = liveSwitch (*refs.rawBandBypass);
    return s;
}

inline BandTargets bandTargets (const BandSettings& s, ListenRule listenRule) noexcept
{
    const auto value = [&s] (int control) { return s.values[(size_t) control]; };
    const auto listening = listenRule == ListenRule::silences && s.muteSolo == listen;
    const auto silenced = s.bypassed || listening;
    const auto weight = [] (bool chosen) { return chosen ? 1.0f : 0.0f; };

    BandTargets t {};
    t[BandControl::drive] = value (BandControl::drive);
    t[BandControl::punch] = value (BandControl::punch);
    t[BandControl::stereo] = value (BandControl::stereo);
    t[BandControl::diffuse] = value (BandControl::diffuse);
    // The band output ramp runs in gain, not in dB.
    t[BandControl::bandOutput] = gainFromDecibels (value (BandControl::bandOutput));
    t[BandControl::bandMix] = silenced ? 0.0f : value (BandControl::bandMix);
    t[BandControl::softWeight] = weight (s.driveType == 0);
    t[BandControl::warmWeight] = weight (s.driveType == 1);
    t[BandControl::hardWeight] = weight (s.driveType == 2);
    t[BandControl::haasWeight] = weight (s.stereoType == 1);
    t[BandControl::spreadWeight] = weight (s.stereoType == 2);
    return t;
}

inline BandTargets bandTargets (const BandParameterRefs& refs, ListenRule listenRule) noexcept
{
    return bandTargets (liveBandSettings (refs), listenRule);
}

/** A chain's ramps in BandControl order. */
template <typename Pipeline>
std::array<TKLumarisAudioProcessor::Ramp*, BandControl::count> bandRamps (Pipeline& p) noexcept
{
    return { &p.driveRamp, &p.punchRamp, &p.stereoRamp, &p.diffuseRamp, &p.bandGainRamp, &p.bandMixRamp,
             &p.softWeight, &p.warmWeight, &p.hardWeight, &p.haasWeight, &p.spreadWeight };
}

/** Hands each of a chain's ramps its target: aim (ramp, target). */
template <typename Pipeline, typename Aim>
void aimBandRamps (Pipeline& p, const BandTargets& targets, Aim&& aim) noexcept
{
    aimRamps (bandRamps (p), targets, aim);
}
} // namespace tklumaris::engine
