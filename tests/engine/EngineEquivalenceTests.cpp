/*
 * Runs the optimised processor and a ReferenceEngine built from it side by side over the same
 * blocks, then compares them. The input is 0.4 s of noise with a sine added. Scenarios change the
 * settings, the rate, the prepared and host block sizes, and whether automation runs. After each
 * block the test compares the output samples, the peaks, the auto gain, each band's audibility and
 * every chain ramp and mid write position of each band and path. At the end it compares the scope
 * FIFO. With automation on, parameters move every block and some blocks are bypassed, so the ramp
 * and bypass state must match as well.
 */
#include "EngineFixture.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

namespace
{
struct Scenario
{
    const char* name;
    std::vector<Setting> settings;
    double rate = 48000.0;
    // The prepared block size may differ from the host's: oddBlocks is prepared for 100 samples
    // and then fed 333 at a time.
    int preparedBlock = 512;
    int hostBlock = 512;
    bool automate = false;
};

// Lets gtest print a scenario by its name in parameter listings and failure messages.
std::ostream& operator<< (std::ostream& os, const Scenario& s) { return os << s.name; }

/** Moves every listened parameter and the engine's own ones a little each
    block, some through a held busy flag so that the block applies them. */
void automate (EngineRig& rig, int block)
{
    const auto step = (float) block;
    // Cycles through bands 1 to 4, so each band's own parameters move every fourth block.
    const auto band = juce::String (block % 4 + 1);
    auto wave = [&] (float period, float low, float high)
    {
        // A sine over blocks between low and high with the given period; block 0 gives the
        // midpoint, e.g. 45 for drive.
        return low + (high - low) * (0.5f + 0.5f * std::sin (step * juce::MathConstants<float>::twoPi / period));
    };

    rig.set ("drive", wave (23.0f, 0.0f, 90.0f));
    rig.set ("punch" + band, wave (17.0f, -100.0f, 100.0f));
    rig.set ("stereo", wave (29.0f, 0.0f, 200.0f));
    rig.set ("diffuse" + band, wave (13.0f, 0.0f, 100.0f));
    rig.set ("bandOutput" + band, wave (11.0f, -12.0f, 12.0f));
    rig.set ("bandMix" + band, wave (19.0f, 0.0f, 100.0f));
    // The crossover frequency and slope move one crossover per block, cycling through 1 to 3, and
    // the slope steps through all twelve indices.
    rig.set ("xover" + juce::String (block % 3 + 1), wave (31.0f, 40.0f, 15000.0f));
    rig.set ("slope" + juce::String (block % 3 + 1), (float) (block % 12));
    rig.set ("input", wave (37.0f, -6.0f, 6.0f));
    rig.set ("mix", wave (41.0f, 40.0f, 100.0f));

    // Every ninth block switches the choice parameters; bandBypass flips only every 18 blocks.
    if (block % 9 == 0)
    {
        rig.set ("driveType", (float) (block / 9 % 3));
        rig.set ("stereoType" + band, (float) (block / 9 % 3));
        rig.set ("muteSolo" + band, (float) (block / 9 % 5));
        rig.set ("hq", (float) (block / 9 % 2));
        rig.set ("bandBypass" + band, (float) (block / 18 % 2));
        rig.set ("splitStyle", (float) (block / 9 % 4));
    }

    // These two settings are made while applyingChange is held, and it is cleared again before the
    // block runs.
    rig.processor->applyingChange = true;
    rig.set ("punch", wave (43.0f, -60.0f, 60.0f));
    rig.set ("stereo" + band, wave (7.0f, 50.0f, 200.0f));
    rig.processor->applyingChange = false;
}

std::vector<Setting> with (std::vector<Setting> base, std::initializer_list<Setting> more)
{
    // base is taken by value, so the caller's list is left unchanged.
    base.insert (base.end(), more);
    return base;
}

/** Each ramp of a band's chain, in the engine and in the reference, paired by name. */
struct ChainRamp
{
    const char* name;
    // Pointers to members let the single loop below read the matching ramp from both pipeline
    // types.
    TKLumarisAudioProcessor::Ramp TKLumarisAudioProcessor::Pipeline::* engine;
    ReferenceEngine::Ramp ReferenceEngine::Pipeline::* reference;
};

using EnginePipeline = TKLumarisAudioProcessor::Pipeline;
using PlainPipeline = ReferenceEngine::Pipeline;

const ChainRamp chainRamps[] {
    { "drive", &EnginePipeline::driveRamp, &PlainPipeline::driveRamp },
    { "punch", &EnginePipeline::punchRamp, &PlainPipeline::punchRamp },
    { "stereo", &EnginePipeline::stereoRamp, &PlainPipeline::stereoRamp },
    { "diffuse", &EnginePipeline::diffuseRamp, &PlainPipeline::diffuseRamp },
    { "band gain", &EnginePipeline::bandGainRamp, &PlainPipeline::bandGainRamp },
    { "band mix", &EnginePipeline::bandMixRamp, &PlainPipeline::bandMixRamp },
    { "soft", &EnginePipeline::softWeight, &PlainPipeline::softWeight },
    { "warm", &EnginePipeline::warmWeight, &PlainPipeline::warmWeight },
    { "hard", &EnginePipeline::hardWeight, &PlainPipeline::hardWeight },
    { "haas", &EnginePipeline::haasWeight, &PlainPipeline::haasWeight },
    { "spread", &EnginePipeline::spreadWeight, &PlainPipeline::spreadWeight },
};
} // namespace

