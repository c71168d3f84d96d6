#pragma once

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

/** The output spectrum behind the expert view: the editor's timer drains the
    engine's analysis FIFO into a history, transforms it and eases 256 display
    points (20 Hz to 20 kHz, log spaced) towards the measured levels.  Free
    functions over the editor's own fixed buffers, so nothing here allocates. */
namespace tklumaris::analyser
{
constexpr int fftOrder = 11;
constexpr int historySize = 1 << fftOrder;       // samples per transform
constexpr int fftDataSize = 2 * historySize;     // the transform works in place over twice its size
constexpr int numPoints = 256;
constexpr int highestBin = historySize / 2 - 1;  // the bin just below half the sample rate

constexpr float riseFactor = 0.42f;  // share of the way up a point moves per tick
constexpr float fallFactor = 0.93f;  // a point at or above its level shrinks by this per tick
constexpr float idleDecay = 0.94f;   // per tick when no sample arrived at all
constexpr float floorDb = -90.0f;
constexpr float displayRangeDb = 72.0f;

/** Appends count samples (at most historySize) to the history, dropping the oldest. */
void appendToHistory (float* history, const float* samples, int count) noexcept;

/** Moves everything pending in the FIFO over ring into the history, in pieces of
    at most historySize, and returns how many samples arrived. */
int drainInto (juce::AbstractFifo& fifo, const float* ring, float* history) noexcept;

/** Centre frequency in Hz of display point 0..255. */
float pointFrequency (int point) noexcept;

/** The transform bin that display point 0..255 reads at the given sample rate. */
int binForPoint (int point, float sampleRate) noexcept;

/** A bin magnitude, already divided by the transform size, as a display value
    0..1 (1 = 0 dB, 0 = -72 dB or below). */
float displayLevel (float magnitude) noexcept;

/** One tick of a display point towards its measured level. */
float easeTowards (float shown, float target) noexcept;

/** Windows the history into fftData and leaves the 2048 bin magnitudes there. */
void transformHistory (const float* history,
                       float* fftData,
                       const juce::dsp::FFT& fft,
                       const juce::dsp::WindowingFunction<float>& window) noexcept;

/** Eases every display point towards the magnitudes that transformHistory left. */
void updateSpectrum (float* spectrum, const float* magnitudes, float sampleRate) noexcept;

/** Lets the display sink while no samples arrive (the host stopped processing). */
void decaySpectrum (float* spectrum) noexcept;

/** The editor's analyser buffers and transform. */
struct Buffers
{
    float* history;    // historySize samples, oldest first
    float* fftData;    // fftDataSize
    float* spectrum;   // numPoints display values
    const juce::dsp::FFT& fft;
    const juce::dsp::WindowingFunction<float>& window;
};

/** One timer tick of the analyser: drains the FIFO, then transforms the history
    and eases the display when samples arrived, or lets it sink when none did.
    Returns the number of samples that arrived. */
int refresh (const Buffers& buffers, juce::AbstractFifo& fifo, const float* ring, float sampleRate) noexcept;
} // namespace tklumaris::analyser
