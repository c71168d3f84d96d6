/*
 * Processes every band along each path for one block. Each band's dry copy is delayed first. Then,
 * for each path, the band samples are packed into lanes of frames piece by piece, upsampled
 * through the path's stages, shaped, delayed to make up latency, brought back down, and unpacked
 * into that path's per-band work buffers. The input, ping and pong arrays are scratch space reused
 * by every path and piece.
 */
#include "BandControls.h"
#include "LaneKernels.h"

using namespace tklumaris::engine;

namespace
{
using Kernels = TKLumarisAudioProcessor::LaneKernels;

// Lanes are channel-major: with four bands, lane 5 is band 1 of channel 1.
int bandOf (int lane) { return lane % TKLumarisAudioProcessor::numBands; }
int channelOf (int lane) { return lane / TKLumarisAudioProcessor::numBands; }

void delayDryBand (TKLumarisAudioProcessor& processor, int band, int numSamples)
{
    auto& dry = processor.bandDryBuffers[(size_t) band];
    auto& line = processor.bandDryDelays[(size_t) band];

    for (int ch = 0; ch < 2; ++ch)
    {
        // The dry copy gets its own buffer, so bandBuffers stay untouched for the paths that read
        // them below.
        dry.copyFrom (ch, 0, processor.bandBuffers[(size_t) band], ch, 0, numSamples);
        auto* samples = dry.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            line.pushSample (ch, samples[i]);
            // Pushing before popping sends each sample through the band's delay line, so the dry
            // copy takes on that line's delay.
            samples[i] = line.popSample (ch);
        }
    }
}

void alignPath (TKLumarisAudioProcessor::Pipeline& pipeline, int numSamples)
{
    // Every path already lands on the plug-in latency; the delay only has work
    // to do should a design ever leave a path short of it.
    if (pipeline.alignDelay.getDelay() == 0.0f)
        return;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = pipeline.workBuffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            pipeline.alignDelay.pushSample (ch, samples[i]);
            samples[i] = pipeline.alignDelay.popSample (ch);
        }
    }
}

// Whole oversampled samples that bring the path's fractional latency up to the
// plug-in latency, so that it lines up with the dry copies.
void makeUpLatency (Kernels::Path& p, Frame* frames, int numFrames)
{
    const auto length = p.makeup.size();
    // An empty makeup line means the path needs no whole-sample delay.
    if (length == 0)
        return;

    auto pos = p.makeupPos;
    for (int i = 0; i < numFrames; ++i)
    {
        // Swapping with the circular line outputs the frame stored length frames earlier and
        // stores the new frame in its place. makeupPos carries the position across pieces and
        // blocks, so with length 3 a frame leaves exactly three frames later.
        std::swap (p.makeup[pos], frames[i]);
        pos = pos + 1 == length ? 0 : pos + 1;
    }
    p.makeupPos = pos;
}
} // namespace

void TKLumarisAudioProcessor::processBands (int numSamples)
{
    for (int b = 0; b < numBands; ++b)
        delayDryBand (*this, b, numSamples);

    auto& kernels = *laneKernels;

    // Both paths of a band aim for the same targets, read once per chunk.
    std::array<BandTargets, numBands> targets;
    for (size_t b = 0; b < (size_t) numBands; ++b)
        targets[b] = bandTargets (bandRefs[b], ListenRule::silences);

    for (int p = 0; p < numPaths; ++p)
    {
        auto& path = kernels.paths[(size_t) p];

        for (size_t b = 0; b < (size_t) numBands; ++b)
            aimBandRamps (pipelines[b][(size_t) p], targets[b], [] (Ramp& ramp, float target) { ramp.setTargetValue (target); });

        for (int start = 0; start < numSamples; start += Kernels::piece)
        {
            // The last piece may be shorter than Kernels::piece.
            const auto n = std::min (Kernels::piece, numSamples - start);

            for (int l = 0; l < laneCount; ++l)
            {
                const auto* band = bandBuffers[(size_t) bandOf (l)].getReadPointer (channelOf (l), start);
                for (int i = 0; i < n; ++i)
                    kernels.input[(size_t) i].lane[l] = band[i];
            }

            auto* from = kernels.input.data();
            auto* to = kernels.ping.data();
            auto length = n;

            for (auto& stage : path.stages)
            {
                // Each stage doubles the length and writes into whichever of ping and pong it did
                // not read. With two stages, n frames go from input to ping (2n frames), then to
                // pong (4n frames).
                stage.up (from, to, length);
                length *= 2;
                from = to;
                to = (to == kernels.ping.data()) ? kernels.pong.data() : kernels.ping.data();
            }

            auto* oversampled = from;
            shapeLanes (*this, p, oversampled, length);
            // The makeup runs at the oversampled rate, so it can add delay finer than one output
            // sample.
            makeUpLatency (path, oversampled, length);

            for (auto stage = path.stages.rbegin(); stage != path.stages.rend(); ++stage)
            {
                length /= 2;
                // The final down stage, where length is back to n, writes into input, which is no
                // longer needed. The other stages go to the free scratch buffer, so no stage
                // writes over what it reads. With two stages: pong goes to ping, then ping goes to
                // input.
                auto* target = length == n ? kernels.input.data() : to;
                stage->down (from, target, length);
                to = from;
                from = target;
            }

            for (int l = 0; l < laneCount; ++l)
            {
                auto* work = pipelines[(size_t) bandOf (l)][(size_t) p].workBuffer.getWritePointer (channelOf (l), start);
                for (int i = 0; i < n; ++i)
                    work[i] = from[i].lane[l];
            }
        }

        for (int b = 0; b < numBands; ++b)
            alignPath (pipelines[(size_t) b][(size_t) p], numSamples);
    }
}

