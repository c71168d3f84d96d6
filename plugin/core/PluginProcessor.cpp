/*
 * Sets up the processor: a stereo-in, stereo-out bus layout, the parameter state built from
 * createParameterLayout, and cached raw-value and parameter pointers for the globals, the
 * crossovers and each band. Later code reads and writes parameters through these pointers instead
 * of searching the parameter state by ID. The processor registers itself as a listener for the
 * macros, each macro's per-band forms, the two global type choices and the view flag, and the
 * destructor removes those registrations. The remaining overrides return fixed answers: no MIDI,
 * no tail and always an editor.
 */
#include "PluginProcessor.h"
#include "ParameterIds.h"
#include "ViewFlag.h"
#include "../editor/PluginEditor.h"
// Complete here, where the processor is built and destroyed, for its unique owner.
#include "../engine/LaneKernels.h"

using tklumaris::macroIds;
using tklumaris::numberedId;

TKLumarisAudioProcessor::TKLumarisAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "TK_LUMARIS_STATE", createParameterLayout())
{
    // Each raw pointer gives lock-free access to a parameter's current plain value and is owned by
    // parameters, which outlives every use inside the processor.
    rawInput = parameters.getRawParameterValue ("input");
    rawOutput = parameters.getRawParameterValue ("output");
    rawMix = parameters.getRawParameterValue ("mix");
    rawHq = parameters.getRawParameterValue ("hq");
    rawLimiter = parameters.getRawParameterValue ("limiter");
    rawAutoGain = parameters.getRawParameterValue ("autoGain");
    rawBypass = parameters.getRawParameterValue ("bypass");
    rawSplitStyle = parameters.getRawParameterValue ("splitStyle");

    // Crossover IDs count from 1 but the arrays count from 0, so k = 1 fills slot 0 and k = 3
    // fills slot 2.
    for (int k = 1; k <= numCrossovers; ++k)
    {
        rawXover[(size_t) k - 1] = parameters.getRawParameterValue (numberedId ("xover", k));
        rawSlope[(size_t) k - 1] = parameters.getRawParameterValue (numberedId ("slope", k));
    }

    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        const int n = (int) i + 1;
        auto& refs = bandRefs[i];

        // Each band value is cached twice: as an atomic for reads, and as a parameter object for
        // writes that must go through the parameter.
        for (size_t f = 0; f < refs.rawValues.size(); ++f)
        {
            const auto id = numberedId (tklumaris::bandValueIds[f], n);
            refs.rawValues[f] = parameters.getRawParameterValue (id);
            refs.params[f] = parameters.getParameter (id);
        }

        refs.rawBandBypass = parameters.getRawParameterValue (numberedId ("bandBypass", n));
        refs.rawMuteSolo = parameters.getRawParameterValue (numberedId ("muteSolo", n));
        refs.rawDriveType = parameters.getRawParameterValue (numberedId ("driveType", n));
        refs.rawStereoType = parameters.getRawParameterValue (numberedId ("stereoType", n));
        refs.driveTypeParam = parameters.getParameter (numberedId ("driveType", n));
        refs.stereoTypeParam = parameters.getParameter (numberedId ("stereoType", n));

        const juce::String macroId (macroIds[i]);
        rawMacro[i] = parameters.getRawParameterValue (macroId);
        macroParams[i] = parameters.getParameter (macroId);
        // Seeds lastMacroValues with each macro's value at construction, before any listener is
        // attached.
        lastMacroValues[i] = rawMacro[i]->load();

        // The macro and each of its band-numbered forms, from 1 to numBands, all report to
        // parameterChanged.
        parameters.addParameterListener (macroId, this);
        for (int band = 1; band <= numBands; ++band)
            parameters.addParameterListener (numberedId (macroIds[i], band), this);
    }

    parameters.addParameterListener ("driveType", this);
    parameters.addParameterListener ("stereoType", this);
    parameters.addParameterListener (tklumaris::viewFlagId, this);

    driveTypeChoice = parameters.getParameter ("driveType");
    stereoTypeChoice = parameters.getParameter ("stereoType");
}

TKLumarisAudioProcessor::~TKLumarisAudioProcessor()
{
    for (auto* macroId : macroIds)
    {
        parameters.removeParameterListener (macroId, this);
        for (int band = 1; band <= numBands; ++band)
            parameters.removeParameterListener (numberedId (macroId, band), this);
    }

    parameters.removeParameterListener ("driveType", this);
    parameters.removeParameterListener ("stereoType", this);
    parameters.removeParameterListener (tklumaris::viewFlagId, this);
}

const juce::String TKLumarisAudioProcessor::getName() const { return "TKVale Lumaris"; }
void TKLumarisAudioProcessor::releaseResources() {}
// A zero tail means nothing rings on after the input stops.
double TKLumarisAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TKLumarisAudioProcessor::acceptsMidi() const { return false; }
bool TKLumarisAudioProcessor::producesMidi() const { return false; }
bool TKLumarisAudioProcessor::isMidiEffect() const { return false; }
bool TKLumarisAudioProcessor::hasEditor() const { return true; }

// The caller takes ownership of the new editor.
juce::AudioProcessorEditor* TKLumarisAudioProcessor::createEditor()
{
    return new TKLumarisAudioProcessorEditor (*this);
}

bool TKLumarisAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only stereo on both sides is accepted, matching the buses declared in the constructor; mono
    // and surround layouts are rejected.
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

// The framework's VST3 client creates one processor per audio component.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Each call returns a new processor that the caller owns.
    return new TKLumarisAudioProcessor();
}
