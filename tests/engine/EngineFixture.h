#pragma once

#include "core/PluginProcessor.h"
#include "support/DelayedDifference.h"
#include "support/ParameterAccess.h"
#include "support/PluginLatency.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

/** A parameter and its value in the parameter's own units. */
struct Setting
{
    const char* id;
    float value;
};

/** A prepared processor, driven the way a host drives it: parameters set with
    setValueNotifyingHost in their own units, audio in host blocks. */
struct EngineRig
{
    explicit EngineRig (double initialRate = 48000.0, int blockSize = 512)
    {
        prepare (initialRate, blockSize);
    }

    void prepare (double newRate, int blockSize)
    {
        rate = newRate;
        processor->prepareToPlay (rate, blockSize);
    }

    void set (const juce::String& id, float value) { lumaris::test::setPlain (*processor, id, value); }

    /** Writes straight into a parameter's live value, past the parameter and
        everything that keeps its value in range and finite. */
    void store (const juce::String& id, float value) { processor->parameters.getRawParameterValue (id)->store (value); }

    int latency() const { return processor->getLatencySamples(); }

    /** Processes the buffer in place in host blocks of the given length; the
        hook runs before each block with the block's start sample. */
    void render (juce::AudioBuffer<float>& buffer, int hostBlock, bool bypassed = false,
                 const std::function<void (int)>& beforeBlock = {})
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += hostBlock)
        {
            if (beforeBlock)
                beforeBlock (start);

            const auto n = std::min (hostBlock, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);

            if (bypassed)
                processor->processBlockBypassed (view, midi);
            else
                processor->processBlock (view, midi);
        }
    }

    /** A rig whose settings are in place before preparation, so nothing glides
        in, as a host that restores a project before it starts playing leaves it. */
    static EngineRig preparedWith (const std::vector<Setting>& settings, double rate = 48000.0)
    {
        EngineRig rig (rate, 512);
        for (auto& [id, value] : settings)
            rig.set (id, value);
        rig.prepare (rate, 512);
        return rig;
    }

    std::unique_ptr<TKLumarisAudioProcessor> processor = std::make_unique<TKLumarisAudioProcessor>();
    double rate = 48000.0;
};

/** Every band driven and widened (Haas and Spread among them), punch,
    diffusion and auto gain: a processed sound far from the dry one, and one
    that the sample rate shapes in every stage. */
inline std::vector<Setting> heavySettings()
{
    return { { "drive1", 60.0f }, { "drive2", 75.0f }, { "drive3", 50.0f }, { "drive4", 40.0f },
             { "driveType2", 1.0f }, { "driveType3", 2.0f },
             { "punch1", 50.0f }, { "punch2", -40.0f }, { "punch3", 70.0f },
             { "diffuse1", 40.0f }, { "diffuse2", 60.0f }, { "diffuse4", 50.0f },
             { "stereo1", 150.0f }, { "stereo2", 180.0f }, { "stereo3", 60.0f }, { "stereo4", 200.0f },
             { "stereoType1", 1.0f }, { "stereoType2", 2.0f }, { "stereoType4", 1.0f },
             { "autoGain", 1.0f } };
}

namespace signals
{
inline juce::AudioBuffer<float> sine (double frequency, double rate, int length, float left = 0.5f, float right = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto s = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
        buffer.setSample (0, i, left * s);
        buffer.setSample (1, i, right * s);
    }
    return buffer;
}

inline juce::AudioBuffer<float> noise (int length, float amplitude = 0.5f, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** Silence with one click of the given height on both channels. */
inline juce::AudioBuffer<float> impulse (int length, int at, float height)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, at, height);
    buffer.setSample (1, at, height);
    return buffer;
}

/** Whether every sample of every channel is a finite number. */
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

/** The side signal, left minus right. */
inline std::vector<float> side (const juce::AudioBuffer<float>& buffer)
{
    std::vector<float> s ((size_t) buffer.getNumSamples());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        s[(size_t) i] = buffer.getSample (0, i) - buffer.getSample (1, i);
    return s;
}

/** RMS of samples [start, end) of one channel, in dB. */
inline double rmsDecibels (const float* samples, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) samples[i] * samples[i];
    return 10.0 * std::log10 (sum / (end - start) + 1.0e-30);
}

/** Level of one frequency in samples [start, end), in dB relative to a full-scale sine. */
inline double toneDecibels (const float* samples, int start, int end, double frequency, double rate)
{
    double re = 0.0, im = 0.0;
    for (int i = start; i < end; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
        // A Hann window keeps the fundamental's skirt away from its harmonics.
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (i - start) / (end - start));
        re += window * samples[i] * std::cos (phase);
        im += window * samples[i] * std::sin (phase);
    }
    const auto amplitude = 4.0 * std::sqrt (re * re + im * im) / (end - start);
    return 20.0 * std::log10 (amplitude + 1.0e-30);
}

/** 20 ms of a 220 Hz sine at peak 0.5: the latency, a whole 5 ms ramp and
    more at every rate. */
inline juce::AudioBuffer<float> tone (double rate)
{
    return sine (220.0, rate, (int) (rate * 0.02));
}

using lumaris::test::delayedDifference;
using lumaris::test::largestDifference;
} // namespace signals
