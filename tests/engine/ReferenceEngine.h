#pragma once

#include "core/PluginProcessor.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** A second engine, written apart from the plug-in's: plainly, stage by stage
    and sample by sample, with the library's tanh and its own copy of every
    formula and constant.  It includes none of the engine's headers and reads
    the parameters through pointers it looks up by ID itself, so a wrong
    formula, constant or control order in the engine shows up as a difference.
    The optimised engine is checked against it sample for sample and measured
    against it in the benchmark.

    What the two share is the framework: ramps, delay lines, and JUCE's
    oversampler in the configuration the engine's own filters reproduce
    (equiripple half-band stages at maximum quality, the oversampler's
    integer-latency compensation off and whole oversampled samples making up
    each path's latency instead).

    It reads the live parameter values of the processor it is bound to, so
    both hear the same automation; it keeps all of its own audio state. */
class ReferenceEngine
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using LinearDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    static constexpr int numBands = 4;
    static constexpr int numPaths = 2;
    static constexpr int numCrossovers = 3;
    static constexpr int maxCrossoverStages = 20;
    static constexpr int scopeSize = 16384;

    /** One band's chain at one quality (path 0 at 4x, path 1 at 8x). */
    struct Pipeline
    {
        std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
        LinearDelay alignDelay { 1024 };
        juce::AudioBuffer<float> workBuffer;
        Ramp driveRamp, punchRamp, stereoRamp, diffuseRamp, bandGainRamp, bandMixRamp;
        Ramp softWeight, warmWeight, hardWeight;
        Ramp haasWeight, spreadWeight;
        float fastEnvelope[2] {};
        float slowEnvelope[2] {};
        float diffuseLowpass[2] {};
        float dcBlockIn[2] {};
        float dcBlockOut[2] {};
        std::vector<float> midHistory;
        size_t midWritePos = 0;
        juce::AudioBuffer<float> latencyMakeup;
        int latencyMakeupPos = 0;
    };

    /** Throws std::invalid_argument when the processor lacks a parameter it reads. */
    explicit ReferenceEngine (TKLumarisAudioProcessor& parameterSource);

    void prepare (double sampleRate, int maximumBlockSize);
    void process (juce::AudioBuffer<float>& buffer, bool bypassed);

    int latency = 0;
    int maxBlockSize = 0;
    double sampleRate = 48000.0;

    std::array<std::array<Pipeline, numPaths>, numBands> pipelines;
    std::array<juce::AudioBuffer<float>, numBands> bandBuffers;
    std::array<juce::AudioBuffer<float>, numBands> bandDryBuffers;
    std::array<LinearDelay, numBands> bandDryDelays;
    LinearDelay dryDelay { 1024 };
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> splitBuffer;
    float crossoverState[maxCrossoverStages][numCrossovers][2] {};
    std::array<Ramp, numCrossovers> crossoverFrequency;
    std::array<Ramp, numCrossovers> crossoverOrder;
    std::array<Ramp, numBands> bandAudibility;
    float dryMeanSquare = 0.0f;
    float wetMeanSquare = 0.0f;
    Ramp inputGain, outputGain, mixAmount, autoGainValue, hqBlend, bypassBlend;
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    juce::AbstractFifo scopeFifo { scopeSize };
    std::vector<float> scopeBuffer = std::vector<float> ((size_t) scopeSize);

private:
    using Value = const std::atomic<float>*;

    /** The live values of one band's parameters, found by their IDs. */
    struct BandValues
    {
        Value drive, punch, stereo, diffuse, bandOutput, bandMix;
        Value bandBypass, muteSolo, driveType, stereoType;
    };

    /** Where a band's eleven ramps aim. */
    struct BandTargets
    {
        float drive, punch, stereo, diffuse, bandGain, bandMix;
        float soft, warm, hard, haas, spread;
    };

    BandTargets bandTargets (int band, bool listenSilences) const;
    std::array<float, numBands> audibilityTargets() const;

    void preparePipeline (Pipeline&, int band, int path, double hostRate);
    void splitBands (int numSamples);
    void processBand (int band, int numSamples);
    void shapeOversampled (Pipeline&, juce::dsp::AudioBlock<float>& block);
    void makeUpLatency (Pipeline&, juce::dsp::AudioBlock<float>& block);
    void finishChunk (float* const* channels, int numSamples);
    void pushScope (const juce::AudioBuffer<float>& buffer);

    TKLumarisAudioProcessor& source;
    std::array<BandValues, numBands> bandValues {};
    std::array<Value, numCrossovers> xover {}, slope {};
    Value splitStyle = nullptr, input = nullptr, output = nullptr, mix = nullptr;
    Value hq = nullptr, limiter = nullptr, autoGain = nullptr, bypass = nullptr;
};
