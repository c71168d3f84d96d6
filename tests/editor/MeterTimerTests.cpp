#include "PaintTestSupport.h"

#include "editor/Palette.h"
#include "editor/SpectrumAnalyser.h"
#include "editor/ViewPainters.h"

using namespace lumaris::test;

TEST (MeterTimer, MetersApproachAHeldPeakTickByTick)
{
    OpenEditor open;
    open.processor.inputPeak = 0.8f;
    open.processor.outputPeak = 0.5f;

    // Level after n ticks of a held peak p: p (1 - 0.84^n).
    const struct { int ticks; float share; } cases[] { { 1, 0.16f }, { 2, 0.2944f }, { 5, 0.581789f }, { 10, 0.825098f } };
    int ticked = 0;

    for (const auto& c : cases)
    {
        open.tick (c.ticks - ticked);
        ticked = c.ticks;
        EXPECT_NEAR (open.editor.smoothedInput, 0.8f * c.share, 1.0e-5f) << c.ticks << " ticks";
        EXPECT_NEAR (open.editor.smoothedOutput, 0.5f * c.share, 1.0e-5f) << c.ticks << " ticks";
    }

    // Silence lets both fall by the same factor per tick.
    const auto input = open.editor.smoothedInput;
    open.processor.inputPeak = 0.0f;
    open.processor.outputPeak = 0.0f;
    open.tick();
    EXPECT_NEAR (open.editor.smoothedInput, 0.84f * input, 1.0e-6f);
}

TEST (MeterTimer, LensPhaseAdvancesEveryTick)
{
    OpenEditor open;
    open.tick (10);
    EXPECT_NEAR (open.editor.lensPhase, 0.65f, 1.0e-5f);
}

TEST (MeterTimer, AnalyserReadsTheProcessorsFifoAtItsSampleRate)
{
    OpenEditor open;
    namespace an = tklumaris::analyser;

    // At 96 kHz display point 200 (4.5 kHz) reads bin 96; a tone there only
    // shows when the editor maps bins at the processor's rate.
    constexpr double rate = 96000.0;
    open.processor.sampleRate = rate;
    const auto bin = an::binForPoint (200, (float) rate);
    open.pushAnalysis (sine (bin * rate / an::historySize, rate, 3000));
    open.tick();

    EXPECT_EQ (open.processor.scopeFifo.getNumReady(), 0);
    EXPECT_NEAR (open.editor.spectrum[200], 0.42f * an::displayLevel (0.5f), 0.01f);
    EXPECT_LT (open.editor.spectrum[100], 0.05f);

    // With nothing new the display sinks and the history stays.
    const auto history = open.editor.scopeHistory;
    const auto shown = open.editor.spectrum[200];
    open.tick();
    EXPECT_EQ (open.editor.scopeHistory, history);
    EXPECT_FLOAT_EQ (open.editor.spectrum[200], shown * 0.94f);
}

TEST (MeterBar, LevelsAreHeldToTheBarWhenDrawn)
{
    constexpr int width = 1120;
    constexpr int inputX = width - 205;
    const auto lit = over (Palette::voidBlack, Palette::ion.withAlpha ((juce::uint8) 0xCC));

    // The bar is 56 pixels at full scale; its rounded end blends over two pixels.
    const struct { float level; int barWidth; } cases[] { { 1.7f, 56 }, { 1.0f, 56 }, { 0.5f, 28 }, { 0.0f, 0 }, { -0.4f, 0 } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::RGB, width, 680, true);
        {
            juce::Graphics g (image);
            tklumaris::painting::paintHeader (g, width, 680, { false, c.level, 0.0f });
        }

        // The middle row of the 3-pixel bar, and the header on either side of its track.
        for (int x = -6; x < 62; ++x)
        {
            if (std::abs (x - c.barWidth) < 2 || std::abs (x) < 2 || std::abs (x - 56) < 2)
                continue;

            const auto outsideTrack = x < 0 || x >= 56;
            const auto expected = outsideTrack ? Palette::carbon : x < c.barWidth ? lit : Palette::voidBlack;
            ASSERT_LE (channelDistance (image.getPixelAt (inputX + x, 68), expected), 2)
                << "level " << c.level << ", pixel " << x << " of the bar";
        }
    }
}
