/*
 * Times seeded noise run through the plugin's processor and through ReferenceEngine at 44.1, 48
 * and 96 kHz, with block sizes 32 and 512, under default or heavy settings. render builds a fresh
 * processor for each benchmark, applies heavySettings if asked, and prepares only the engine under
 * test. Each iteration copies the same noise into a working buffer, so every pass sees identical
 * input. The counters turn the iteration count into a realtime factor and a cost per sample.
 * TableReporter keeps the best realtime factor for each benchmark name and, after all runs, prints
 * each engine configuration beside its reference twin.
 */
#include "ReferenceEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

// Renders noise through the engine and through the plain reference engine and
// reports, for each, the realtime factor (seconds of audio per second of
// processing) and the cost of one stereo sample; a table at the end sets the
// two side by side.
//   lumaris_engine_bench --benchmark_repetitions=5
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
        // Drive types cycle as b % 3, so bands 1 to 4 get 0, 1, 2, 0.
        s.push_back ({ "driveType" + n, (float) (b % 3) });
        s.push_back ({ "punch" + n, punch[b] });
        s.push_back ({ "diffuse" + n, diffuse[b] });
        s.push_back ({ "stereo" + n, stereo[b] });
        s.push_back ({ "stereoType" + n, stereoType[b] });
    }
    return s;
}

enum class Engine { optimised, reference };

void render (benchmark::State& state, double rate, bool heavy, Engine engine)
{
    const auto blockSize = (int) state.range (0);
    TKLumarisAudioProcessor processor;
    ReferenceEngine reference (processor);

    if (heavy)
        for (auto& [id, value] : heavySettings())
            if (auto* parameter = processor.parameters.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    if (engine == Engine::optimised)
        processor.prepareToPlay (rate, blockSize);
    else
        reference.prepare (rate, blockSize);

    juce::Random random (1);
    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // Processing overwrites the buffer in place, so the noise is restored before every pass.
        buffer.makeCopyOf (noise, true);
        if (engine == Engine::optimised)
            processor.processBlock (buffer, midi);
        else
            reference.process (buffer, false);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = (double) state.iterations() * blockSize;
    // kIsRate divides by elapsed seconds. For example, 1000 iterations of 512 samples at 48000 Hz
    // is 10.67 s of audio; in 0.1 s that reads 106.7.
    state.counters["realtime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
    // Rate plus invert gives elapsed seconds / (samples × 1e-9), which is nanoseconds per sample.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Keeps each configuration's best realtime factor for the closing table: on a
    busy machine the best of a few repetitions is the steadiest figure. */
class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (auto& run : runs)
        {
            // Aggregate rows such as mean and median are skipped, so only single repetitions
            // compete for the best value. The map entry starts at 0.
            if (run.run_type != Run::RT_Iteration || run.counters.count ("realtime") == 0)
                continue;

            auto& best = realtime[run.benchmark_name()];
            best = std::max (best, run.counters.at ("realtime").value);
        }
    }

    void printComparison() const
    {
        std::printf ("\n%-28s %14s %14s %8s\n", "configuration", "engine (x rt)", "reference", "ratio");
        for (auto& [name, factor] : realtime)
        {
            if (name.rfind ("engine/", 0) != 0)
                continue;

            // The benchmark name includes its block argument, so the configuration keeps it, for
            // example "heavy/48000Hz/block:32". A row is printed only when both engines ran it.
            const auto configuration = name.substr (7);
            const auto plain = realtime.find ("reference/" + configuration);
            if (plain == realtime.end())
                continue;

            // A ratio above 1 means the engine renders faster than the reference.
            std::printf ("%-28s %14.2f %14.2f %8.1f\n", configuration.c_str(), factor, plain->second, factor / plain->second);
        }
    }

private:
    std::map<std::string, double> realtime;
};

void registerAll()
{
    for (auto engine : { Engine::optimised, Engine::reference })
        for (auto heavy : { false, true })
            for (auto rate : { 44100.0, 48000.0, 96000.0 })
            {
                const auto name = juce::String (engine == Engine::optimised ? "engine/" : "reference/")
                                + (heavy ? "heavy/" : "default/") + juce::String ((int) rate) + "Hz";
                benchmark::RegisterBenchmark (name.toRawUTF8(), render, rate, heavy, engine)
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

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // The table is printed only after every run, since each row needs both engines' results.
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
