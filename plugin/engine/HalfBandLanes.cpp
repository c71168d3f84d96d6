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

void HalfBandStage::up (const Frame* input, Frame* output, int numFrames)
{
    auto* line = upLine.data() + upTaps.history;
    for (int i = 0; i < numFrames; ++i)
        for (int l = 0; l < laneCount; ++l)
            line[i].lane[l] = 2.0f * input[i].lane[l];

    const auto numTaps = upTaps.coefficient.size();

    for (int i = 0; i < numFrames; ++i)
    {
        Frame even {};
        for (size_t t = 0; t < numTaps; ++t)
        {
            const auto c = upTaps.coefficient[t];
            const auto& near = line[i - upTaps.nearDelay[t]];
            const auto& far = line[i - upTaps.farDelay[t]];
            for (int l = 0; l < laneCount; ++l)
                even.lane[l] += (near.lane[l] + far.lane[l]) * c;
        }

        const auto& centre = line[i - upTaps.centreDelay];
        auto& odd = output[2 * i + 1];
        for (int l = 0; l < laneCount; ++l)
            odd.lane[l] = centre.lane[l] * upTaps.centre;

        output[2 * i] = even;
    }

    keepHistory (upLine, upTaps.history, numFrames);
}

void HalfBandStage::down (const Frame* input, Frame* output, int numFrames)
{
    auto* even = downEvenLine.data() + downTaps.history;
    auto* odd = downOddLine.data() + downOddDelay;
    for (int i = 0; i < numFrames; ++i)
    {
        even[i] = input[2 * i];
        odd[i] = input[2 * i + 1];
    }

    const auto numTaps = downTaps.coefficient.size();

    for (int i = 0; i < numFrames; ++i)
    {
        Frame sum {};
        for (size_t t = 0; t < numTaps; ++t)
        {
            const auto c = downTaps.coefficient[t];
            const auto& near = even[i - downTaps.nearDelay[t]];
            const auto& far = even[i - downTaps.farDelay[t]];
            for (int l = 0; l < laneCount; ++l)
                sum.lane[l] += (near.lane[l] + far.lane[l]) * c;
        }

        const auto& centre = odd[i - downOddDelay];
        for (int l = 0; l < laneCount; ++l)
            output[i].lane[l] = sum.lane[l] + centre.lane[l] * downTaps.centre;
    }

    keepHistory (downEvenLine, downTaps.history, numFrames);
    keepHistory (downOddLine, downOddDelay, numFrames);
}
} // namespace tklumaris::engine
