// The lane loops clamp with selects.  While floating-point traps count as side
// effects GCC will not turn such a select into vector code; this engine never
// enables traps, so it tells GCC so (before any inline function is seen, so
// that everything inlined here is compiled alike).
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC optimize ("no-trapping-math")
#endif

#include "BandControls.h"
#include "Diffusion.h"
#include "Drive.h"
#include "LaneKernels.h"
#include "Punch.h"
#include "Stereo.h"

using namespace tklumaris::engine;
using tklumaris::BandControl;

namespace
{
using Kernels = TKLumarisAudioProcessor::LaneKernels;
using Ramp = TKLumarisAudioProcessor::Ramp;
constexpr int numBands = TKLumarisAudioProcessor::numBands;

void setBand (Frame& frame, int band, float value)
{
    frame.lane[band] = value;
    frame.lane[band + numBands] = value;
}

/** Lays out one band's ramp over the next frames.  A settled ramp keeps the
    frames it filled before; a moving one is stepped exactly as it would be
    sample by sample.  Returns whether anything changed. */
bool fillControl (Kernels::Controls& controls, int control, int band, Ramp& ramp, int numFrames)
{
    auto& settled = controls.settled[control][band];
    auto* frames = controls.value[control];

    if (! ramp.isSmoothing())
    {
        const auto value = ramp.getTargetValue();
        if (settled && controls.settledAt[control][band] == value)
            return false;

        for (int i = 0; i < Kernels::controlSpan; ++i)
            setBand (frames[i], band, value);

        settled = true;
        controls.settledAt[control][band] = value;
        controls.nonZero[control][band] = value != 0.0f;
        return true;
    }

    bool nonZero = false;
    for (int i = 0; i < numFrames; ++i)
    {
        const auto value = ramp.getNextValue();
        setBand (frames[i], band, value);
        nonZero = nonZero || value != 0.0f;
    }

    settled = false;
    controls.nonZero[control][band] = nonZero;
    return true;
}

bool anyBand (const Kernels::Controls& controls, int control)
{
    for (int b = 0; b < numBands; ++b)
        if (controls.nonZero[control][b])
            return true;
    return false;
}

/** Whether every band has at most one of the two tanh curves in use. */
bool softAndWarmApart (const Kernels::Controls& controls)
{
    for (int b = 0; b < numBands; ++b)
        if (controls.nonZero[BandControl::softWeight][b] && controls.nonZero[BandControl::warmWeight][b])
            return false;
    return true;
}

/** y for each lane: the three drive curves weighted by the band's type blend.
    Where no band blends soft with warm, one tanh serves both: the warm curve
    is the soft one with a bias and its offset taken away.  Inlined, so that
    it is built for the same processor as its caller. */
template <bool oneTanh>
forcedinline void driveCurves (const Kernels::Controls& controls, const Frame* shaped, Frame* curved, int span)
{
    for (int i = 0; i < span; ++i)
    {
        const auto& d = controls.driveAmount[i];
        const auto& gain = controls.driveGain[i];
        const auto& k = controls.driveMakeup[i];
        const auto& bias = controls.driveBias[i];
        const auto& biasTanh = controls.driveBiasTanh[i];
        const auto& softW = controls.value[BandControl::softWeight][i];
        const auto& warmW = controls.value[BandControl::warmWeight][i];
        const auto& hardW = controls.value[BandControl::hardWeight][i];
        const auto& x = shaped[i].lane;

        LUMARIS_LANES
        for (int l = 0; l < laneCount; ++l)
        {
            const auto hard = hardCurve (x[l], gain.lane[l], k.lane[l], d.lane[l]);

            if constexpr (oneTanh)
            {
                const auto curve = warmCurve (x[l], gain.lane[l], k.lane[l], d.lane[l], controls.curveBias[i].lane[l], controls.curveOffset[i].lane[l]);
                curved[i].lane[l] = (softW.lane[l] + warmW.lane[l]) * curve + hardW.lane[l] * hard;
            }
            else
            {
                const auto soft = softCurve (x[l], gain.lane[l], k.lane[l], d.lane[l]);
                const auto warm = warmCurve (x[l], gain.lane[l], k.lane[l], d.lane[l], bias.lane[l], biasTanh.lane[l]);
                curved[i].lane[l] = softW.lane[l] * soft + warmW.lane[l] * warm + hardW.lane[l] * hard;
            }
        }
    }
}

void layOutControls (TKLumarisAudioProcessor& processor, int path, int numFrames, float rate)
{
    auto& kernels = *processor.laneKernels;
    auto& controls = kernels.paths[(size_t) path].controls;

    for (int b = 0; b < numBands; ++b)
    {
        auto& p = processor.pipelines[(size_t) b][(size_t) path];
        const auto ramps = bandRamps (p);
        bool changed[Kernels::numControls];
        for (int c = 0; c < Kernels::numControls; ++c)
            changed[c] = fillControl (controls, c, b, *ramps[(size_t) c], numFrames);

        // The drive and diffusion coefficients are pure functions of their
        // controls, so they are worked out again only where a control moved.
        if (changed[BandControl::drive])
        {
            const auto span = controls.settled[BandControl::drive][b] ? Kernels::controlSpan : numFrames;
            auto& cache = kernels.driveCache[(size_t) b];
            for (int i = 0; i < span; ++i)
            {
                const auto drive = controls.value[BandControl::drive][i].lane[b];
                if (drive != cache.drive || ! cache.valid)
                    cache = { makeDriveShape (drive), drive, true };

                setBand (controls.driveAmount[i], b, cache.shape.amount);
                setBand (controls.driveGain[i], b, cache.shape.gain);
                setBand (controls.driveMakeup[i], b, cache.shape.makeup);
                setBand (controls.driveBias[i], b, cache.shape.bias);
                setBand (controls.driveBiasTanh[i], b, cache.shape.biasTanh);
            }
        }

        // The bias and offset of the one tanh that serves a band's soft or warm curve.
        if (changed[BandControl::drive] || changed[BandControl::warmWeight])
        {
            const auto whole = controls.settled[BandControl::drive][b] && controls.settled[BandControl::warmWeight][b];
            for (int i = 0; i < (whole ? Kernels::controlSpan : numFrames); ++i)
            {
                const auto warm = controls.value[BandControl::warmWeight][i].lane[b] != 0.0f;
                setBand (controls.curveBias[i], b, warm ? controls.driveBias[i].lane[b] : 0.0f);
                setBand (controls.curveOffset[i], b, warm ? controls.driveBiasTanh[i].lane[b] : 0.0f);
            }
        }

        if (changed[BandControl::diffuse])
        {
            const auto span = controls.settled[BandControl::diffuse][b] ? Kernels::controlSpan : numFrames;
            for (int i = 0; i < span; ++i)
            {
                const auto diffuse = controls.value[BandControl::diffuse][i].lane[b] * 0.01f;
                setBand (controls.diffusion[i], b, diffusionCoefficient (diffuse, rate));
                setBand (controls.diffusionMakeup[i], b, diffusionMakeup (diffuse));
            }
        }
    }
}

} // namespace

