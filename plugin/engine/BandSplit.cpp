#include "../core/PluginProcessor.h"
#include "EngineMaths.h"

using namespace tklumaris::engine;

// Three crossovers in series, each a cascade of identical one-pole low-passes:
// crossover k takes its low band out of what it receives and hands the rest
// on, so the four bands always add up to the input.  All twenty stages run at
// every sample; the (gliding, fractional) order only picks and blends two
// adjacent stage outputs, so slope changes never jump.
void TKLumarisAudioProcessor::splitBands (int numSamples)
{
    const auto rate = (float) sampleRate.load();
    const auto highest = highestCrossoverFrequency (rate);
    const auto targets = limitCrossoverFrequencies (rawXover[0]->load(), rawXover[1]->load(), rawXover[2]->load(), rate);
    const auto splitStyle = rawSplitStyle->load();

    for (int k = 0; k < numCrossovers; ++k)
    {
        auto& band = bandBuffers[(size_t) k];
        auto& orderRamp = crossoverOrder[(size_t) k];
        auto& frequencyRamp = crossoverFrequency[(size_t) k];

        for (int ch = 0; ch < 2; ++ch)
            band.copyFrom (ch, 0, splitBuffer, ch, 0, numSamples);

        orderRamp.setTargetValue ((float) crossoverStageCount (rawSlope[(size_t) k]->load(), splitStyle));
        frequencyRamp.setTargetValue (targets.frequency[k]);

        float* low[2] { band.getWritePointer (0), band.getWritePointer (1) };
        float* rest[2] { splitBuffer.getWritePointer (0), splitBuffer.getWritePointer (1) };
        float usedFrequency = -1.0f, usedOrder = -1.0f, stageGain = 0.0f;

        for (int i = 0; i < numSamples; ++i)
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

            const auto stages = juce::jlimit (1, maxCrossoverStages, (int) order);
            const auto blend = order - (float) stages;
            const auto nextStage = std::min (stages + 1, maxCrossoverStages);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto x = low[ch][i];
                auto u = x, lowerOutput = 0.0f, upperOutput = 0.0f;

                for (int stage = 1; stage <= maxCrossoverStages; ++stage)
                {
                    auto& s = crossoverState[stage - 1][k][ch];
                    const auto v = (u - s) * stageGain;
                    const auto y = v + s;
                    s = y + v;
                    u = y;

                    if (stage == stages)
                        lowerOutput = y;
                    if (stage == nextStage)
                        upperOutput = y;
                }

                const auto lowBand = lowerOutput + (upperOutput - lowerOutput) * blend;
                low[ch][i] = lowBand;
                rest[ch][i] = x - lowBand;
            }
        }
    }

    for (int ch = 0; ch < 2; ++ch)
        bandBuffers[3].copyFrom (ch, 0, splitBuffer, ch, 0, numSamples);
}
