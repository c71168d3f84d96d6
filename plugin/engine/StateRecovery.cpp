#include "StateRecovery.h"
#include "BandControls.h"
#include "GlobalControls.h"
#include "LaneKernels.h"
#include "OutputStage.h"

using namespace tklumaris::engine;

namespace
{
using Processor = TKLumarisAudioProcessor;
using Ramp = Processor::Ramp;

/** The sum of one or more values.  It is finite exactly when they all are,
    unless they are huge enough to overflow (far beyond anything the engine
    holds), and then the exact check that follows only finds nothing to mend.
    Longer arrays are added in four independent partial sums, which the
    compiler keeps in one vector register. */
float sumOf (const float* values, size_t count) noexcept
{
    if (count < 4)
    {
        auto sum = values[0];
        for (size_t i = 1; i < count; ++i)
            sum += values[i];
        return sum;
    }

    float partial[4] { values[0], values[1], values[2], values[3] };
    const auto whole = count - count % 4;
    for (size_t i = 4; i < whole; i += 4)
        for (size_t j = 0; j < 4; ++j)
            partial[j] += values[i + j];

    for (size_t i = whole; i < count; ++i)
        partial[0] += values[i];

    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

/** Calls visit (values, count) for each recursive state of the engine: what,
    once non-finite, would stay so. */
template <typename Visit>
void forEachState (Processor& p, Visit&& visit)
{
    visit (&p.crossoverState[0][0][0], std::size (p.crossoverState) * std::size (p.crossoverState[0]) * 2);
    visit (&p.dryMeanSquare, size_t { 1 });
    visit (&p.wetMeanSquare, size_t { 1 });

    for (auto& band : p.pipelines)
        for (auto& pipeline : band)
            for (auto* state : { pipeline.fastEnvelope, pipeline.slowEnvelope, pipeline.diffuseLowpass,
                                 pipeline.dcBlockIn, pipeline.dcBlockOut })
                visit (state, size_t { 2 });
}

/** Calls visit (ramp, fallback) for every ramp, where fallback() gives the
    value the ramp holds when its parameters are at their defaults. */
template <typename Visit>
void forEachRamp (Processor& p, Visit&& visit)
{
    for (auto& band : p.pipelines)
        for (auto& pipeline : band)
        {
            const auto ramps = bandRamps (pipeline);
            for (size_t c = 0; c < ramps.size(); ++c)
                visit (*ramps[c], [c] { return bandTargets (BandSettings {}, ListenRule::ignored)[c]; });
        }

    for (size_t k = 0; k < (size_t) Processor::numCrossovers; ++k)
    {
        visit (p.crossoverFrequency[k], [k] { return tklumaris::crossoverDefaults[k]; });
        visit (p.crossoverOrder[k], []
        {
            return (float) crossoverStageCount ((float) tklumaris::defaultSlopeIndex, (float) firstChoice);
        });
    }

    const auto heard = [] { return 1.0f; };
    for (auto& audibility : p.bandAudibility)
        visit (audibility, heard);

    const auto ramps = globalRamps (p);
    for (size_t r = 0; r < ramps.size(); ++r)
        visit (*ramps[r], [r] { return globalTargets (GlobalSettings {})[r]; });

    // Auto gain takes up where its detectors, finite by now, point.
    visit (p.autoGainValue, [&p]
    {
        return autoGainTarget (liveSwitch (*p.rawAutoGain), p.dryMeanSquare, p.wetMeanSquare);
    });
}

/** Empties every line that samples pass through, as preparation leaves them,
    without allocating; the plug-in's dry line is kept. */
void clearLines (Processor& p) noexcept
{
    for (size_t b = 0; b < (size_t) Processor::numBands; ++b)
    {
        p.bandDryDelays[b].reset();

        for (auto& pipeline : p.pipelines[b])
        {
            std::fill (pipeline.midHistory.begin(), pipeline.midHistory.end(), 0.0f);
            pipeline.alignDelay.reset();
        }
    }

    auto& kernels = *p.laneKernels;
    for (auto& path : kernels.paths)
    {
        for (auto& stage : path.stages)
            stage.reset();

        std::fill (path.makeup.begin(), path.makeup.end(), Frame {});

        // Laid-out controls and what is derived from them are worked out again.
        auto& settled = path.controls.settled;
        std::fill (&settled[0][0], &settled[0][0] + std::size (settled) * std::size (settled[0]), false);
    }

    for (auto& cache : kernels.driveCache)
        cache.valid = false;
}
} // namespace

void tklumaris::engine::recoverFromNonFiniteState (Processor& p) noexcept
{
    // Every recursive state is checked, and the ramps that act after the
    // auto-gain detectors.  The other ramps and every line feed the wet
    // signal, and with it the wet detector, even where their weight is 0
    // (0 times NaN is NaN): whatever they carry that is not finite is found
    // in a state one chunk later at most, and repaired below with the rest.
    float sum = 0.0f;
    forEachState (p, [&sum] (const float* values, size_t count) { sum += sumOf (values, count); });
    for (auto* ramp : { &p.autoGainValue, &p.mixAmount, &p.outputGain, &p.bypassBlend })
        sum += ramp->getCurrentValue() + ramp->getTargetValue();

    if (std::isfinite (sum))
        return;

    // The two auto-gain detectors are compared with each other, so they start
    // again together; had one of them alone started again from silence, auto
    // gain would swing far out while it caught up.
    bool stateBroken = ! std::isfinite (p.dryMeanSquare) || ! std::isfinite (p.wetMeanSquare);
    if (stateBroken)
        p.dryMeanSquare = p.wetMeanSquare = 0.0f;

    // Of the other states only the broken values start again from silence;
    // the rest carry on, so that damage to one value costs as little as it can.
    forEachState (p, [&stateBroken] (float* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (! std::isfinite (values[i]))
            {
                values[i] = 0.0f;
                stateBroken = true;
            }
        }
    });

    forEachRamp (p, [] (Ramp& ramp, auto&& fallback)
    {
        const auto target = ramp.getTargetValue();
        if (! std::isfinite (ramp.getCurrentValue()) || ! std::isfinite (target))
            ramp.setCurrentAndTargetValue (std::isfinite (target) ? target : fallback());
    });

    // Whatever broke a state may have left bad samples on their way to it.
    if (stateBroken)
        clearLines (p);
}