class EngineEquivalence : public ::testing::TestWithParam<Scenario> {};

// The optimised engine against the plain one, sample for sample, with the same
// parameters, the same automation and the same blocks.
TEST_P (EngineEquivalence, MatchesTheReferenceEngine)
{
    const auto& s = GetParam();
    EngineRig rig (s.rate, s.preparedBlock);
    for (auto& setting : s.settings)
        rig.set (setting.id, setting.value);
    rig.prepare (s.rate, s.preparedBlock);

    // The reference is built from the processor and prepared on its own. Its latency must equal
    // the engine's because outputs are compared at the same sample index.
    ReferenceEngine reference (*rig.processor);
    reference.prepare (s.rate, s.preparedBlock);
    ASSERT_EQ (reference.latency, rig.latency());

    const auto length = (int) (s.rate * 0.4);
    // The sine's channel amplitudes, 0.3 and -0.2, differ, so the input has a side signal and the
    // stereo stages have something to work on.
    auto input = signals::noise (length, 0.7f);
    const auto tone = signals::sine (220.0, s.rate, length, 0.3f, -0.2f);
    for (int ch = 0; ch < 2; ++ch)
        input.addFrom (ch, 0, tone, ch, 0, length);

    // Each engine processes its own copy in place.
    auto fast = input, plain = input;
    juce::MidiBuffer midi;
    float worst = 0.0f;
    int block = 0;

    for (int start = 0; start < length; start += s.hostBlock, ++block)
    {
        if (s.automate)
            automate (rig, block);

        const auto n = std::min (s.hostBlock, length - start);
        // With automation, blocks 45 to 49 of every 50 go through the bypass path in both engines.
        const auto bypassed = s.automate && block % 50 >= 45;
        // These buffers point into fast and plain without copying, so processing writes straight
        // into the full signals.
        juce::AudioBuffer<float> fastView (fast.getArrayOfWritePointers(), 2, start, n);
        juce::AudioBuffer<float> plainView (plain.getArrayOfWritePointers(), 2, start, n);

        if (bypassed)
            rig.processor->processBlockBypassed (fastView, midi);
        else
            rig.processor->processBlock (fastView, midi);
        reference.process (plainView, bypassed);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::abs (fastView.getSample (ch, i) - plainView.getSample (ch, i)));

        // The output peak gets a wider tolerance than the input peak, since it comes after the
        // processing, where the two engines may differ by small rounding.
        ASSERT_NEAR (rig.processor->inputPeak.load(), reference.inputPeak, 1.0e-6f);
        ASSERT_NEAR (rig.processor->outputPeak.load(), reference.outputPeak, 1.0e-4f);
        ASSERT_NEAR (rig.processor->autoGainValue.getCurrentValue(), reference.autoGainValue.getCurrentValue(), 1.0e-5f);

        for (size_t b = 0; b < 4; ++b)
        {
            // Audibility and the chain ramps must match exactly, not within a tolerance.
            ASSERT_EQ (rig.processor->bandAudibility[b].getCurrentValue(), reference.bandAudibility[b].getCurrentValue());
            for (size_t p = 0; p < 2; ++p)
            {
                const auto& mine = rig.processor->pipelines[b][p];
                const auto& theirs = reference.pipelines[b][p];
                for (auto& ramp : chainRamps)
                    ASSERT_EQ ((mine.*ramp.engine).getCurrentValue(), (theirs.*ramp.reference).getCurrentValue())
                        << ramp.name << " ramp of band " << b + 1 << ", path " << p << ", block " << block;
                ASSERT_EQ (mine.midWritePos, theirs.midWritePos);
            }
        }
    }

    // A single bound over the whole run, every block and both channels.
    EXPECT_LT (worst, 1.0e-4f) << s.name;

    auto& fifo = rig.processor->scopeFifo;
    ASSERT_EQ (fifo.getNumReady(), reference.scopeFifo.getNumReady());
    // prepareToRead splits the ready samples into two regions; only the first region of each FIFO
    // is compared.
    int a1, n1, a2, n2, b1, m1, b2, m2;
    fifo.prepareToRead (fifo.getNumReady(), a1, n1, a2, n2);
    reference.scopeFifo.prepareToRead (fifo.getNumReady(), b1, m1, b2, m2);
    ASSERT_EQ (n1, m1);
    // Where both channels are about as loud, either may be the louder by a hair.
    for (int i = 0; i < n1; ++i)
        ASSERT_NEAR (std::abs (rig.processor->scopeBuffer[a1 + i]), std::abs (reference.scopeBuffer[(size_t) (b1 + i)]), 1.0e-4f);
}

