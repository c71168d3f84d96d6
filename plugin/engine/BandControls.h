#pragma once

#include "../core/PluginProcessor.h"
#include "EngineMaths.h"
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

inline BandTargets bandTargets (const BandParameterRefs& refs, ListenRule listenRule) noexcept
{
    const auto value = [&refs] (int control) { return refs.rawValues[(size_t) control]->load(); };
    const auto driveType = (int) refs.rawDriveType->load();
    const auto stereoType = (int) refs.rawStereoType->load();
    const auto listening = listenRule == ListenRule::silences && (int) refs.rawMuteSolo->load() == listen;
    const auto silenced = isOn (refs.rawBandBypass->load()) || listening;
    const auto weight = [] (bool chosen) { return chosen ? 1.0f : 0.0f; };

    BandTargets t {};
    t[BandControl::drive] = value (BandControl::drive);
    t[BandControl::punch] = value (BandControl::punch);
    t[BandControl::stereo] = value (BandControl::stereo);
    t[BandControl::diffuse] = value (BandControl::diffuse);
    // The band output ramp runs in gain, not in dB.
    t[BandControl::bandOutput] = gainFromDecibels (value (BandControl::bandOutput));
    t[BandControl::bandMix] = silenced ? 0.0f : value (BandControl::bandMix);
    t[BandControl::softWeight] = weight (driveType == 0);
    t[BandControl::warmWeight] = weight (driveType == 1);
    t[BandControl::hardWeight] = weight (driveType == 2);
    t[BandControl::haasWeight] = weight (stereoType == 1);
    t[BandControl::spreadWeight] = weight (stereoType == 2);
    return t;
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
    const auto ramps = bandRamps (p);

    for (size_t c = 0; c < ramps.size(); ++c)
        aim (*ramps[c], targets[c]);
}
} // namespace tklumaris::engine
