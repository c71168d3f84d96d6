#include "HalfBandLanes.h"

#include <algorithm>

namespace tklumaris::engine
{
namespace
{
std::vector<float> designHalfBand (float transition, float stopband)
{
    auto design = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transition, stopband);
    const auto* raw = design->getRawCoefficients();
    return { raw, raw + design->getFilterOrder() + 1 };
}
} // namespace

HalfBandSettings maximumQualityStage (int index)
{
    // Written as JUCE writes them, in single precision, so the designs match.
    const auto first = index == 0 ? 0.5f : 1.0f;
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

    for (int k = 0; k < half; k += 2)
    {
        taps.coefficient.push_back (design[(size_t) k]);
        taps.nearDelay.push_back (k / 2);
        taps.farDelay.push_back ((length - 1 - k) / 2);
    }

    taps.centre = design[(size_t) half];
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
    downOddDelay = (int) downDesign.size() / 2 / 2 + 1;

    upLine.assign ((size_t) (upTaps.history + maxInputFrames), Frame {});
    downEvenLine.assign ((size_t) (downTaps.history + maxInputFrames), Frame {});
    downOddLine.assign ((size_t) (downOddDelay + maxInputFrames), Frame {});
    sums.assign ((size_t) maxInputFrames, Frame {});
}

void HalfBandStage::reset()
{
    for (auto* line : { &upLine, &downEvenLine, &downOddLine })
        std::fill (line->begin(), line->end(), Frame {});
}

void HalfBandStage::keepHistory (std::vector<Frame>& line, int history, int numFrames)
{
    std::copy (line.begin() + numFrames, line.begin() + numFrames + history, line.begin());
}

namespace
{
/** sum[j] += c x (near[j] + far[j]) over whole runs of frames: one tap of the
    convolution for every output of the block at once, which vectorises as a
    plain stream whatever the number of lanes. */
void addTapPair (float* sum, const Frame* near, const Frame* far, float c, int numFrames)
{
    const auto* a = near->lane;
    const auto* b = far->lane;
    for (int j = 0; j < numFrames * laneCount; ++j)
        sum[j] += (a[j] + b[j]) * c;
}
} // namespace

LUMARIS_VECTOR_CLONES void HalfBandStage::up (const Frame* input, Frame* output, int numFrames)
{
    auto* line = upLine.data() + upTaps.history;
    for (int i = 0; i < numFrames; ++i)
        for (int l = 0; l < laneCount; ++l)
            line[i].lane[l] = 2.0f * input[i].lane[l];

    std::fill (sums.begin(), sums.begin() + numFrames, Frame {});
    for (size_t t = 0; t < upTaps.coefficient.size(); ++t)
        addTapPair (sums.data()->lane, line - upTaps.nearDelay[t], line - upTaps.farDelay[t], upTaps.coefficient[t], numFrames);

    const auto* centre = line - upTaps.centreDelay;
    for (int i = 0; i < numFrames; ++i)
    {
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
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    std::fill (output, output + numFrames, Frame {});
    for (size_t t = 0; t < downTaps.coefficient.size(); ++t)
        addTapPair (output->lane, even - downTaps.nearDelay[t], even - downTaps.farDelay[t], downTaps.coefficient[t], numFrames);

    const auto* centre = odd - downOddDelay;
    for (int i = 0; i < numFrames; ++i)
        for (int l = 0; l < laneCount; ++l)
            output[i].lane[l] += centre[i].lane[l] * downTaps.centre;

    keepHistory (downEvenLine, downTaps.history, numFrames);
    keepHistory (downOddLine, downOddDelay, numFrames);
}
} // namespace tklumaris::engine
