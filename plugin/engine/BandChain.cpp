#include "../core/PluginProcessor.h"
#include "EngineMaths.h"

using namespace tklumaris::engine;

namespace
{
// Envelope times of the punch detector: a fast follower for transients and a
// slow one for the body of the sound.
constexpr float fastAttack = 0.00045f, fastRelease = 0.026f;
constexpr float slowAttack = 0.012f, slowRelease = 0.14f;

float follow (float envelope, float level, float attack, float release)
{
    const auto e = envelope < level ? attack : release;
    return e * envelope + (1.0f - e) * level;
}
} // namespace

void TKLumarisAudioProcessor::processBand (int band, int numSamples)
{
    auto& dry = bandDryBuffers[(size_t) band];
    auto& dryLine = bandDryDelays[(size_t) band];

    for (int ch = 0; ch < 2; ++ch)
    {
        dry.copyFrom (ch, 0, bandBuffers[(size_t) band], ch, 0, numSamples);
        auto* samples = dry.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
        {
            dryLine.pushSample (ch, samples[i]);
            samples[i] = dryLine.popSample (ch);
        }
    }

    for (auto& pipeline : pipelines[(size_t) band])
    {
        for (int ch = 0; ch < 2; ++ch)
            pipeline.workBuffer.copyFrom (ch, 0, bandBuffers[(size_t) band], ch, 0, numSamples);

        setPipelineTargets (pipeline, band);

        auto work = juce::dsp::AudioBlock<float> (pipeline.workBuffer).getSubBlock (0, (size_t) numSamples);
        auto oversampled = pipeline.oversampler->processSamplesUp (work);
        shapeOversampled (pipeline, oversampled);
        makeUpLatency (pipeline, oversampled);
        pipeline.oversampler->processSamplesDown (work);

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
}

void TKLumarisAudioProcessor::setPipelineTargets (Pipeline& pipeline, int band)
{
    const auto& refs = bandRefs[(size_t) band];
    const auto driveType = (int) refs.rawDriveType->load();
    const auto stereoType = (int) refs.rawStereoType->load();
    const auto silenced = isOn (refs.rawBandBypass->load()) || (int) refs.rawMuteSolo->load() == listen;

    pipeline.driveRamp.setTargetValue (refs.rawValues[0]->load());
    pipeline.punchRamp.setTargetValue (refs.rawValues[1]->load());
    pipeline.stereoRamp.setTargetValue (refs.rawValues[2]->load());
    pipeline.diffuseRamp.setTargetValue (refs.rawValues[3]->load());
    pipeline.bandGainRamp.setTargetValue (gainFromDecibels (refs.rawValues[4]->load()));
    pipeline.bandMixRamp.setTargetValue (silenced ? 0.0f : refs.rawValues[5]->load());
    pipeline.softWeight.setTargetValue (driveType == 0 ? 1.0f : 0.0f);
    pipeline.warmWeight.setTargetValue (driveType == 1 ? 1.0f : 0.0f);
    pipeline.hardWeight.setTargetValue (driveType == 2 ? 1.0f : 0.0f);
    pipeline.haasWeight.setTargetValue (stereoType == 1 ? 1.0f : 0.0f);
    pipeline.spreadWeight.setTargetValue (stereoType == 2 ? 1.0f : 0.0f);
}

// The per-sample chain at the oversampled rate: stereo stage, then per channel
// punch, diffusion, the drive curves, a DC blocker on what the drive added,
// band gain and band mix.  Each path leaves the wet difference (processed
// band minus the band as it came in) so that the dry copy carries the rest.
void TKLumarisAudioProcessor::shapeOversampled (Pipeline& p, juce::dsp::AudioBlock<float>& block)
{
    const auto length = block.getNumSamples();
    if (length == 0)
        return;

    const auto rate = (float) sampleRate.load() * (float) p.oversampler->getOversamplingFactor();
    const auto pole = dcBlockerPole (rate);
    const float attack[2] { onePoleCoefficient (fastAttack, rate), onePoleCoefficient (slowAttack, rate) };
    const float release[2] { onePoleCoefficient (fastRelease, rate), onePoleCoefficient (slowRelease, rate) };
    const auto haasTap = (size_t) (rate * 0.007f);
    const auto shortSpreadTap = (size_t) (rate * 0.0013f);
    const auto longSpreadTap = (size_t) (rate * 0.0037f);
    const auto historyLength = p.midHistory.size();

    auto tap = [&] (size_t delay) { return p.midHistory[(p.midWritePos + historyLength - delay) % historyLength]; };

    DriveShape shape;
    float shapeDrive = 0.0f, diffusion = 0.0f, diffusionFor = 0.0f;
    bool coefficientsReady = false;

    float* channels[2] { block.getChannelPointer (0), block.getChannelPointer (1) };

    for (size_t i = 0; i < length; ++i)
    {
        const auto drive = p.driveRamp.getNextValue();
        const auto punch = p.punchRamp.getNextValue() * 0.01f;
        const auto stereo = p.stereoRamp.getNextValue() * 0.01f;
        const auto diffuse = p.diffuseRamp.getNextValue() * 0.01f;
        const auto bandGain = p.bandGainRamp.getNextValue();
        const auto bandMix = p.bandMixRamp.getNextValue() * 0.01f;
        const auto soft = p.softWeight.getNextValue();
        const auto warm = p.warmWeight.getNextValue();
        const auto hard = p.hardWeight.getNextValue();
        const auto haas = p.haasWeight.getNextValue();
        const auto spread = p.spreadWeight.getNextValue();

        const float in[2] { channels[0][i], channels[1][i] };
        const auto mid = (in[0] + in[1]) * 0.5f;
        p.midHistory[p.midWritePos] = mid;
        const auto delayed = haas * tap (haasTap) + spread * 0.5f * (tap (shortSpreadTap) - tap (longSpreadTap));
        p.midWritePos = (p.midWritePos + 1) % historyLength;

        const auto side = (in[0] - in[1]) * 0.5f;
        const auto shapedSide = side * stereo + std::max (stereo - 1.0f, 0.0f) * 0.5f * delayed;
        const float shaped[2] { mid + shapedSide, mid - shapedSide };

        if (! coefficientsReady || drive != shapeDrive)
        {
            shape = makeDriveShape (drive);
            shapeDrive = drive;
        }

        if (! coefficientsReady || diffuse != diffusionFor)
        {
            diffusion = diffusionCoefficient (diffuse, rate);
            diffusionFor = diffuse;
        }

        coefficientsReady = true;

        for (int ch = 0; ch < 2; ++ch)
        {
            auto x = shaped[ch];

            const auto level = std::abs (x);
            p.fastEnvelope[ch] = follow (p.fastEnvelope[ch], level, attack[0], release[0]);
            p.slowEnvelope[ch] = follow (p.slowEnvelope[ch], level, attack[1], release[1]);
            x *= punchGain (p.fastEnvelope[ch], p.slowEnvelope[ch], punch);

            auto& lowpass = p.diffuseLowpass[ch];
            lowpass = lowpass + (x - lowpass) * diffusion;
            if (diffuse > 0.0f)
                x += diffusionAddition (lowpass, diffuse);

            auto y = 0.0f;
            if (soft != 0.0f)
                y += soft * softCurve (x, shape);
            if (warm != 0.0f)
                y += warm * warmCurve (x, shape);
            if (hard != 0.0f)
                y += hard * hardCurve (x, shape);

            const auto added = y - x;
            const auto blocked = added - p.dcBlockIn[ch] + pole * p.dcBlockOut[ch];
            p.dcBlockIn[ch] = added;
            p.dcBlockOut[ch] = blocked;

            channels[ch][i] = ((x + blocked) * bandGain - in[ch]) * bandMix;
        }
    }
}

void TKLumarisAudioProcessor::makeUpLatency (Pipeline& p, juce::dsp::AudioBlock<float>& block)
{
    const auto length = p.latencyMakeup.getNumSamples();
    if (length == 0)
        return;

    auto pos = p.latencyMakeupPos;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* ring = p.latencyMakeup.getWritePointer (ch);
        auto* samples = block.getChannelPointer ((size_t) ch);
        pos = p.latencyMakeupPos;

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            std::swap (ring[pos], samples[i]);
            pos = pos + 1 == length ? 0 : pos + 1;
        }
    }

    p.latencyMakeupPos = pos;
}
