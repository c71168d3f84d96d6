/*
 * Runs the analyser's work for each timer tick. refresh drains the FIFO into a sliding history.
 * Only when samples arrived does it window and transform that history and ease each display point
 * towards the level of the bin nearest its frequency; otherwise every point sinks. All state
 * between ticks lives in the caller's arrays, reached through Buffers.
 */
#include "SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace tklumaris::analyser
{
void appendToHistory (float* history, const float* samples, int count) noexcept
{
    jassert (count >= 0 && count <= historySize);

    // Moving the kept samples to the front first keeps the history oldest first. When count equals
    // historySize, every old sample is dropped and only the copy below runs.
    if (count < historySize)
        std::copy (history + count, history + historySize, history);

    std::copy (samples, samples + count, history + historySize - count);
}

int drainInto (juce::AbstractFifo& fifo, const float* ring, float* history) noexcept
{
    float scratch[historySize];
    int received = 0;

    for (;;)
    {
        // Each pass reads at most historySize samples, so a piece always fits in scratch. The loop
        // ends on the first pass that reads nothing, so a backlog arrives over several passes and
        // only its newest 2048 samples stay in the history.
        const auto count = std::min (fifo.getNumReady(), historySize);
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (count, start1, size1, start2, size2);
        std::copy (ring + start1, ring + start1 + size1, scratch);
        std::copy (ring + start2, ring + start2 + size2, scratch + size1);
        fifo.finishedRead (size1 + size2);

        const auto read = size1 + size2;

        if (read == 0)
            return received;

        appendToHistory (history, scratch, read);
        received += read;
    }
}

float pointFrequency (int point) noexcept
{
    // Point 0 is 20 Hz and point 255 is 20 × 1000 = 20 kHz; point 128 is about 20 × 10^1.506 ≈ 641
    // Hz.
    return std::pow (1000.0f, (float) point / (float) (numPoints - 1)) * 20.0f;
}

int binForPoint (int point, float sampleRate) noexcept
{
    // At 48 kHz, point 255 gives 20000 × 2048 / 48000 = 853.3, which reads bin 853. Points 0 to 20
    // (below about 35 Hz) all round to bin 1.
    const auto nearestBin = std::floor (pointFrequency (point) * (float) historySize / sampleRate + 0.5f);

    // Limited while still a float: a rate near 0 puts the bin beyond the range
    // of int, and converting that (or NaN) to int is undefined.
    if (! (nearestBin > 1.0f))
        return 1;

    // A rate low enough to push the bin past highestBin reads highestBin instead, and bin 0 is
    // never read.
    return nearestBin < (float) highestBin ? (int) nearestBin : highestBin;
}

float displayLevel (float magnitude) noexcept
{
    // A magnitude of 0.1 is −20 dB, which shows as (−20 + 72) / 72 ≈ 0.72. Anything at or below
    // −72 dB, including zero, shows as 0.
    const auto db = magnitude > 0.0f ? std::max (floorDb, 20.0f * std::log10 (magnitude)) : floorDb;
    return juce::jlimit (0.0f, 1.0f, (db + displayRangeDb) / displayRangeDb);
}

float easeTowards (float shown, float target) noexcept
{
    // A point rises by 42% of the gap but falls by 7% of its own value, whatever the target. Shown
    // 0.5 with target 1 becomes 0.71; shown 0.5 with target 0.2 becomes 0.465.
    return shown < target ? shown + (target - shown) * riseFactor
                          : shown * fallFactor;
}

void transformHistory (const float* history,
                       float* fftData,
                       const juce::dsp::FFT& fft,
                       const juce::dsp::WindowingFunction<float>& window) noexcept
{
    std::copy (history, history + historySize, fftData);
    // Zeroing the upper half clears last tick's magnitudes from the area the transform works over.
    std::fill (fftData + historySize, fftData + fftDataSize, 0.0f);
    window.multiplyWithWindowingTable (fftData, (size_t) historySize);
    fft.performFrequencyOnlyForwardTransform (fftData, false);
}

void updateSpectrum (float* spectrum, const float* magnitudes, float sampleRate) noexcept
{
    // Dividing by the transform size puts bin magnitudes on the scale displayLevel expects.
    constexpr auto perSample = 1.0f / (float) historySize;

    for (int point = 0; point < numPoints; ++point)
    {
        const auto magnitude = magnitudes[binForPoint (point, sampleRate)] * perSample;
        spectrum[point] = easeTowards (spectrum[point], displayLevel (magnitude));
    }
}

void decaySpectrum (float* spectrum) noexcept
{
    // Every point sinks by 6% per tick, approaching 0 without reaching it.
    for (int point = 0; point < numPoints; ++point)
        spectrum[point] *= idleDecay;
}

int refresh (const Buffers& buffers, juce::AbstractFifo& fifo, const float* ring, float sampleRate) noexcept
{
    const auto received = drainInto (fifo, ring, buffers.history);

    if (received > 0)
    {
        transformHistory (buffers.history, buffers.fftData, buffers.fft, buffers.window);
        updateSpectrum (buffers.spectrum, buffers.fftData, sampleRate);
    }
    else
    {
        // Without new samples the history is unchanged, so a new transform would only freeze the
        // last picture; decaying lets the display sink instead.
        decaySpectrum (buffers.spectrum);
    }

    return received;
}
} // namespace tklumaris::analyser
