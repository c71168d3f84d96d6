#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "ParameterIds.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** Cached pointers to one band's parameters: looked up by ID once in the
    constructor so that the audio thread and the macro machinery never search
    the parameter state.  rawValues and params are indexed by
    tklumaris::BandControl (drive, punch, stereo, diffuse, bandOutput, bandMix). */
struct BandParameterRefs
{
    std::array<std::atomic<float>*, tklumaris::BandControl::numValues> rawValues {};
    std::array<juce::RangedAudioParameter*, tklumaris::BandControl::numValues> params {};
    juce::RangedAudioParameter* driveTypeParam = nullptr;
    juce::RangedAudioParameter* stereoTypeParam = nullptr;
    std::atomic<float>* rawBandBypass = nullptr;
    std::atomic<float>* rawMuteSolo = nullptr;
    std::atomic<float>* rawDriveType = nullptr;
    std::atomic<float>* rawStereoType = nullptr;
};

class TKLumarisAudioProcessor : public juce::AudioProcessor,
                                private juce::AudioProcessorValueTreeState::Listener
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using LinearDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    static constexpr int numBands = 4;
    static constexpr int numPaths = 2;
    static constexpr int numCrossovers = 3;
    static constexpr int maxCrossoverStages = 20;
    static constexpr int scopeSize = 16384;

    /** One band's processing chain at one quality: path 0 runs at 4x, path 1 at 8x. */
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
    };

    /** Working memory of the oversampled paths, all bands side by side (engine/LaneKernels.h). */
    struct LaneKernels;

    TKLumarisAudioProcessor();
    ~TKLumarisAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Macro machinery
    void applyParameterChange (const juce::String& parameterID, float newValue);
    void syncMacros();
    void synchroniseControls();

    // Programs, compare and state
    void loadFactoryPreset (int index);
    void restoreParameters (const juce::ValueTree& state);
    void selectCompare (bool useB);
    void copyAToB();

    /** Places where another thread's work can interleave with this thread's.
        The processor does nothing there; a test overrides interleave() to
        pause a thread at one of them, or to learn that a thread got there. */
    enum class InterleavePoint
    {
        macroMoveBandWritten, // a macro move has written one band and is about to write the next
        bulkWriteWaiting      // a bulk write waits for a derivation on another thread to finish
    };

    virtual void interleave (InterleavePoint) {}

    // Engine stages, run on the audio thread
    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    void splitBands (int numSamples);
    void processBands (int numSamples);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<bool> expertView { false };
    std::array<BandParameterRefs, numBands> bandRefs {};

    // Engine state, first block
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

    // Core state
    std::array<std::atomic<float>*, numCrossovers> rawXover {};
    std::array<std::atomic<float>*, numCrossovers> rawSlope {};
    std::array<std::atomic<float>*, tklumaris::numMacros> rawMacro {};
    std::array<juce::RangedAudioParameter*, tklumaris::numMacros> macroParams {};
    juce::RangedAudioParameter* driveTypeChoice = nullptr;
    juce::RangedAudioParameter* stereoTypeChoice = nullptr;
    std::atomic<bool> applyingChange { false };

    /** Where a change waits while another thread derives one: the macros in
        macro order, then any band value, then the two global type choices.
        A slot's bit in pendingMask says that its value waits. */
    struct ParkingSlot
    {
        static constexpr int bandChange = (int) tklumaris::numMacros;
        static constexpr int driveType = bandChange + 1;
        static constexpr int stereoType = driveType + 1;
        static constexpr int count = stereoType + 1;
    };

    std::array<std::atomic<float>, ParkingSlot::count> pendingValues {};
    std::atomic<std::uint32_t> pendingMask { 0 };
    std::array<std::atomic<float>, tklumaris::numMacros> lastMacroValues {};
    std::atomic<float>* rawInput = nullptr;
    std::atomic<float>* rawOutput = nullptr;
    std::atomic<float>* rawMix = nullptr;
    std::atomic<float>* rawHq = nullptr;
    std::atomic<float>* rawLimiter = nullptr;
    std::atomic<float>* rawAutoGain = nullptr;
    std::atomic<float>* rawBypass = nullptr;
    std::atomic<float>* rawSplitStyle = nullptr;
    std::atomic<bool> loadingPreset { false };
    std::atomic<int> presetIndex { 0 };
    juce::ValueTree slotA;
    juce::ValueTree slotB;
    juce::CriticalSection stateLock;
    std::atomic<bool> usingB { false };

    // Engine state, second block
    int maxLatency = 0;
    int maxBlockSize = 0;
    float dryMeanSquare = 0.0f;
    float wetMeanSquare = 0.0f;
    Ramp inputGain, outputGain, mixAmount, autoGainValue, hqBlend, bypassBlend;
    /** Set by preparation, cleared by the first block with audio.  Only a block
        knows the host's bypass, so that block starts the bypass crossfade where
        it aims it instead of fading out of the processed sound. */
    bool bypassStartPending = false;
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<double> sampleRate { 48000.0 };
    juce::AbstractFifo scopeFifo { scopeSize };
    float scopeBuffer[scopeSize] {};
    std::unique_ptr<LaneKernels> laneKernels;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Engine helpers
    void preparePipeline (Pipeline&, int band, int path, double hostRate);
    void prepareLaneKernels();
    void finishChunk (float* const* channels, int numSamples);
    void pushScope (const juce::AudioBuffer<float>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TKLumarisAudioProcessor)
};
