/*
 * Checks that the per-lane half-band stages reproduce JUCE's Oversampling, and that fastTanh stays
 * close to std::tanh. The first test chains one HalfBandStage per oversampling stage, each
 * prepared with that stage's maximum-quality settings and input length. It checks that their
 * summed latency matches JUCE's. It then pushes random frames up and back down through the chain,
 * comparing the first two lanes with JUCE's two channels at both rates. The second test checks
 * that each stage's up-filter coefficients equal JUCE's own equiripple design.
 */
#include "engine/EngineMaths.h"
#include "engine/Oversampler.h"

#include <gtest/gtest.h>

using namespace tklumaris::engine;

namespace
{
using Oversampler = juce::dsp::Oversampling<float>;
} // namespace

// The lane kernels must be JUCE's oversampler in all but speed: the same
// designs, the same latency, and the same signal at both rates.
TEST (Oversampler, MatchJucesOversamplerSampleForSample)
{
    for (int numStages : { 2, 3 })
    {
        constexpr int block = 48, blocks = 20;
        // Two channels, equiripple half-band FIR at maximum quality, with integer-latency
        // compensation off, so JUCE's latency stays fractional like the summed stage latencies.
        Oversampler juceOversampler (2, (size_t) numStages, Oversampler::filterHalfBandFIREquiripple, true, false);
        juceOversampler.initProcessing (block);

        std::vector<HalfBandStage> stages ((size_t) numStages);
        float latency = 0.0f;
        for (int s = 0; s < numStages; ++s)
        {
            // Stage s takes block << s frames in, since each earlier stage doubled the length.
            stages[(size_t) s].prepare (maximumQualityStage (s), block << s);
            // Dividing by 2 << s turns each stage's latency into host-rate samples; stage 0's is
            // halved and stage 2's is divided by 8.
            latency += stages[(size_t) s].latency() / (float) (2 << s);
        }
        EXPECT_FLOAT_EQ (latency, juceOversampler.getLatencyInSamples());

        juce::Random random (3);
        juce::AudioBuffer<float> buffer (2, block);
        std::vector<Frame> input (block), up (block << numStages), scratch (block << numStages), down (block);
        float worstUp = 0.0f, worstDown = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
                for (int l = 0; l < laneCount; ++l)
                {
                    input[(size_t) i].lane[l] = random.nextFloat() - 0.5f;
                    // Only lanes 0 and 1 have a JUCE channel to compare against; the remaining
                    // lanes still carry random data through the stages.
                    if (l < 2)
                        buffer.setSample (l, i, input[(size_t) i].lane[l]);
                }

            juce::dsp::AudioBlock<float> audio (buffer);
            auto oversampled = juceOversampler.processSamplesUp (audio);

            // Up through the stages, ping-ponging between two buffers.
            const Frame* from = input.data();
            Frame* targets[2] { up.data(), scratch.data() };
            int length = block;
            for (int s = 0; s < numStages; ++s)
            {
                // Writes alternate between up and scratch, so the last stage's output lands in
                // scratch for two stages and in up for three; from always points at it.
                stages[(size_t) s].up (from, targets[s % 2], length);
                from = targets[s % 2];
                length *= 2;
            }

            for (int i = 0; i < length; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    worstUp = std::max (worstUp, std::abs (from[i].lane[ch] - oversampled.getSample (ch, i)));

            // The downsampled result is written back into buffer through the audio block, which is
            // what the down comparison reads.
            juceOversampler.processSamplesDown (audio);

            std::vector<Frame> current (from, from + length), next;
            for (int s = numStages - 1; s >= 0; --s)
            {
                next.assign ((size_t) length / 2, Frame {});
                // Stages run in reverse; each halves the length, and down is given the output
                // count, length / 2.
                stages[(size_t) s].down (current.data(), next.data(), length / 2);
                current.swap (next);
                length /= 2;
            }

            for (int i = 0; i < block; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    worstDown = std::max (worstDown, std::abs (current[(size_t) i].lane[ch] - buffer.getSample (ch, i)));
        }

        EXPECT_LT (worstUp, 1.0e-6f) << numStages << " stages";
        EXPECT_LT (worstDown, 1.0e-6f) << numStages << " stages";
    }
}

TEST (Oversampler, DesignsAreJucesOwn)
{
    for (int s = 0; s < 3; ++s)
    {
        const auto settings = maximumQualityStage (s);
        HalfBandStage stage;
        stage.prepare (settings, 16);

        auto expected = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (settings.transitionUp, settings.stopbandUp);
        // A filter of order N has N + 1 taps.
        ASSERT_EQ (stage.upDesign.size(), expected->getFilterOrder() + 1);
        for (size_t k = 0; k < stage.upDesign.size(); ++k)
            ASSERT_EQ (stage.upDesign[k], expected->getRawCoefficients()[k]);
    }

    // The stage settings JUCE's oversampler uses at maximum quality.
    const auto first = maximumQualityStage (0), second = maximumQualityStage (1);
    EXPECT_FLOAT_EQ (first.transitionUp, 0.05f);
    EXPECT_FLOAT_EQ (first.stopbandUp, -90.0f);
    EXPECT_FLOAT_EQ (first.transitionDown, 0.06f);
    EXPECT_FLOAT_EQ (first.stopbandDown, -75.0f);
    EXPECT_FLOAT_EQ (second.transitionUp, 0.10f);
    EXPECT_FLOAT_EQ (second.stopbandDown, -65.0f);
}

TEST (FastTanh, StaysWithinAFewPartsInTenMillionOfTanh)
{
    float worst = 0.0f;
    for (float x = -20.0f; x <= 20.0f; x += 1.0e-3f)
        worst = std::max (worst, std::abs (fastTanh (x) - std::tanh (x)));
    EXPECT_LT (worst, 5.0e-7f);
}
