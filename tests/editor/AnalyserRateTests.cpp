#include "PaintTestSupport.h"

#include "editor/SpectrumAnalyser.h"

#include <limits>

using namespace lumaris::test;
namespace an = tklumaris::analyser;

// A host that prepares at 0 Hz leaves the instance at 48 kHz, and the open
// editor maps its spectrum at that rate: a tone shows at its own point.
TEST (AnalyserRateSanitized, AnInstancePreparedAtZeroShowsItsSpectrumAt48kHz)
{
    OpenEditor open;
    open.processor.prepareToPlay (0.0, 512);
    ASSERT_EQ (open.processor.sampleRate.load(), 48000.0);

    constexpr double rate = 48000.0;
    const auto bin = an::binForPoint (200, (float) rate);
    const auto tone = sine (bin * rate / an::historySize, rate, 6 * 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start < (int) tone.size(); start += 512)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, tone.data() + start, 512);
        open.processor.processBlock (block, midi);
    }

    open.tick();
    EXPECT_GT (open.editor.spectrum[200], 0.3f);
    EXPECT_LT (open.editor.spectrum[100], 0.05f);
}

// Whatever rate the analyser is handed, every display point reads a bin of
// the transform.
TEST (AnalyserRateSanitized, EveryPointReadsABinAtAnyRate)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const float rates[] { 0.0f, -0.0f, 1.0e-30f, -48000.0f, infinity, -infinity,
                          std::numeric_limits<float>::quiet_NaN(), 48000.0f };

    for (const auto rate : rates)
        for (int point = 0; point < an::numPoints; ++point)
        {
            const auto bin = an::binForPoint (point, rate);
            EXPECT_TRUE (bin >= 1 && bin <= an::highestBin) << "rate " << rate << ", point " << point << ": " << bin;
        }
}
