#include "core/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

// Renders noise through processBlock and reports the realtime factor (seconds
// of audio per second of processing) and the cost of one stereo sample.
//   lumaris_engine_bench --benchmark_counters_tabular=true
namespace
{
using Settings = std::vector<std::pair<juce::String, float>>;

/** Every band driven with its own curve, punch, diffusion, Haas and Spread, auto gain on. */
Settings heavySettings()
{
    Settings s { { "autoGain", 1.0f } };
    const float drive[] { 60.0f, 75.0f, 50.0f, 40.0f };
    const float punch[] { 50.0f, -40.0f, 70.0f, 30.0f };
    const float diffuse[] { 40.0f, 60.0f, 30.0f, 50.0f };
    const float stereo[] { 150.0f, 180.0f, 160.0f, 200.0f };
    const float stereoType[] { 1.0f, 2.0f, 1.0f, 2.0f };

    for (int b = 0; b < 4; ++b)
    {
        const auto n = juce::String (b + 1);
        s.push_back ({ "drive" + n, drive[b] });
        s.push_back ({ "driveType" + n, (float) (b % 3) });
        s.push_back ({ "punch" + n, punch[b] });
        s.push_back ({ "diffuse" + n, diffuse[b] });
        s.push_back ({ "stereo" + n, stereo[b] });
        s.push_back ({ "stereoType" + n, stereoType[b] });
    }
    return s;
}

void renderEngine (benchmark::State& state, double rate, bool heavy)
{
    const auto blockSize = (int) state.range (0);
    TKLumarisAudioProcessor processor;

    if (heavy)
        for (auto& [id, value] : heavySettings())
            if (auto* parameter = processor.parameters.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    processor.prepareToPlay (rate, blockSize);

    juce::Random random (1);
    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = (double) state.iterations() * blockSize;
    state.counters["realtime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
    state.counters["ns/sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void registerAll()
{
    for (auto heavy : { false, true })
        for (auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto name = juce::String (heavy ? "heavy" : "default") + "/" + juce::String ((int) rate) + "Hz";
            benchmark::RegisterBenchmark (name.toRawUTF8(), renderEngine, rate, heavy)
                ->Arg (32)
                ->Arg (512)
                ->ArgName ("block")
                ->Unit (benchmark::kMicrosecond);
        }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    registerAll();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
