#pragma once

#include "core/PluginProcessor.h"

/** The engine written plainly, stage by stage and sample by sample, exactly
    as the processor's first version did it.  The optimised engine is checked
    against it sample for sample and measured against it in the benchmark.

    It reads the live parameter values of the processor it is bound to, so
    both hear the same automation; it keeps all of its own audio state. */
class ReferenceEngine
{
public:
    using Ramp = TKLumarisAudioProcessor::Ramp;
    using LinearDelay = TKLumarisAudioProcessor::LinearDelay;

    /** One band's chain at one quality: the processor's own Pipeline, plus the
        whole-sample latency make-up at the oversampled rate. */
    struct Pipeline : TKLumarisAudioProcessor::Pipeline
    {
        juce::AudioBuffer<float> latencyMakeup;
        int latencyMakeupPos = 0;
    };

    static constexpr int numBands = TKLumarisAudioProcessor::numBands;
    static constexpr int numPaths = TKLumarisAudioProcessor::numPaths;
    static constexpr int numCrossovers = TKLumarisAudioProcessor::numCrossovers;
    static constexpr int maxCrossoverStages = TKLumarisAudioProcessor::maxCrossoverStages;
    static constexpr int scopeSize = TKLumarisAudioProcessor::scopeSize;

    explicit ReferenceEngine (TKLumarisAudioProcessor& parameterSource) : source (parameterSource) {}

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
    void preparePipeline (Pipeline&, int band, int path, double hostRate);
    void splitBands (int numSamples);
    void processBand (int band, int numSamples);
    void setPipelineTargets (Pipeline&, int band);
    void shapeOversampled (Pipeline&, juce::dsp::AudioBlock<float>& block);
    void makeUpLatency (Pipeline&, juce::dsp::AudioBlock<float>& block);
    void finishChunk (float* const* channels, int numSamples);
    void pushScope (const juce::AudioBuffer<float>& buffer);

    TKLumarisAudioProcessor& source;
};
