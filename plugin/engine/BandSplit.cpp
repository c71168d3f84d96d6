#include "../core/PluginProcessor.h"
#include "GlobalControls.h"
#include "Oversampler.h"

using namespace tklumaris::engine;

namespace
{
constexpr int numCrossovers = TKLumarisAudioProcessor::numCrossovers;
constexpr int maxStages = TKLumarisAudioProcessor::maxCrossoverStages;

/** One crossover's smoothed frequency and order, and the stage gain and the
    two stage outputs they call for at the current sample. */
struct CrossoverStep
{
    float usedFrequency = -1.0f, usedOrder = -1.0f;
    float stageGain = 0.0f, blend = 0.0f;
    int lowerStage = 1, upperStage = 1;

    void advance (TKLumarisAudioProcessor::Ramp& orderRamp, TKLumarisAudioProcessor::Ramp& frequencyRamp,
                  float highest, float rate)
    {
        const auto order = orderRamp.getNextValue();
        const auto frequency = frequencyRamp.getNextValue();
        const auto corner = frequency < 20.0f ? 20.0f : std::min (frequency, highest);

        if (corner != usedFrequency || order != usedOrder)
        {
            stageGain = crossoverStageGain (corner, order, rate);
            usedFrequency = corner;
            usedOrder = order;
        }

        lowerStage = juce::jlimit (1, maxStages, (int) order);
        blend = order - (float) lowerStage;
        upperStage = std::min (lowerStage + 1, maxStages);
    }
};
} // namespace

// Three crossovers in series, each a cascade of identical one-pole low-passes:
// crossover k takes its low band out of what it receives and hands the rest
// on, so the four bands always add up to the input.  All twenty stages run at
// every sample; the (gliding, fractional) order only picks and blends two
// adjacent stage outputs, so slope changes never jump.
//
// The three crossovers and two channels run side by side in six lanes, each
// crossover one sample behind the one below it, whose remainder it takes from
// the previous step.  A lane with no sample at a step runs with a stage gain of
// 0, which leaves its states untouched.
LUMARIS_VECTOR_CLONES void TKLumarisAudioProcessor::splitBands (int numSamples)
{
    const auto rate = (float) sampleRate.load();
    const auto highest = highestCrossoverFrequency (rate);
    const auto targets = limitCrossoverFrequencies (liveCrossoverFrequency (*this, 0), liveCrossoverFrequency (*this, 1),
                                                    liveCrossoverFrequency (*this, 2), rate);

    for (size_t k = 0; k < (size_t) numCrossovers; ++k)
    {
        crossoverOrder[k].setTargetValue (liveCrossoverOrder (*this, k));
        crossoverFrequency[k].setTargetValue (targets.frequency[k]);
    }

    constexpr int lanes = 8; // crossover k, channel c in lane 2k + c; two spare
    float state[maxStages][lanes] {};
    for (int j = 0; j < maxStages; ++j)
        for (int k = 0; k < numCrossovers; ++k)
            for (int c = 0; c < 2; ++c)
                state[j][2 * k + c] = crossoverState[j][k][c];

    const float* input[2] { splitBuffer.getReadPointer (0), splitBuffer.getReadPointer (1) };
    float* lowBand[numCrossovers][2];
    for (int k = 0; k < numCrossovers; ++k)
        for (int c = 0; c < 2; ++c)
            lowBand[k][c] = bandBuffers[(size_t) k].getWritePointer (c);
    float* highBand[2] { bandBuffers[3].getWritePointer (0), bandBuffers[3].getWritePointer (1) };

    CrossoverStep steps[numCrossovers];
    float handedOn[numCrossovers][2] {};

    for (int t = 0; t < numSamples + numCrossovers - 1; ++t)
    {
        float u[lanes] {}, gain[lanes] {};

        for (int k = 0; k < numCrossovers; ++k)
        {
            const auto i = t - k;
            if (i < 0 || i >= numSamples)
                continue;

            steps[k].advance (crossoverOrder[(size_t) k], crossoverFrequency[(size_t) k], highest, rate);
            for (int c = 0; c < 2; ++c)
            {
                u[2 * k + c] = k == 0 ? input[c][i] : handedOn[k - 1][c];
                gain[2 * k + c] = steps[k].stageGain;
            }
        }

        float x[lanes];
        std::copy (u, u + lanes, x);
        float outputs[maxStages][lanes];

        for (int j = 0; j < maxStages; ++j)
        {
            for (int l = 0; l < lanes; ++l)
            {
                const auto v = (u[l] - state[j][l]) * gain[l];
                const auto y = v + state[j][l];
                state[j][l] = y + v;
                u[l] = y;
                outputs[j][l] = y;
            }
        }

        for (int k = 0; k < numCrossovers; ++k)
        {
            const auto i = t - k;
            if (i < 0 || i >= numSamples)
                continue;

            const auto& step = steps[k];
            for (int c = 0; c < 2; ++c)
            {
                const auto l = 2 * k + c;
                const auto lower = outputs[step.lowerStage - 1][l];
                const auto low = lower + (outputs[step.upperStage - 1][l] - lower) * step.blend;
                lowBand[k][c][i] = low;
                handedOn[k][c] = x[l] - low;
                if (k == numCrossovers - 1)
                    highBand[c][i] = x[l] - low;
            }
        }
    }

    for (int j = 0; j < maxStages; ++j)
        for (int k = 0; k < numCrossovers; ++k)
            for (int c = 0; c < 2; ++c)
                crossoverState[j][k][c] = state[j][2 * k + c];
}
