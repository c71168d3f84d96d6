/*
 * Tests the output stage through EngineRig: the steady levels set by input gain, mix, output gain,
 * bypass and auto gain, the bypass crossfade and auto gain glide, the limiter, the mute and solo
 * table, input sanitising, untouched empty or mono blocks, and the meters and scope FIFO. Each
 * test builds its own rig, sets parameters in their own units and renders in host blocks, then
 * reads levels or processor state. Settings made before prepare start at their targets; settings
 * made while rendering glide there.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
using lumaris::test::pluginLatency;

// One row of the steady-level table; the test compares expectedDecibels with output RMS minus
// input RMS over the last 4800 samples, within 0.05 dB.
struct LevelCase
{
    const char* what;
    std::vector<Setting> settings;
    bool hostBypass;
    double expectedDecibels; // output over the aligned input, steady state
};

// A flat input makes every gain ramp show up as a straight line of sample values, so single
// samples can be checked against the ramp's arithmetic.
juce::AudioBuffer<float> constant (float value, int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, length);
    return buffer;
}
} // namespace

class OutputStageLevel : public ::testing::TestWithParam<LevelCase> {};

// Every control of the output stage as a steady level on a 1 kHz tone: the dry
// signal is the input before input gain, the wet one carries the input gain.
TEST_P (OutputStageLevel, SteadyLevel)
{
    const auto& c = GetParam();
    EngineRig rig;
    for (auto& s : c.settings)
        rig.set (s.id, s.value);
    rig.prepare (48000.0, 512);

    // Two seconds, measured only over the final 100 ms, so ramps and auto gain have settled; RMS
    // of a steady sine ignores the latency, so the input needs no alignment.
    const int length = 96000;
    const auto input = signals::sine (1000.0, 48000.0, length, 0.25f, 0.2f);
    auto output = input;
    rig.render (output, 512, c.hostBypass);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto in = signals::rmsDecibels (input.getReadPointer (ch), length - 4800, length);
        const auto out = signals::rmsDecibels (output.getReadPointer (ch), length - 4800, length);
        EXPECT_NEAR (out - in, c.expectedDecibels, 0.05) << c.what;
    }
}

// Worked figures: +6.0206 dB doubles the wet signal, so mix 50 gives 0.5 x 1 + 0.5 x 2 = 1.5,
// which is 3.5218 dB, and -6 dB of output gain after it gives -2.4782. A 4x make-up is 12.0412 dB,
// which leaves a -24 dB input 11.96 dB short.
INSTANTIATE_TEST_SUITE_P (Controls, OutputStageLevel, ::testing::Values (
    LevelCase { "defaults", {}, false, 0.0 },
    LevelCase { "mix 0 is the dry signal", { { "input", 6.0206f }, { "mix", 0.0f } }, false, 0.0 },
    LevelCase { "mix 100 is the wet signal", { { "input", 6.0206f } }, false, 6.0206 },
    LevelCase { "mix 50 blends linearly", { { "input", 6.0206f }, { "mix", 50.0f } }, false, 3.5218 },
    LevelCase { "output gain", { { "output", -6.0f } }, false, -6.0 },
    LevelCase { "output gain after the mix", { { "input", 6.0206f }, { "mix", 50.0f }, { "output", -6.0f } }, false, -2.4782 },
    LevelCase { "own bypass is the dry signal", { { "input", 6.0206f }, { "output", -6.0f }, { "bypass", 1.0f } }, false, 0.0 },
    LevelCase { "host bypass is the dry signal", { { "input", 6.0206f }, { "output", -6.0f } }, true, 0.0 },
    LevelCase { "auto gain brings the wet level to the dry level", { { "input", 12.0f }, { "autoGain", 1.0f } }, false, 0.0 },
    LevelCase { "auto gain makes up at most 4x", { { "input", -24.0f }, { "autoGain", 1.0f } }, false, -24.0 + 12.0412 },
    LevelCase { "auto gain does not touch the dry signal", { { "input", 12.0f }, { "autoGain", 1.0f }, { "mix", 0.0f } }, false, 0.0 }));

// The bypass ramps take 5 ms (240 samples at 48 kHz) to the aligned dry signal
// and back; a constant input shows the blend as a straight line.
TEST (OutputStage, BypassCrossfadesInFiveMilliseconds)
{
    for (auto hostBypass : { false, true })
    {
        // Host blocks of 48 samples put sample 2400 on a block boundary, so the bypass change
        // lands exactly there.
        EngineRig rig (48000.0, 48);
        rig.set ("input", 6.0206f); // processed = 2 x dry

        auto buffer = constant (0.25f, 4800);
        rig.render (buffer, 48, false, [&] (int start)
        {
            if (! hostBypass && start == 2400)
                rig.set ("bypass", 1.0f);
        });

        auto second = constant (0.25f, 960);
        rig.render (second, 48, hostBypass);

        // Before the switch the output is 2 x 0.25. Halfway through the 240-sample ramp it is 0.5
        // - 0.25 x 120 / 240 = 0.375, and from sample 239 it is the dry 0.25. With host bypass the
        // ramp starts at the second buffer's first sample.
        EXPECT_NEAR (buffer.getSample (0, 2399), 0.5f, 1.0e-4f);
        const auto& after = hostBypass ? second : buffer;
        const auto offset = hostBypass ? 0 : 2400;
        EXPECT_NEAR (after.getSample (0, offset + 119), 0.5f - 0.25f * 120.0f / 240.0f, 1.0e-4f);
        EXPECT_NEAR (after.getSample (1, offset + 239), 0.25f, 1.0e-5f);
        EXPECT_NEAR (after.getSample (1, offset + 700), 0.25f, 1.0e-5f);
    }
}

TEST (OutputStage, AutoGainGlidesWithA139MillisecondTimeConstant)
{
    for (auto rate : { 48000.0, 96000.0 })
    {
        EngineRig rig (rate, 512);
        rig.set ("input", 6.0206f);
        rig.set ("autoGain", 1.0f);

        // 48000 / 7.2 = 6667 samples, about 139 ms, the auto gain time constant; the count scales
        // with the rate.
        const auto tau = juce::roundToInt (rate / 7.2);
        auto buffer = constant (0.25f, 4 * (int) rate);
        rig.render (buffer, 512);
        // After 4 s the wet signal is twice the dry one, so auto gain settles at 0.5.
        EXPECT_NEAR (rig.processor->autoGainValue.getCurrentValue(), 0.5f, 1.0e-3f);

        // Switching it off glides back to 1, 63 % of the way in one time constant.
        rig.set ("autoGain", 0.0f);
        auto glide = constant (0.25f, tau);
        rig.render (glide, 512);
        // One time constant after switching off: 1 - 0.5 x e^-1, about 0.816.
        EXPECT_NEAR (rig.processor->autoGainValue.getCurrentValue(), 1.0f - 0.5f * std::exp (-1.0f), 0.01f) << rate;
    }
}

TEST (OutputStage, LimiterBoundsTheProcessedSignalButNotTheDryOne)
{
    EngineRig rig;
    rig.set ("input", 12.0f);
    rig.set ("limiter", 1.0f);
    rig.set ("drive1", 80.0f);

    // Noise at 1.5 with +12 dB of input gain and drive goes far over full scale, so the peak shows
    // the limiter's ceiling, between 0.98 and 0.988.
    auto limited = signals::noise (24000, 1.5f);
    rig.render (limited, 512);
    EXPECT_LE (limited.getMagnitude (0, limited.getNumSamples()), 0.988f);
    EXPECT_GT (limited.getMagnitude (0, limited.getNumSamples()), 0.98f);

    rig.set ("bypass", 1.0f);
    auto bypassed = signals::noise (24000, 1.5f);
    rig.render (bypassed, 512);
    // The first 2400 samples are skipped so that the latency and the 5 ms bypass ramp have passed;
    // the dry noise peaks near 1.5.
    EXPECT_GT (bypassed.getMagnitude (0, 2400, 21600), 1.2f);
}

struct AudibilityCase
{
    // The heard values are the audibility gains each band must reach, 0 or 1.
    std::array<float, 4> muteSolo; // 0 Normal, 1 Mute, 2 Solo, 3 Solo Safe, 4 Listen
    std::array<float, 4> heard;
};

class OutputStageMuteSolo : public ::testing::TestWithParam<AudibilityCase> {};

TEST_P (OutputStageMuteSolo, WhichBandsAreHeard)
{
    const auto& c = GetParam();
    EngineRig rig;
    for (int b = 0; b < 4; ++b)
        rig.set ("muteSolo" + juce::String (b + 1), c.muteSolo[(size_t) b]);

    // Prepared with the settings the bands start where they belong...
    rig.prepare (48000.0, 512);
    // Straight after prepare, each audibility ramp already sits at its target.
    for (size_t b = 0; b < 4; ++b)
        EXPECT_FLOAT_EQ (rig.processor->bandAudibility[b].getCurrentValue(), c.heard[b]) << "band " << b + 1;

    // ...and reached from all-normal within 5 ms.
    EngineRig moved;
    // Two 512-sample blocks, about 21 ms, are longer than the 5 ms ramp, so every band has arrived
    // by the end.
    auto buffer = signals::noise (1024);
    moved.render (buffer, 512, false, [&] (int start)
    {
        if (start == 0)
            for (int b = 0; b < 4; ++b)
                moved.set ("muteSolo" + juce::String (b + 1), c.muteSolo[(size_t) b]);
    });

    for (size_t b = 0; b < 4; ++b)
        EXPECT_FLOAT_EQ (moved.processor->bandAudibility[b].getCurrentValue(), c.heard[b]) << "band " << b + 1;
}

// Any band in Solo or Listen silences the bands that are neither soloed nor Solo Safe; a muted
// band stays silent in every row.
INSTANTIATE_TEST_SUITE_P (Table, OutputStageMuteSolo, ::testing::Values (
    AudibilityCase { { 0, 0, 0, 0 }, { 1, 1, 1, 1 } },
    AudibilityCase { { 1, 0, 0, 0 }, { 0, 1, 1, 1 } },
    AudibilityCase { { 2, 3, 0, 0 }, { 1, 1, 0, 0 } },
    AudibilityCase { { 3, 0, 1, 0 }, { 1, 1, 0, 1 } },  // solo safe alone solos nothing
    AudibilityCase { { 0, 4, 0, 3 }, { 0, 1, 0, 1 } },  // listen solos
    AudibilityCase { { 2, 1, 2, 0 }, { 1, 0, 1, 0 } },
    AudibilityCase { { 1, 1, 1, 1 }, { 0, 0, 0, 0 } }));

// A band in Listen is heard as it is, unprocessed; the same band in Solo is
// heard processed.
TEST (OutputStage, ListenPlaysTheBandUnprocessed)
{
    // With -12 dB on band 3's output, Listen must come out 12 dB above Solo, because it skips the
    // band's processing, output gain included.
    auto levelWith = [] (float muteSolo)
    {
        EngineRig rig;
        rig.set ("bandOutput3", -12.0f);
        rig.set ("muteSolo3", muteSolo);
        rig.prepare (48000.0, 512);

        auto buffer = signals::sine (4000.0, 48000.0, 24000);
        rig.render (buffer, 512);
        return signals::rmsDecibels (buffer.getReadPointer (0), 12000, 24000);
    };

    const auto solo = levelWith (2.0f), listen = levelWith (4.0f);
    EXPECT_NEAR (listen - solo, 12.0, 0.05);
}

TEST (OutputStage, MutingEveryBandSilencesTheOutput)
{
    EngineRig rig;
    for (int b = 1; b <= 4; ++b)
        rig.set ("muteSolo" + juce::String (b), 1.0f);
    rig.prepare (48000.0, 512);

    auto buffer = signals::noise (4800);
    rig.render (buffer, 512);
    // Exactly zero: fully muted bands leave no residue at all.
    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

TEST (OutputStage, UnsafeInputIsSanitised)
{
    EngineRig rig;
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 30, 100.0f);
    buffer.setSample (1, 40, -100.0f);

    rig.render (buffer, 512);
    // The input meter reads 64, so out-of-range input is clamped to plus or minus 64 before
    // metering.
    EXPECT_FLOAT_EQ (rig.processor->inputPeak.load(), 64.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    // Samples of 100 and -100 come out at plus or minus 64 after the latency, and the NaN comes
    // out as silence.
    EXPECT_NEAR (buffer.getSample (0, 30 + pluginLatency), 64.0f, 1.0e-3f);
    EXPECT_NEAR (buffer.getSample (1, 40 + pluginLatency), -64.0f, 1.0e-3f);
    EXPECT_NEAR (buffer.getSample (0, 10 + pluginLatency), 0.0f, 1.0e-3f);
}

TEST (OutputStage, EmptyOrMonoBlocksAreLeftUntouched)
{
    EngineRig rig;
    auto stereo = signals::noise (256);
    rig.render (stereo, 256);
    // Meters and FIFO fill are recorded here so the empty and mono blocks can be shown to leave
    // them exactly as they were.
    const auto inputPeak = rig.processor->inputPeak.load();
    const auto outputPeak = rig.processor->outputPeak.load();
    const auto queued = rig.processor->scopeFifo.getNumReady();

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    rig.processor->processBlock (empty, midi);

    auto mono = signals::noise (256);
    // setSize with keepExisting true keeps channel 0's noise and drops channel 1.
    mono.setSize (1, 256, true);
    const auto monoCopy = mono;
    rig.processor->processBlock (mono, midi);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (mono.getSample (0, i), monoCopy.getSample (0, i));
    EXPECT_EQ (rig.processor->inputPeak.load(), inputPeak);
    EXPECT_EQ (rig.processor->outputPeak.load(), outputPeak);
    EXPECT_EQ (rig.processor->scopeFifo.getNumReady(), queued);
}

TEST (OutputStage, PeaksAndAnalysisSamples)
{
    EngineRig rig (48000.0, 512);
    rig.set ("input", -6.0f);
    rig.prepare (48000.0, 512);

    auto buffer = signals::sine (1000.0, 48000.0, 20000, 0.5f, -0.8f);
    // One 20000-sample host block, far longer than the prepared 512, goes in at once.
    rig.render (buffer, 20000);

    EXPECT_NEAR (rig.processor->inputPeak.load(), 0.8f, 1.0e-4f);
    // -6 dB is a factor of 0.5012, applied to the right channel's 0.8 peak.
    EXPECT_NEAR (rig.processor->outputPeak.load(), 0.8f * 0.5012f, 2.0e-3f);

    // A full FIFO takes 16383 samples, the louder channel of each.
    auto& fifo = rig.processor->scopeFifo;
    // Only the first 16383 samples fit; later ones are dropped. The right channel is louder
    // throughout, so every queued sample is a right-channel output sample, checked every 97th.
    ASSERT_EQ (fifo.getNumReady(), 16383);
    int start1, size1, start2, size2;
    fifo.prepareToRead (16383, start1, size1, start2, size2);
    for (int i = 0; i < size1; i += 97)
        ASSERT_EQ (rig.processor->scopeBuffer[start1 + i], buffer.getSample (1, i));
}

TEST (OutputStage, TiesInTheAnalysisGoToTheLeftChannel)
{
    EngineRig rig;
    // Opposite-sign channels of equal height tie in magnitude; more than half of the samples must
    // still tie at the output.
    auto buffer = signals::sine (1000.0, 48000.0, 512, 0.5f, -0.5f);
    rig.render (buffer, 512);

    int start1, size1, start2, size2;
    rig.processor->scopeFifo.prepareToRead (512, start1, size1, start2, size2);
    int ties = 0;
    for (int i = 0; i < size1; ++i)
        if (std::abs (buffer.getSample (0, i)) == std::abs (buffer.getSample (1, i)))
        {
            ++ties;
            ASSERT_EQ (rig.processor->scopeBuffer[start1 + i], buffer.getSample (0, i));
        }
    EXPECT_GT (ties, 256);
}
