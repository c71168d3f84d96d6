/*
 * Builds the JUCE oversampler for each path, and a polyphase half-band stage that runs JUCE's
 * equiripple designs on eight lanes at once. prepare designs both filters, reduces each to its
 * symmetric non-zero taps and sizes delay lines that hold history frames ahead of each block. up
 * and down write the new frames after that history, convolve them, add the centre tap, and then
 * move the newest history to the front for the next call. prepare must run before up or down, and
 * numFrames must never exceed the prepared maximum, or the lines overrun.
 */
#include "Oversampler.h"

#include <algorithm>

namespace tklumaris::engine
{
namespace
{
std::vector<float> designHalfBand (float transition, float stopband)
{
    // The design holds order + 1 coefficients, all of which are copied out.
    auto design = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transition, stopband);
    const auto* raw = design->getRawCoefficients();
    return { raw, raw + design->getFilterOrder() + 1 };
}
} // namespace

std::unique_ptr<juce::dsp::Oversampling<float>> makePathOversampler (int path)
{
    // The factor argument is a count of 2x stages: 2 + path gives 4x for path 0 and 8x for path 1;
    // true asks for maximum quality and false leaves integer-latency compensation off.
    return std::make_unique<juce::dsp::Oversampling<float>> (
        2, (size_t) (2 + path), juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
}

int latencyMakeupSamples (const juce::dsp::Oversampling<float>& oversampler, int pluginLatency)
{
    const auto factor = (float) oversampler.getOversamplingFactor();
    // The shortfall is in host samples and is scaled to the oversampled rate; for example, latency
    // 7.3, plugin latency 8 and factor 4 give round (0.7 x 4) = 3.
    return juce::roundToInt (((float) pluginLatency - oversampler.getLatencyInSamples()) * factor);
}

HalfBandSettings maximumQualityStage (int index)
{
    // Written as JUCE writes them, in single precision, so the designs match.
    const auto first = index == 0 ? 0.5f : 1.0f;
    // Stage 0 gets transitions 0.05 and 0.06 at -90 and -75 dB, and stage 1 gets 0.10 and 0.12 at
    // -80 and -65 dB; each later stage gains 10 dB.
    return { 0.10f * first, -90.0f + 10.0f * (float) index, 0.12f * first, -75.0f + 10.0f * (float) index };
}

// The filter of length N sees its input at the even positions of a line of N
// values, position k holding the input from (N - 1 - k) / 2 samples ago; the
// odd positions stay zero.  Pairs (k, N - 1 - k) share a coefficient.
HalfBandStage::Taps HalfBandStage::makeTaps (const std::vector<float>& design)
{
    Taps taps;
    const auto length = (int) design.size();
    const auto half = length / 2;

    // For a design of 7 coefficients, k = 0 pairs design[0] with delays 0 and 3, and k = 2 pairs
    // design[2] with delays 1 and 2.
    for (int k = 0; k < half; k += 2)
    {
        taps.coefficient.push_back (design[(size_t) k]);
        taps.nearDelay.push_back (k / 2);
        taps.farDelay.push_back ((length - 1 - k) / 2);
    }

    taps.centre = design[(size_t) half];
    // For 7 coefficients, the centre is design[3] at delay (7 - 1 - 4) / 2 = 1, and the history is
    // 3 frames.
    taps.centreDelay = (length - 1 - (half + 1)) / 2;
    taps.history = (length - 1) / 2;
    return taps;
}

void HalfBandStage::prepare (const HalfBandSettings& settings, int maxInputFrames)
{
    upDesign = designHalfBand (settings.transitionUp, settings.stopbandUp);
    downDesign = designHalfBand (settings.transitionDown, settings.stopbandDown);
    upTaps = makeTaps (upDesign);
    downTaps = makeTaps (downDesign);
    // This is the delay of the odd-phase inputs that meet the centre tap in down; for 7
    // coefficients it is 7 / 2 / 2 + 1 = 2 frames.
    downOddDelay = (int) downDesign.size() / 2 / 2 + 1;

    // Each line keeps its history frames in front of the block's frames, so a delay of up to
    // history reaches back into the previous call.
    upLine.assign ((size_t) (upTaps.history + maxInputFrames), Frame {});
    downEvenLine.assign ((size_t) (downTaps.history + maxInputFrames), Frame {});
    downOddLine.assign ((size_t) (downOddDelay + maxInputFrames), Frame {});
    sums.assign ((size_t) maxInputFrames, Frame {});
}

void HalfBandStage::reset()
{
    // The designs, taps and sums are kept, because sums is fully overwritten on each call.
    for (auto* line : { &upLine, &downEvenLine, &downOddLine })
        std::fill (line->begin(), line->end(), Frame {});
}

void HalfBandStage::keepHistory (std::vector<Frame>& line, int history, int numFrames)
{
    // The last history frames, ending just past the block, become the front of the line for the
    // next call.
    std::copy (line.begin() + numFrames, line.begin() + numFrames + history, line.begin());
}

// Each output is the sum over the taps of c x (near + far) input frames.  Four
// outputs are worked on at once with their sums held in registers across all
// the taps, so each tap costs two loads per output and no stores.
forcedinline void HalfBandStage::convolve (Frame* output, const Frame* line, const Taps& taps, int numFrames)
{
    constexpr int outputsAtOnce = 4;
    const auto numTaps = taps.coefficient.size();
    int i = 0;

    // Four outputs are worked on per pass, and the loop below handles the remainder when numFrames
    // is not a multiple of four.
    for (; i + outputsAtOnce <= numFrames; i += outputsAtOnce)
    {
        float sums[outputsAtOnce][laneCount] {};

        for (size_t t = 0; t < numTaps; ++t)
        {
            const auto c = taps.coefficient[t];
            // Line points just past the history, and every delay is at most history, so these
            // reads stay inside the vector.
            const auto* near = line + i - taps.nearDelay[t];
            const auto* far = line + i - taps.farDelay[t];

            for (int m = 0; m < outputsAtOnce; ++m)
                for (int l = 0; l < laneCount; ++l)
                    sums[m][l] += (near[m].lane[l] + far[m].lane[l]) * c;
        }

        for (int m = 0; m < outputsAtOnce; ++m)
            for (int l = 0; l < laneCount; ++l)
                output[i + m].lane[l] = sums[m][l];
    }

    for (; i < numFrames; ++i)
    {
        float sums[laneCount] {};

        for (size_t t = 0; t < numTaps; ++t)
        {
            const auto c = taps.coefficient[t];
            const auto& near = line[i - taps.nearDelay[t]];
            const auto& far = line[i - taps.farDelay[t]];

            for (int l = 0; l < laneCount; ++l)
                sums[l] += (near.lane[l] + far.lane[l]) * c;
        }

        for (int l = 0; l < laneCount; ++l)
            output[i].lane[l] = sums[l];
    }
}

LUMARIS_VECTOR_CLONES void HalfBandStage::up (const Frame* input, Frame* output, int numFrames)
{
    auto* line = upLine.data() + upTaps.history;
    for (int i = 0; i < numFrames; ++i)
        for (int l = 0; l < laneCount; ++l)
            line[i].lane[l] = 2.0f * input[i].lane[l];

    convolve (sums.data(), line, upTaps, numFrames);

    const auto* centre = line - upTaps.centreDelay;
    for (int i = 0; i < numFrames; ++i)
    {
        // Even outputs come from the symmetric pairs alone, and odd outputs come from the centre
        // tap alone on a delayed input.
        output[2 * i] = sums[(size_t) i];
        for (int l = 0; l < laneCount; ++l)
            output[2 * i + 1].lane[l] = centre[i].lane[l] * upTaps.centre;
    }

    keepHistory (upLine, upTaps.history, numFrames);
}

LUMARIS_VECTOR_CLONES void HalfBandStage::down (const Frame* input, Frame* output, int numFrames)
{
    auto* even = downEvenLine.data() + downTaps.history;
    auto* odd = downOddLine.data() + downOddDelay;
    for (int i = 0; i < numFrames; ++i)
    {
        // The input is split into its even and odd phases, which are filtered separately and
        // summed.
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    convolve (output, even, downTaps, numFrames);

    const auto* centre = odd - downOddDelay;
    for (int i = 0; i < numFrames; ++i)
        for (int l = 0; l < laneCount; ++l)
            output[i].lane[l] += centre[i].lane[l] * downTaps.centre;

    // The two lines keep different history lengths, matching the reach of their delays.
    keepHistory (downEvenLine, downTaps.history, numFrames);
    keepHistory (downOddLine, downOddDelay, numFrames);
}
} // namespace tklumaris::engine
