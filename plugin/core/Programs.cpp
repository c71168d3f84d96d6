/*
 * Serves the host's program list from a table of factory presets, with program 0 as the default
 * "Init" sound. Loading first resets every parameter to its default. For a program above 0, it
 * then voices the preset's stored values for its category and writes them through PresetWriter,
 * which clamps each value to its parameter's range. After that it resynchronises the macros and
 * restores the view flag. All of this runs inside one bulk write under stateLock. Only afterwards
 * are the program number recorded and both compare slots reset to the loaded sound.
 */
#include "PluginProcessor.h"
#include "BulkWrite.h"
#include "FactoryPresets.h"
#include "ParameterIds.h"
#include "ParameterWrite.h"
#include "ViewFlag.h"

#include <cstring>

namespace
{
// Presets in this category are written exactly as stored; every other category goes through
// applyVoicing.
constexpr const char* unvoicedCategory = "TKVale Presets";

/** How a category tames its presets: drive, punch and diffusion are scaled, the
    output and band gains kept within +-outputLimit dB and the mixes capped. */
struct Voicing
{
    const char* category;
    float driveFactor;
    float punchFactor;
    float diffuseFactor;
    float outputLimit;
    float mixLimit;
};

// The first three columns multiply drive, punch and diffuse; the last two are the dB limit and the
// mix cap. For example, a Drums preset with drive 100 gets 76, and one with punch 70 gets 82.6,
// which is then capped to 75.
constexpr Voicing categoryVoicings[] {
    { "Bass",       0.72f, 1.05f, 0.22f, 4.0f,  100.0f },
    { "Drums",      0.76f, 1.18f, 0.26f, 4.0f,  100.0f },
    { "Hats",       0.48f, 1.08f, 0.20f, 4.0f,  100.0f },
    { "Leads",      0.64f, 1.03f, 0.32f, 4.0f,  100.0f },
    { "Percussion", 0.58f, 1.15f, 0.22f, 4.0f,  100.0f },
    { "Master",     0.30f, 0.72f, 0.12f, 1.5f,  72.0f },
    { "Vocals",     0.42f, 0.78f, 0.22f, 2.5f,  100.0f },
    { "FX",         0.88f, 1.00f, 0.52f, 4.0f,  100.0f },
};

// Any other category ("Universal" among them) gets this middle-of-the-road voicing.
constexpr Voicing fallbackVoicing { "", 0.55f, 1.00f, 0.30f, 4.0f, 100.0f };

// The same ceilings for every category: no preset may start out at full drive or
// full diffusion, whatever its row stores.
constexpr float maxVoicedDrive = 82.0f;
constexpr float maxVoicedDiffuse = 48.0f;
// Punch may be negative, so it is clamped on both sides; a positive factor keeps its sign.
constexpr float minVoicedPunch = -65.0f;
constexpr float maxVoicedPunch = 75.0f;

// The category must not be null. Matching is exact and case-sensitive, so "bass" gets the fallback
// voicing.
const Voicing& voicingFor (const char* category)
{
    for (const auto& voicing : categoryVoicings)
        if (std::strcmp (category, voicing.category) == 0)
            return voicing;

    return fallbackVoicing;
}

void applyVoicing (PresetValues& values, const Voicing& voicing)
{
    // Clamping follows scaling, so the ceilings hold for any factor. Under Master, a diffuse of 60
    // becomes 7.2, a band output of 3 dB becomes 1.5 and a band mix of 100 becomes 72.
    for (size_t band = 0; band < 4; ++band)
    {
        values.drive[band] = juce::jlimit (0.0f, maxVoicedDrive, values.drive[band] * voicing.driveFactor);
        values.diffuse[band] = juce::jlimit (0.0f, maxVoicedDiffuse, values.diffuse[band] * voicing.diffuseFactor);
        values.punch[band] = juce::jlimit (minVoicedPunch, maxVoicedPunch, values.punch[band] * voicing.punchFactor);
        values.bandOutput[band] = juce::jlimit (-voicing.outputLimit, voicing.outputLimit, values.bandOutput[band]);
        values.bandMix[band] = juce::jmin (values.bandMix[band], voicing.mixLimit);
    }

    values.mix = juce::jmin (values.mix, voicing.mixLimit);
    values.output = juce::jlimit (-voicing.outputLimit, voicing.outputLimit, values.output);
    // Every voiced preset loads with HQ on, whatever its row stores.
    values.hq = true;
}

/** Writes the program's values one parameter at a time, bands first, then the
    split, then the globals.  With loadingPreset set, the global type choices do
    not overwrite the per-band types written before them. */
class PresetWriter
{
public:
    explicit PresetWriter (juce::AudioProcessorValueTreeState& state) : parameters (state) {}