// The per-sample chain at the oversampled rate, all four bands and both
// channels at once: stereo stage, then punch, diffusion, the drive curves, a
// DC blocker on what the drive added, band gain and band mix.  Each lane leaves
// the wet difference (processed band minus the band as it came in) so that
// the dry copy carries the rest.
LUMARIS_VECTOR_CLONES void tklumaris::engine::shapeLanes (TKLumarisAudioProcessor& processor, int path, Frame* frames, int numFrames)
{
    auto& kernels = *processor.laneKernels;
    auto& pipelines = processor.pipelines;
    auto& controls = kernels.paths[(size_t) path].controls;
    const auto rate = (float) processor.sampleRate.load() * (float) kernels.paths[(size_t) path].factor;
    const auto pole = dcBlockerPole (rate);
    const auto fastUp = onePoleCoefficient (fastAttackSeconds, rate), fastDown = onePoleCoefficient (fastReleaseSeconds, rate);
    const auto slowUp = onePoleCoefficient (slowAttackSeconds, rate), slowDown = onePoleCoefficient (slowReleaseSeconds, rate);
    const auto haasTap = tapDelay (haasDelaySeconds, rate);
    const auto shortSpreadTap = tapDelay (spreadShortDelaySeconds, rate);
    const auto longSpreadTap = tapDelay (spreadLongDelaySeconds, rate);

    float* history[numBands];
    for (int b = 0; b < numBands; ++b)
        history[b] = pipelines[(size_t) b][(size_t) path].midHistory.data();
    const auto historyLength = pipelines[0][(size_t) path].midHistory.size();
    auto writePos = pipelines[0][(size_t) path].midWritePos;
    auto tapIndex = [&] (size_t delay) { return writePos >= delay ? writePos - delay : writePos + historyLength - delay; };

    Frame fast, slow, lowpass, blockIn, blockOut;
    for (int l = 0; l < laneCount; ++l)
    {
        const auto& p = pipelines[(size_t) (l % numBands)][(size_t) path];
        const auto ch = l / numBands;
        fast.lane[l] = p.fastEnvelope[ch];
        slow.lane[l] = p.slowEnvelope[ch];
        lowpass.lane[l] = p.diffuseLowpass[ch];
        blockIn.lane[l] = p.dcBlockIn[ch];
        blockOut.lane[l] = p.dcBlockOut[ch];
    }

    // Three passes per span of frames: the recursive stages first (stereo
    // stage, punch detector, diffusion lowpass), then the stateless curves,
    // whose frames do not wait for each other, then the DC blocker and output.
    Frame shaped[Kernels::controlSpan], lowpassed[Kernels::controlSpan], curved[Kernels::controlSpan];
    Frame fastFollowed[Kernels::controlSpan], slowFollowed[Kernels::controlSpan];

    for (int first = 0; first < numFrames; first += Kernels::controlSpan)
    {
        const auto span = std::min (Kernels::controlSpan, numFrames - first);
        layOutControls (processor, path, span, rate);
        auto* block = frames + first;

        for (int i = 0; i < span; ++i)
        {
            const auto& in = block[i];
            const auto& stereoControl = controls.value[BandControl::stereo][i];
            const auto& haas = controls.value[BandControl::haasWeight][i];
            const auto& spread = controls.value[BandControl::spreadWeight][i];
            const auto haasAt = tapIndex (haasTap), shortAt = tapIndex (shortSpreadTap), longAt = tapIndex (longSpreadTap);
            auto& x = shaped[i].lane;

            for (int b = 0; b < numBands; ++b)
            {
                auto* h = history[b];
                const auto mid = (in.lane[b] + in.lane[b + numBands]) * 0.5f;
                h[writePos] = mid;
                const auto delayed = delayedMid (haas.lane[b], spread.lane[b], h[haasAt], h[shortAt], h[longAt]);
                const auto side = (in.lane[b] - in.lane[b + numBands]) * 0.5f;
                const auto newSide = shapedSide (side, stereoControl.lane[b] * 0.01f, delayed);
                x[b] = mid + newSide;
                x[b + numBands] = mid - newSide;
            }

            writePos = writePos + 1 == historyLength ? 0 : writePos + 1;

            LUMARIS_LANES
            for (int l = 0; l < laneCount; ++l)
            {
                const auto level = std::abs (x[l]);
                fast.lane[l] = followEnvelope (fast.lane[l], level, fastUp, fastDown);
                slow.lane[l] = followEnvelope (slow.lane[l], level, slowUp, slowDown);
                fastFollowed[i].lane[l] = fast.lane[l];
                slowFollowed[i].lane[l] = slow.lane[l];
            }
        }

        // The punch gain waits on a division; out of the envelopes' loop it no
        // longer holds up the next frame.
        for (int i = 0; i < span; ++i)
        {
            const auto& punch = controls.value[BandControl::punch][i];
            const auto& fe = fastFollowed[i].lane;
            const auto& se = slowFollowed[i].lane;
            auto& x = shaped[i].lane;

            LUMARIS_LANES
            for (int l = 0; l < laneCount; ++l)
                x[l] *= punchGain (fe[l], se[l], punch.lane[l] * 0.01f);
        }

        for (int i = 0; i < span; ++i)
        {
            const auto& beta = controls.diffusion[i];
            const auto& x = shaped[i].lane;

            LUMARIS_LANES
            for (int l = 0; l < laneCount; ++l)
            {
                lowpass.lane[l] = lowpass.lane[l] + (x[l] - lowpass.lane[l]) * beta.lane[l];
                lowpassed[i].lane[l] = lowpass.lane[l];
            }
        }

        if (anyBand (controls, BandControl::diffuse))
        {
            for (int i = 0; i < span; ++i)
            {
                const auto& diffuse = controls.value[BandControl::diffuse][i];
                const auto& makeup = controls.diffusionMakeup[i];
                auto& x = shaped[i].lane;
                const auto& lp = lowpassed[i].lane;

                LUMARIS_LANES
                for (int l = 0; l < laneCount; ++l)
                {
                    const auto df = diffuse.lane[l] * 0.01f;
                    const auto added = diffusionAddition (lp[l], df, makeup.lane[l]);
                    x[l] = df > 0.0f ? x[l] + added : x[l];
                }
            }
        }

        if (anyBand (controls, BandControl::drive))
        {
            if (softAndWarmApart (controls))
                driveCurves<true> (controls, shaped, curved, span);
            else
                driveCurves<false> (controls, shaped, curved, span);
        }
        else
        {
            // Undriven, every curve is the signal itself.
            for (int i = 0; i < span; ++i)
            {
                const auto& softW = controls.value[BandControl::softWeight][i];
                const auto& warmW = controls.value[BandControl::warmWeight][i];
                const auto& hardW = controls.value[BandControl::hardWeight][i];
                const auto& x = shaped[i].lane;

                LUMARIS_LANES
                for (int l = 0; l < laneCount; ++l)
                    curved[i].lane[l] = softW.lane[l] * x[l] + warmW.lane[l] * x[l] + hardW.lane[l] * x[l];
            }
        }

        for (int i = 0; i < span; ++i)
        {
            const auto& bandGain = controls.value[BandControl::bandOutput][i];
            const auto& bandMix = controls.value[BandControl::bandMix][i];
            const auto& x = shaped[i].lane;
            const auto& y = curved[i].lane;
            auto& out = block[i].lane;

            LUMARIS_LANES
            for (int l = 0; l < laneCount; ++l)
            {
                const auto added = y[l] - x[l];
                const auto blocked = added - blockIn.lane[l] + pole * blockOut.lane[l];
                blockIn.lane[l] = added;
                blockOut.lane[l] = blocked;
                out[l] = ((x[l] + blocked) * bandGain.lane[l] - out[l]) * (bandMix.lane[l] * 0.01f);
            }
        }
    }

    for (int l = 0; l < laneCount; ++l)
    {
        auto& p = pipelines[(size_t) (l % numBands)][(size_t) path];
        const auto ch = l / numBands;
        p.fastEnvelope[ch] = fast.lane[l];
        p.slowEnvelope[ch] = slow.lane[l];
        p.diffuseLowpass[ch] = lowpass.lane[l];
        p.dcBlockIn[ch] = blockIn.lane[l];
        p.dcBlockOut[ch] = blockOut.lane[l];
    }

    for (int b = 0; b < numBands; ++b)
        pipelines[(size_t) b][(size_t) path].midWritePos = writePos;
}
