/*
 * Checks the processor shell apart from its audio path: the state of a fresh instance, the fixed
 * overrides, the cached raw-value and parameter pointers, the accepted bus layouts and which
 * parameters the listener reacts to. The last test holds applyingChange as a probe: a listened
 * change parks a bit in pendingMask, so a bit set after one write shows that the processor listens
 * to that parameter.
 */
#include "core/PluginProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

using lumaris::test::plain;

TEST (ProcessorShell, FreshInstanceStartsAtInitWithNothingPending)
{
    TKLumarisAudioProcessor p;

    EXPECT_EQ (p.getName(), "TKVale Lumaris");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_FALSE (p.expertView.load());
    EXPECT_FALSE (p.usingB.load());
    EXPECT_FALSE (p.loadingPreset.load());
    EXPECT_FALSE (p.applyingChange.load());
    EXPECT_FALSE (p.slotA.isValid());
    EXPECT_FALSE (p.slotB.isValid());
    EXPECT_EQ (p.pendingMask.load(), 0u);
    // Before any prepareToPlay call the sample rate already reads 48000 while maxBlockSize reads
    // 0.
    EXPECT_EQ (p.sampleRate.load(), 48000.0);
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.outputPeak.load(), 0.0f);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.maxBlockSize, 0);

    // lastMacroValues is indexed drive, punch, stereo, diffuse; stereo starts at 100, its live
    // default at the middle of its range, while the others start at 0.
    const float macroDefaults[] { 0.0f, 0.0f, 100.0f, 0.0f };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (p.lastMacroValues[k].load(), macroDefaults[k]) << "macro " << k;

    // Every parameter must start at its own default normalised value; the name in the message
    // identifies any that does not.
    for (auto* parameter : p.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
}

TEST (ProcessorShell, SmallOverrides)
{
    TKLumarisAudioProcessor p;

    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorShell, CachedPointersReachTheirParameters)
{
    TKLumarisAudioProcessor p;

    for (int band = 0; band < 4; ++band)
    {
        const auto n = juce::String (band + 1);
        const auto& refs = p.bandRefs[(size_t) band];
        // The six slots of rawValues and params follow this family order, so index f of a band's
        // refs must be the parameter with that family's ID and the band number appended.
        const char* ids[] { "drive", "punch", "stereo", "diffuse", "bandOutput", "bandMix" };

        for (size_t f = 0; f < 6; ++f)
        {
            EXPECT_EQ (refs.rawValues[f], p.parameters.getRawParameterValue (ids[f] + n));
            EXPECT_EQ (refs.params[f], p.parameters.getParameter (ids[f] + n));
        }

        EXPECT_EQ (refs.rawBandBypass, p.parameters.getRawParameterValue ("bandBypass" + n));
        EXPECT_EQ (refs.rawMuteSolo, p.parameters.getRawParameterValue ("muteSolo" + n));
        EXPECT_EQ (refs.rawDriveType, p.parameters.getRawParameterValue ("driveType" + n));
        EXPECT_EQ (refs.rawStereoType, p.parameters.getRawParameterValue ("stereoType" + n));
        EXPECT_EQ (refs.driveTypeParam, p.parameters.getParameter ("driveType" + n));
        EXPECT_EQ (refs.stereoTypeParam, p.parameters.getParameter ("stereoType" + n));
    }

    // The crossover and slope arrays are zero-based, so index 1 is xover2 and index 2 is slope3.
    EXPECT_EQ (p.rawXover[1], p.parameters.getRawParameterValue ("xover2"));
    EXPECT_EQ (p.rawSlope[2], p.parameters.getRawParameterValue ("slope3"));
    EXPECT_EQ (p.rawSplitStyle, p.parameters.getRawParameterValue ("splitStyle"));
    EXPECT_EQ (p.macroParams[3], p.parameters.getParameter ("diffuse"));
    EXPECT_EQ (p.driveTypeChoice, p.parameters.getParameter ("driveType"));
    EXPECT_EQ (p.stereoTypeChoice, p.parameters.getParameter ("stereoType"));
}

TEST (ProcessorShell, OnlyStereoInAndStereoOutIsAccepted)
{
    using Set = juce::AudioChannelSet;

    struct Case { Set in; Set out; bool withInput; bool accepted; };
    // Only stereo in and stereo out with an input bus present is accepted; a missing input bus, a
    // mono or disabled bus on either side, or any wider layout is refused.
    const Case cases[] {
        { Set::stereo(), Set::stereo(), true, true },
        { Set::mono(), Set::stereo(), true, false },
        { Set::stereo(), Set::mono(), true, false },
        { Set::stereo(), Set::stereo(), false, false },
        { Set::disabled(), Set::stereo(), true, false },
        { Set::stereo(), Set::disabled(), true, false },
        { Set::create5point1(), Set::create5point1(), true, false },
        { Set::stereo(), Set::quadraphonic(), true, false },
    };

    TKLumarisAudioProcessor p;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (c.withInput)
            layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);

        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << (c.withInput ? "" : " (no input bus)");
    }
}

TEST (ProcessorShell, ListensToTheTwentyThreeLinkedParametersOnly)
{
    // With the busy flag held by "another thread", a listened change parks a
    // bit (or, for "mode", sets the view at once); an unlistened one reaches no
    // listener and leaves everything as it was.
    const juce::StringArray listened { "drive", "drive1", "drive2", "drive3", "drive4",
                                       "punch", "punch1", "punch2", "punch3", "punch4",
                                       "stereo", "stereo1", "stereo2", "stereo3", "stereo4",
                                       "diffuse", "diffuse1", "diffuse2", "diffuse3", "diffuse4",
                                       "driveType", "stereoType" };

    // The reference instance only supplies the list of parameters; each one is written on a fresh
    // processor, so a bit parked by one write cannot be mistaken for another.
    const TKLumarisAudioProcessor reference;

    for (auto* parameter : reference.getParameters())
    {
        TKLumarisAudioProcessor p;
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        auto* target = p.parameters.getParameter (id);

        p.applyingChange = true;
        // Writing the end of the range opposite the default always changes the value, since a
        // default below 0.5 gets 1 and any other gets 0.
        target->setValueNotifyingHost (target->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

        // The list holds twenty-two IDs; mode, the twenty-third linked parameter, must park
        // nothing and is checked through expertView instead.
        const bool parked = p.pendingMask.load() != 0;
        EXPECT_EQ (parked, listened.contains (id)) << id;
        EXPECT_EQ (p.expertView.load(), id == "mode") << id;
    }
}
