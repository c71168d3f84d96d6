#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The hot loops are built twice, for any x86-64 processor and for those with
    AVX and FMA (eight lanes in one register), and the loader picks the build
    that suits the processor it runs on.  The loader makes that choice before a
    sanitizer's runtime is up, so sanitizer builds keep the plain build only. */
#if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) \
    && ! defined (__SANITIZE_THREAD__) && ! defined (__SANITIZE_ADDRESS__)
 #define LUMARIS_VECTOR_CLONES __attribute__ ((target_clones ("fma", "default")))
#else
 #define LUMARIS_VECTOR_CLONES
#endif

/** Marks a loop over the lanes of a frame.  GCC unrolls such short loops
    before its vectoriser sees them and then leaves them scalar, so it is told
    not to; the vectoriser turns each into one or two vector instructions. */
#if defined (__GNUC__) && ! defined (__clang__)
 #define LUMARIS_LANES _Pragma ("GCC unroll 1")
#else
 #define LUMARIS_LANES
#endif

namespace tklumaris::engine
{
/** The oversampler of a path: 4x (path 0) or 8x (path 1), equiripple
    half-band stages at maximum quality.  The oversampler's own
    integer-latency compensation is a first-order allpass whose phase lags the
    whole-sample dry copies above a few kHz, so it stays off: each path makes
    up its fractional latency with whole samples at the oversampled rate
    instead. */
std::unique_ptr<juce::dsp::Oversampling<float>> makePathOversampler (int path);

/** Oversampled samples that bring a path's latency up to the plug-in latency. */
int latencyMakeupSamples (const juce::dsp::Oversampling<float>&, int pluginLatency);

/** Eight signals side by side: the left channels of the four bands, then their
    right channels.  Loops over the lanes of a frame are what the compiler turns
    into vector instructions. */
constexpr int laneCount = 8;

struct alignas (32) Frame
{
    float lane[laneCount];
};

/** Transition widths and stopband levels of one stage's two filters. */
struct HalfBandSettings
{
    float transitionUp, stopbandUp, transitionDown, stopbandDown;
};

/** The settings JUCE's oversampler gives its stage `index` (0 = the one at the
    host rate) for equiripple half-band filters at maximum quality. */
HalfBandSettings maximumQualityStage (int index);

/** One 2x stage of the oversampler, with the same equiripple half-band designs
    that JUCE's oversampler builds for the same settings, run as a polyphase
    filter on eight signals at once.  A half-band filter has every other tap at
    zero and is symmetric, so each output takes only a quarter of the taps. */
class HalfBandStage
{
public:
    /** Designs the up- and down-sampling filters; sized for blocks of up to
        maxInputFrames frames at the lower rate. */
    void prepare (const HalfBandSettings&, int maxInputFrames);
    void reset();

    /** numFrames frames in, 2 x numFrames out. */
    void up (const Frame* input, Frame* output, int numFrames);

    /** 2 x numFrames frames in, numFrames out. */
    void down (const Frame* input, Frame* output, int numFrames);

    /** Latency of both filters at this stage's higher rate, in its samples. */
    float latency() const { return 0.5f * (float) (upDesign.size() + downDesign.size() - 2); }

    std::vector<float> upDesign, downDesign;

private:
    /** The non-zero taps of one design: a coefficient for each symmetric pair of
        past inputs, and the centre tap. */
    struct Taps
    {
        std::vector<float> coefficient;
        std::vector<int> nearDelay, farDelay;
        float centre = 0.0f;
        int centreDelay = 0;
        int history = 0;
    };

    static Taps makeTaps (const std::vector<float>& design);
    static void convolve (Frame* output, const Frame* line, const Taps& taps, int numFrames);
    static void keepHistory (std::vector<Frame>& line, int history, int numFrames);

    Taps upTaps, downTaps;
    int downOddDelay = 0;
    std::vector<Frame> upLine, downEvenLine, downOddLine, sums;
};
} // namespace tklumaris::engine
