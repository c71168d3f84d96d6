#include "HostHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>


namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Plays the host's audio thread: automates random parameters with every block,
    as a DAW does while the user opens and closes the plug-in window. */
class AutomationThread
{
public:
    explicit AutomationThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}

    ~AutomationThread()
    {
        stop = true;
        thread.join();
    }

    int blocks() const { return processed.load(); }

private:
    void run()
    {
        juce::Random random { 7 };
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::Array<juce::AudioProcessorParameter*> automatable;

        // A program value that arrives with audio loads nothing; leave it out so
        // that every write here is a plain parameter change.
        for (auto* parameter : plugin.getParameters())
            if (! parameter->isMetaParameter() && parameter->getName (64) != "Program")
                automatable.add (parameter);

        while (! stop)
        {
            for (int i = 0; i < 8; ++i)
                automatable[random.nextInt (automatable.size())]->setValue (random.nextFloat());

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

            lumaris::host::processBlock (plugin, buffer);
            ++processed;
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::atomic<int> processed { 0 };
    std::thread thread;
};

TEST (HostEditorSanitized, OpensAndClosesRepeatedlyWhileTheHostAutomates)
{
    lumaris::host::installHostXErrorHandler();

    juce::String error;
    auto plugin = lumaris::host::loadPlugin (lumaris::host::builtBundle(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error.toStdString();
    plugin->prepareToPlay (sampleRate, blockSize);

    {
        AutomationThread automation { *plugin };

        for (int round = 0; round < 6; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor { plugin->createEditorIfNeeded() };
            ASSERT_NE (editor, nullptr);

            // On screen, so the plug-in attaches its own window and its timer ticks.
            editor->addToDesktop (0);
            editor->setVisible (true);
            lumaris::host::pumpMessages (200);

            EXPECT_GE (editor->getWidth(), 1120);
            EXPECT_GE (editor->getHeight(), 680);

            editor.reset();
            lumaris::host::pumpMessages (30);
        }

        EXPECT_GT (automation.blocks(), 0);
    }

    plugin->releaseResources();
}
} // namespace
