#pragma once

#include "../core/PluginProcessor.h"
#include "Drive.h"
#include "Oversampler.h"

#include <array>
#include <vector>

/** Working memory of the oversampled paths.  Each path runs the four bands'
    left and right channels side by side in the eight lanes of a frame; the
    per-band state (ramps, envelopes, filters, mid history) stays in the
    band's Pipeline and is gathered into lanes for each block. */
struct TKLumarisAudioProcessor::LaneKernels
{
    using Frame = tklumaris::engine::Frame;

    /** Host samples per pass through the filters, so a pass stays in the cache. */
    static constexpr int piece = 64;
    /** Oversampled frames whose controls are laid out at a time. */
    static constexpr int controlSpan = 32;

    /** The band controls, laid out in tklumaris::BandControl order. */
    static constexpr int numControls = tklumaris::BandControl::count;

    /** Per-frame, per-lane values of the band controls, and what is derived
        from them; refilled only where a ramp moves or its target changed. */
    struct Controls
    {
        Frame value[numControls][controlSpan];
        Frame driveAmount[controlSpan], driveGain[controlSpan], driveMakeup[controlSpan];
        Frame driveBias[controlSpan], driveBiasTanh[controlSpan], diffusion[controlSpan], diffusionMakeup[controlSpan];
        Frame curveBias[controlSpan], curveOffset[controlSpan];
        bool settled[numControls][numBands] {};
        float settledAt[numControls][numBands] {};
        bool nonZero[numControls][numBands] {};
    };

    struct Path
    {
        int factor = 1;
        std::vector<tklumaris::engine::HalfBandStage> stages;
        std::vector<Frame> makeup;
        size_t makeupPos = 0;
        Controls controls;
    };

    /** The drive coefficients of the value each band last asked for. */
    struct DriveCache
    {
        tklumaris::engine::DriveShape shape;
        float drive = 0.0f;
        bool valid = false;
    };

    std::array<Path, numPaths> paths;
    std::array<DriveCache, numBands> driveCache;
    std::vector<Frame> input, ping, pong;
};

namespace tklumaris::engine
{
/** Runs the per-sample chain of every band of one path over oversampled frames, in place. */
void shapeLanes (TKLumarisAudioProcessor&, int path, Frame* frames, int numFrames);
} // namespace tklumaris::engine