    void write (const PresetValues& values)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            const auto band = juce::String ((int) i + 1);
            set ("drive" + band, values.drive[i]);
            set ("punch" + band, values.punch[i]);
            set ("stereo" + band, values.stereo[i]);
            set ("diffuse" + band, values.diffuse[i]);
            set ("bandOutput" + band, values.bandOutput[i]);
            set ("bandMix" + band, values.bandMix[i]);
            set ("bandBypass" + band, values.bandBypass[i]);
            set ("muteSolo" + band, values.muteSolo[i]);
            set ("driveType" + band, values.bandDriveType[i]);
            set ("stereoType" + band, values.bandStereoType[i]);
        }

        for (size_t i = 0; i < 3; ++i)
        {
            const auto crossover = juce::String ((int) i + 1);
            set ("xover" + crossover, values.xover[i]);
            set ("slope" + crossover, values.slope[i]);
        }

        set ("splitStyle", values.splitStyle);
        set ("driveType", values.driveType);
        set ("stereoType", values.stereoType);
        set ("mix", values.mix);
        set ("input", values.input);
        set ("output", values.output);
        set ("hq", values.hq);
        set ("limiter", values.limiter);
    }

    // An ID that names no parameter is skipped silently by clampAndWrite.
    void set (const juce::String& parameterID, float value)
    {
        tklumaris::clampAndWrite (parameters.getParameter (parameterID), value);
    }

    // Choice indices and switches take the float path, so they are clamped and converted to 0..1
    // like any other value.
    void set (const juce::String& parameterID, int choiceIndex) { set (parameterID, (float) choiceIndex); }
    void set (const juce::String& parameterID, bool isOn) { set (parameterID, isOn ? 1.0f : 0.0f); }

private:
    juce::AudioProcessorValueTreeState& parameters;
};
} // namespace

int TKLumarisAudioProcessor::getNumPrograms()
{
    return tklumaris::numPrograms;
}

int TKLumarisAudioProcessor::getCurrentProgram()
{
    return presetIndex.load();
}

void TKLumarisAudioProcessor::setCurrentProgram (int index)
{
    loadFactoryPreset (index);
}

const juce::String TKLumarisAudioProcessor::getProgramName (int index)
{
    // Index 0 and any index outside the table are named "Init"; program n reads table row n - 1.
    if (index < 1 || index > tklumaris::numFactoryPresets)
        return "Init";

    const auto* name = tklumaris::factoryPresets[(size_t) index - 1].name;
    return name != nullptr ? juce::String (name) : juce::String();
}

// Factory names are fixed, so a rename is ignored.
void TKLumarisAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void TKLumarisAudioProcessor::loadFactoryPreset (int index)
{
    const juce::ScopedLock lock (stateLock);
    // Out-of-range indices are clamped: 99 loads the last preset, and -1 loads Init because the
    // index > 0 test below then fails.
    const int program = juce::jlimit (0, tklumaris::numFactoryPresets, index);

    {
        const tklumaris::BulkWrite bulkWrite (*this);

        // Resetting first makes parameters that no preset row sets, such as the macros or bypass,
        // return to their defaults instead of keeping the previous sound's values.
        for (auto* parameter : getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        PresetWriter writer (parameters);

        if (index > 0)
        {
            const auto& preset = tklumaris::factoryPresets[(size_t) program - 1];
            auto values = preset.values;

            if (std::strcmp (preset.category, unvoicedCategory) != 0)
                applyVoicing (values, voicingFor (preset.category));

            writer.write (values);
        }

        // Runs after every value is written, while the bulk write is still open.
        syncMacros();

        // A program never changes the view the user is looking at.
        writer.set (tklumaris::viewFlagId, expertView.load());
    }

    // Recorded only after the bulk write's scope has closed, so the number changes once the
    // parameters are in place.
    presetIndex.store (program);

    // The compare pair starts afresh from the sound just loaded.
    slotA = parameters.copyState();
    // createCopy makes B a deep copy. A plain assignment would share one tree, so editing either
    // slot would change both.
    slotB = slotA.createCopy();
    usingB.store (false);
}
