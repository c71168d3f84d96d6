/*
 * Renders two PNG pictures of the editor, the basic view and the expert view, from a processor
 * loaded with the "Master Glue" factory preset. A DemoSignal supplies a repeatable mono programme,
 * which play feeds through the processor three blocks per editor tick. play calls the editor's
 * timer directly, so the display updates without a running message loop. save snapshots the editor
 * into a file. The paths of the pictures go to standard output; a failed write goes to standard
 * error with exit code 1.
 */
#include "core/FactoryPresets.h"
#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 528;         // three blocks make one 33 ms editor tick
constexpr int blocksPerTick = 3;

/** A bass line with a chord above it and a little pink noise: enough for the
    saturation to show harmonics across the whole spectrum. */
class DemoSignal
{
public:
    float next()
    {
        // Time is computed from a sample counter, so each sine is evaluated afresh from the sample
        // index.
        const auto t = (double) sampleIndex++ / sampleRate;
        auto s = 0.0;

        for (const auto& partial : partials)
            s += partial.level * std::sin (juce::MathConstants<double>::twoPi * partial.hz * t);

        return (float) (s + 0.06 * pink());
    }

private:
    /** Pink noise from white by a sum of three one-pole filters. */
    double pink()
    {
        // Maps nextDouble's range [0, 1) onto [-1, 1).
        const auto white = 2.0 * random.nextDouble() - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        return 0.25 * (b0 + b1 + b2 + white * 0.1848);
    }

    struct Partial { double hz, level; };
    const Partial partials[6] { { 55.0, 0.30 }, { 110.0, 0.18 }, { 220.0, 0.08 },
                                { 277.18, 0.06 }, { 329.63, 0.06 }, { 1318.5, 0.03 } };
    // The fixed seed gives every run the same noise, and so the same pictures.
    juce::Random random { 11 };
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    juce::int64 sampleIndex = 0;
};

int programNamed (const juce::String& name)
{
    for (size_t row = 0; row < tklumaris::factoryPresets.size(); ++row)
        if (name == tklumaris::factoryPresets[row].name)
            return (int) row + 1;

    return 0;
}

/** Plays the demo through the processor, ticking the editor as its timer would. */
void play (TKLumarisAudioProcessor& processor, TKLumarisAudioProcessorEditor& editor, DemoSignal& signal, int ticks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int block = 0; block < blocksPerTick; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto s = signal.next();
                // The same sample goes to both channels.
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }

            processor.processBlock (buffer, midi);
        }

        editor.timerCallback();
    }
}

bool save (TKLumarisAudioProcessorEditor& editor, const juce::File& file)
{
    // Snapshot of the editor's whole bounds at scale 1, with its child components included.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // Deleted first because a FileOutputStream opened on an existing file appends to it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]))
                                 : juce::File::getCurrentWorkingDirectory();
    folder.createDirectory();

    TKLumarisAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.loadFactoryPreset (programNamed ("Master Glue"));

    TKLumarisAudioProcessorEditor editor (processor);
    DemoSignal signal;

    // Two seconds of programme let the meters and the spectrum settle.
    play (processor, editor, signal, 60);
    const auto basic = folder.getChildFile ("basic-view.png");
    const auto expert = folder.getChildFile ("expert-view.png");
    auto written = save (editor, basic);

    editor.setExpert (true);
    // Thirty more ticks, about one second, so the expert view has drawn current data before its
    // snapshot.
    play (processor, editor, signal, 30);
    // Once the first save has failed, written stays false and the second save is skipped.
    written = written && save (editor, expert);

    if (! written)
    {
        std::cerr << "could not write the pictures to " << folder.getFullPathName() << std::endl;
        return 1;
    }

    std::cout << basic.getFullPathName() << "\n" << expert.getFullPathName() << std::endl;
    processor.releaseResources();
    return 0;
}
