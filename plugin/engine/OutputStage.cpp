/*
 * Mixes the band results back into the host's stereo buffer one sample at a time, reading the
 * switches once per chunk and every ramp once per sample. Smoothed dry and wet power steer auto
 * gain before the wet signal is mixed, gained, clipped and crossfaded with the dry signal.
 */
#include "OutputStage.h"

using namespace tklumaris::engine;

// Sum of the bands with the quality crossfade, auto gain, mix, output gain,
// safety clipper and bypass crossfade, written back into the host's buffer.
void TKLumarisAudioProcessor::finishChunk (float* const* channels, int numSamples)
{
    const auto rate = (float) sampleRate.load();
    // The smoothing coefficient is derived from the 0.3 s detector time at this rate, so both
    // detectors follow loudness at the same speed at any rate.
    const auto detectorCoefficient = onePoleCoefficient (autoGainDetectorSeconds, rate);
    const auto glideStep = autoGainGlideStep (rate);
    // Switches are read once per chunk, like every other live value.
    const auto autoGainOn = liveSwitch (*rawAutoGain);
    const auto limiting = liveSwitch (*rawLimiter);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto hq = hqBlend.getNextValue();
        const auto mix = mixAmount.getNextValue();
        const auto gain = outputGain.getNextValue();
        const auto bypass = bypassBlend.getNextValue();
        float heard[numBands];
        for (size_t b = 0; b < (size_t) numBands; ++b)
            heard[b] = bandAudibility[b].getNextValue();

        float wet[2] {};
        // Each band weights its 4x path by 1 - hq and its 8x path by hq, while its dry copy is
        // added in full whatever hq is; for example, hq 0.25 gives 0.75 of path 0 plus 0.25 of
        // path 1.
        for (int ch = 0; ch < 2; ++ch)
            for (size_t b = 0; b < (size_t) numBands; ++b)
                wet[ch] += heard[b] * ((pipelines[b][0].workBuffer.getSample (ch, i) * (1.0f - hq)
                                        + bandDryBuffers[b].getSample (ch, i))
                                       + pipelines[b][1].workBuffer.getSample (ch, i) * hq);

        const float dry[2] { dryBuffer.getSample (0, i), dryBuffer.getSample (1, i) };
        // Both detectors average the two channels' squares, so each holds a stereo mean square
        // that auto gain compares as a ratio.
        dryMeanSquare = detectorCoefficient * dryMeanSquare + (1.0f - detectorCoefficient) * 0.5f * (dry[0] * dry[0] + dry[1] * dry[1]);
        wetMeanSquare = detectorCoefficient * wetMeanSquare + (1.0f - detectorCoefficient) * 0.5f * (wet[0] * wet[0] + wet[1] * wet[1]);

        const auto target = autoGainTarget (autoGainOn, dryMeanSquare, wetMeanSquare);
        const auto current = autoGainValue.getCurrentValue();
        // Each sample closes glideStep of the gap to the target; at 48 kHz that is 0.00015 of the
        // gap per sample.
        autoGainValue.setCurrentAndTargetValue (current + (target - current) * glideStep);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Mix 0 gives the dry sample and mix 1 gives the auto-gained wet sample; output gain
            // then scales either.
            auto out = ((wet[ch] * autoGainValue.getCurrentValue() - dry[ch]) * mix + dry[ch]) * gain;
            if (limiting)
                out = juce::jlimit (-limiterCeiling, limiterCeiling, out);
            // The bypass crossfade comes after the clipper, so at bypass 1 the output is exactly
            // the dry sample, unclipped and ungained.
            out = out + (dry[ch] - out) * bypass;
            channels[ch][i] = sanitise (out);
        }
    }
}