// The last three scenarios automate with host blocks that differ from the prepared size, so a
// block's changes fall at varying positions within the processor's blocks.
INSTANTIATE_TEST_SUITE_P (Fixtures, EngineEquivalence, ::testing::Values (
    Scenario { "defaults", {} },
    Scenario { "softDrive", { { "drive", 80.0f }, { "driveType", 0.0f } } },
    Scenario { "warmDrive", { { "drive", 80.0f }, { "driveType", 1.0f } } },
    Scenario { "hardDrive", { { "drive", 80.0f }, { "driveType", 2.0f } } },
    Scenario { "width", { { "stereo", 180.0f }, { "stereoType", 0.0f } } },
    Scenario { "haas", { { "stereo", 180.0f }, { "stereoType", 1.0f } } },
    Scenario { "spread", { { "stereo", 180.0f }, { "stereoType", 2.0f } } },
    Scenario { "narrow", { { "stereo", 30.0f } } },
    Scenario { "punchUp", { { "punch", 80.0f } } },
    Scenario { "punchDown", { { "punch", -80.0f } } },
    Scenario { "diffusion", { { "diffuse", 70.0f } } },
    Scenario { "bandGainsAndMixes", { { "bandOutput1", -6.0f }, { "bandOutput3", 9.0f }, { "bandMix2", 30.0f },
                                      { "bandMix4", 70.0f }, { "bandBypass3", 1.0f }, { "drive", 50.0f } } },
    Scenario { "muteSolo", { { "muteSolo1", 2.0f }, { "muteSolo2", 3.0f }, { "muteSolo3", 1.0f }, { "drive", 40.0f } } },
    Scenario { "listen", { { "muteSolo4", 4.0f }, { "drive", 40.0f } } },
    Scenario { "hqHeavy", with (heavySettings(), { { "hq", 1.0f } }) },
    Scenario { "outputStage", with (heavySettings(), { { "input", 9.0f }, { "output", -3.0f }, { "mix", 70.0f }, { "limiter", 1.0f } }) },
    Scenario { "heavy44k", heavySettings(), 44100.0 },
    Scenario { "heavy96k", heavySettings(), 96000.0 },
    Scenario { "oddBlocks", heavySettings(), 48000.0, 100, 333 },
    Scenario { "automated", heavySettings(), 48000.0, 64, 37, true },
    Scenario { "automatedLongBlocks", {}, 44100.0, 128, 1000, true },
    Scenario { "automated96k", {}, 96000.0, 512, 480, true }));
