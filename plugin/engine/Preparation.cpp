/*
 * Sizes and resets the whole engine for one rate and block size. prepareToPlay builds each band's
 * two oversampled pipelines and takes the slowest path's latency, rounded up, as the plug-in
 * latency. It then delays every path and dry copy to that latency, builds the lane kernels, clears
 * the recursive state and starts each ramp at its target so nothing glides in from stale values.
 * The pipelines must be built before the latency is known, and the kernels after it, since their
 * makeup lines depend on maxLatency.
 */
#include "BandControls.h"
#include "GlobalControls.h"
#include "LaneKernels.h"
#include "OutputStage.h"
#include "PreparationBounds.h"
#include "Stereo.h"

using namespace tklumaris::engine;

namespace
{
void startRamp (TKLumarisAudioProcessor::Ramp& ramp, double rate, double seconds, float value)
{
    // reset sets the ramp length for this rate, and setting both values makes the ramp start
    // already at rest.
    ramp.reset (rate, seconds);
    ramp.setCurrentAndTargetValue (value);
}
} // namespace

void TKLumarisAudioProcessor::prepareToPlay (double hostRate, int hostBlockSize)
{
    // An unusable host rate falls back to the rate already stored, so the store and everything
    // after it see one rate.
    const auto sr = usableSampleRate (hostRate, sampleRate.load());
    sampleRate.store (sr);
    maxBlockSize = usableBlockSize (hostBlockSize);
    scopeFifo.reset();
    synchroniseControls();

    dryBuffer.setSize (2, maxBlockSize);
    splitBuffer.setSize (2, maxBlockSize);

    // Every path and dry copy lands on the next whole sample after the slowest
    // path's latency; the 8x path has the same first stages as the 4x one plus
    // a third, so it is the slowest.
    float slowestPath = 0.0f;

    for (int b = 0; b < numBands; ++b)
    {
        bandBuffers[(size_t) b].setSize (2, maxBlockSize);
        bandDryBuffers[(size_t) b].setSize (2, maxBlockSize);

        for (int p = 0; p < numPaths; ++p)
        {
            auto& pipeline = pipelines[(size_t) b][(size_t) p];
            preparePipeline (pipeline, b, p, sr);
            slowestPath = juce::jmax (slowestPath, pipeline.oversampler->getLatencyInSamples());
        }
    }

    // For example, a slowest latency of 11.4 host samples gives a plug-in latency of 12.
    maxLatency = (int) std::ceil (slowestPath);
    const juce::dsp::ProcessSpec spec { sr, (juce::uint32) maxBlockSize, 2 };

    for (int b = 0; b < numBands; ++b)
    {
        auto& bandDelay = bandDryDelays[(size_t) b];
        bandDelay.setMaximumDelayInSamples (maxDelaySamples);
        bandDelay.prepare (spec);
        bandDelay.setDelay ((float) maxLatency);
        bandDelay.reset();

        for (auto& pipeline : pipelines[(size_t) b])
        {
            const auto makeup = latencyMakeupSamples (*pipeline.oversampler, maxLatency);
            const auto factor = (float) pipeline.oversampler->getOversamplingFactor();
            // For example, latency 11.4, factor 4 and maxLatency 12 give makeup round (2.4) = 2
            // oversampled samples, a path latency of 11.9, and an align delay of 0.1.
            const auto pathLatency = pipeline.oversampler->getLatencyInSamples() + (float) makeup / factor;
            pipeline.alignDelay.prepare (spec);
            pipeline.alignDelay.setDelay ((float) maxLatency - pathLatency);
            pipeline.alignDelay.reset();
        }
    }

    // This must come after maxLatency is set, because the makeup line lengths are derived from it.
    prepareLaneKernels();

    dryDelay.prepare (spec);
    dryDelay.setDelay ((float) maxLatency);
    dryDelay.reset();

    setLatencySamples (maxLatency);

    // This clears two values for each crossover stage.
    std::fill (&crossoverState[0][0][0], &crossoverState[0][0][0] + maxCrossoverStages * numCrossovers * 2, 0.0f);
    dryMeanSquare = 0.0f;
    wetMeanSquare = 0.0f;

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
    {
        startRamp (crossoverFrequency[k], sr, crossoverRampSeconds, liveCrossoverFrequency (*this, k));
        startRamp (crossoverOrder[k], sr, crossoverRampSeconds, liveCrossoverOrder (*this, k));
    }

    const auto heard = audibilityTargets (bandRefs);
    for (size_t b = 0; b < (size_t) numBands; ++b)
        startRamp (bandAudibility[b], sr, bandRampSeconds, heard[b]);

    aimRamps (globalRamps (*this), globalTargets (liveGlobalSettings (*this)),
              [sr] (Ramp& ramp, float target) { startRamp (ramp, sr, bandRampSeconds, target); });
    autoGainValue.setCurrentAndTargetValue (1.0f);
    bypassStartPending = true;
}

void TKLumarisAudioProcessor::prepareLaneKernels()
{
    laneKernels = std::make_unique<LaneKernels>();
    auto& kernels = *laneKernels;

    for (size_t p = 0; p < (size_t) numPaths; ++p)
    {
        auto& path = kernels.paths[p];
        const auto& oversampler = *pipelines[0][p].oversampler;
        path.factor = (int) oversampler.getOversamplingFactor();
        // p + 2 stages match the oversampler's 2^(p + 2) factor, as in makePathOversampler.
        path.stages.resize (p + 2);

        for (size_t s = 0; s < path.stages.size(); ++s)
            path.stages[s].prepare (tklumaris::engine::maximumQualityStage ((int) s), LaneKernels::piece << s);

        // Band 0's oversampler stands for every band, since each band's path is made by the same
        // makePathOversampler call.
        path.makeup.assign ((size_t) latencyMakeupSamples (oversampler, maxLatency), {});
        path.makeupPos = 0;
    }

    kernels.input.resize (LaneKernels::piece);
    // ping and pong hold eight frames per piece frame, enough for one piece at 8x.
    kernels.ping.resize ((size_t) LaneKernels::piece * 8);
    kernels.pong.resize ((size_t) LaneKernels::piece * 8);
}

void TKLumarisAudioProcessor::preparePipeline (Pipeline& pipeline, int band, int path, double hostRate)
{
    pipeline.oversampler = makePathOversampler (path);
    pipeline.oversampler->initProcessing ((size_t) maxBlockSize);
    pipeline.oversampler->reset();

    pipeline.workBuffer.setSize (2, maxBlockSize);

    // The pipeline runs at the oversampled rate, so its mid history and ramps are sized and timed
    // at that rate.
    const auto rate = hostRate * (double) pipeline.oversampler->getOversamplingFactor();
    pipeline.midHistory.assign (midHistoryLength (rate), 0.0f);
    pipeline.midWritePos = 0;

    for (auto* state : { pipeline.fastEnvelope, pipeline.slowEnvelope, pipeline.diffuseLowpass,
                         pipeline.dcBlockIn, pipeline.dcBlockOut })
        state[0] = state[1] = 0.0f;

    aimBandRamps (pipeline, bandTargets (bandRefs[(size_t) band], ListenRule::ignored),
                  [rate] (Ramp& ramp, float target) { startRamp (ramp, rate, bandRampSeconds, target); });
}
