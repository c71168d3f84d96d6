#include "PluginProcessor.h"
#include "NumberText.h"
#include "ParameterIds.h"
#include "ViewFlag.h"

#include <cmath>
#include <type_traits>

namespace
{
using tklumaris::macroIds;
using tklumaris::numberedId;
using tklumaris::readNumber;
using tklumaris::BandControl;

constexpr float bandDefault (BandControl::Index control) { return tklumaris::bandValueDefaults[(size_t) control]; }

/** JUCE's float, choice and switch parameters store whatever their setValue
    receives and keep both that setter and the stored value private, so a
    guard can neither call the setter nor write the value.  An explicit
    instantiation may name a private member: these tags, and the three
    instantiations below, are the one place that does. */
struct FloatValue { friend std::atomic<float> juce::AudioParameterFloat::* storedValue (FloatValue); };
struct ChoiceValue { friend std::atomic<float> juce::AudioParameterChoice::* storedValue (ChoiceValue); };
struct SwitchValue { friend std::atomic<float> juce::AudioParameterBool::* storedValue (SwitchValue); };

template <typename Tag, typename Member, Member member>
struct StoredValueAccess
{
    friend Member storedValue (Tag) { return member; }
};

template struct StoredValueAccess<FloatValue, std::atomic<float> juce::AudioParameterFloat::*, &juce::AudioParameterFloat::value>;
template struct StoredValueAccess<ChoiceValue, std::atomic<float> juce::AudioParameterChoice::*, &juce::AudioParameterChoice::value>;
template struct StoredValueAccess<SwitchValue, std::atomic<float> juce::AudioParameterBool::*, &juce::AudioParameterBool::value>;

/** A parameter whose value stays finite whatever reaches it: a host's
    automation, the editor, the macro machinery.  One NaN would otherwise play
    as silence and be saved with the project.  A non-finite value leaves the
    parameter as it was; a finite one is stored exactly as the framework's own
    setter stores it. */
template <typename Base>
class FiniteParameter : public Base
{
public:
    using Base::Base;

private:
    void setValue (float newValue) override
    {
        if (! std::isfinite (newValue))
            return;

        if constexpr (std::is_same_v<Base, juce::AudioParameterFloat>)
        {
            this->*storedValue (FloatValue {}) = this->convertFrom0to1 (newValue);
            this->valueChanged (this->get());
        }
        else if constexpr (std::is_same_v<Base, juce::AudioParameterChoice>)
        {
            this->*storedValue (ChoiceValue {}) = this->convertFrom0to1 (newValue);
            this->valueChanged (this->getIndex());
        }
        else
        {
            static_assert (std::is_same_v<Base, juce::AudioParameterBool>);
            this->*storedValue (SwitchValue {}) = newValue;
            this->valueChanged (this->get());
        }
    }
};

/** A float whose text, when it reads as a non-finite number ("nan", "inf",
    "1e999"), asks for the value the parameter already has, so that a host's
    generic editor sends nothing new.  Choices and switches read text by name,
    which never gives a non-finite value. */
class FloatParameter : public FiniteParameter<juce::AudioParameterFloat>
{
public:
    using FiniteParameter::FiniteParameter;

private:
    float getValueForText (const juce::String& text) const override
    {
        // Read as the framework reads a float's text (these floats have no
        // text function of their own), safe for any exponent.
        const auto number = (float) readNumber (text);
        return convertTo0to1 (std::isfinite (number) ? number : get());
    }
};

/** A float that moves other parameters (one of the four macros). */
class MacroParameter : public FloatParameter
{
public:
    using FloatParameter::FloatParameter;
    bool isMetaParameter() const override { return true; }
};

/** A choice that is copied into the four bands' choices. */
class MacroChoice : public FiniteParameter<juce::AudioParameterChoice>
{
public:
    using FiniteParameter::FiniteParameter;
    bool isMetaParameter() const override { return true; }
};

/** A switch whose normalised value always reads exactly 0 or 1, whatever a host
    stored in it, so that it agrees with its live value and its text. */
class SwitchParameter : public FiniteParameter<juce::AudioParameterBool>
{
public:
    using FiniteParameter::FiniteParameter;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

std::unique_ptr<juce::AudioParameterFloat> fp (const juce::String& id,
                                               const juce::String& name,
                                               juce::NormalisableRange<float> range,
                                               float defaultValue,
                                               const juce::String& label)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (label)
                                .withCategory (juce::AudioProcessorParameter::genericParameter);

    for (auto* macroId : macroIds)
        if (id == macroId)
            return std::make_unique<MacroParameter> (juce::ParameterID { id, 1 }, name, range, defaultValue, attributes);

    return std::make_unique<FloatParameter> (juce::ParameterID { id, 1 }, name, range, defaultValue, attributes);
}

juce::NormalisableRange<float> steppedRange (float start, float end) { return { start, end, 0.01f, 1.0f }; }

/** Skew that puts the crossover's default frequency at the centre of the
    knob's travel: ((d - 20) / 19980) ^ skew = 0.5. */
float crossoverSkew (float defaultFrequency)
{
    const float r = (defaultFrequency - 20.0f) / 19980.0f;
    return -0.693147182f / std::log (r);
}

juce::String bandName (const char* title, int band) { return juce::String (title) + " " + juce::String (band); }

const juce::StringArray slopeTexts { "6", "12", "18", "24", "30", "36", "42", "48", "54", "60", "66", "72" };
const juce::StringArray stereoTypeTexts { "Width", "Haas", "Spread" };
const juce::StringArray driveTypeTexts { "Soft", "Warm", "Hard" };
const juce::StringArray muteSoloTexts { "Normal", "Mute", "Solo", "Solo Safe", "Listen" };
const juce::StringArray splitStyleTexts { "Smooth +0 dB/oct", "Firm +12 dB/oct", "Steep +24 dB/oct", "Tight +48 dB/oct" };

template <typename Choice = FiniteParameter<juce::AudioParameterChoice>>
std::unique_ptr<juce::AudioParameterChoice> choice (const juce::String& id, const juce::String& name,
                                                    const juce::StringArray& texts, int defaultIndex)
{
    return std::make_unique<Choice> (juce::ParameterID { id, 1 }, name, texts, defaultIndex);
}

std::unique_ptr<juce::AudioParameterBool> toggle (const juce::String& id, const juce::String& name)
{
    return std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, name, false);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TKLumarisAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (choice (tklumaris::viewFlagId, "Mode", { "Macro", "Bands" }, 0));
    layout.add (toggle ("hq", "HQ"));
    layout.add (fp ("mix", "Mix", steppedRange (0.0f, 100.0f), tklumaris::defaultMix, "%"));
    layout.add (toggle ("limiter", "Limiter"));

    for (int n = 1; n <= numCrossovers; ++n)
    {
        const auto defaultFrequency = tklumaris::crossoverDefaults[(size_t) n - 1];
        layout.add (fp (numberedId ("xover", n), "Crossover " + juce::String (n) + " Frequency",
                        { 20.0f, 20000.0f, 0.0f, crossoverSkew (defaultFrequency) }, defaultFrequency, "Hz"));
        layout.add (choice (numberedId ("slope", n), "Crossover " + juce::String (n) + " Slope", slopeTexts, tklumaris::defaultSlopeIndex));
    }

    layout.add (fp ("drive", "Drive", steppedRange (0.0f, 100.0f), bandDefault (BandControl::drive), "%"));
    layout.add (fp ("diffuse", "Diffuse", steppedRange (0.0f, 100.0f), bandDefault (BandControl::diffuse), "%"));
    layout.add (fp ("stereo", "Stereo", steppedRange (0.0f, 200.0f), bandDefault (BandControl::stereo), "%"));
    layout.add (choice<MacroChoice> ("stereoType", "Stereo Type", stereoTypeTexts, 0));
    layout.add (fp ("punch", "Punch", steppedRange (-100.0f, 100.0f), bandDefault (BandControl::punch), "%"));
    layout.add (fp ("input", "Input Gain", steppedRange (-24.0f, 12.0f), tklumaris::defaultInputGain, "dB"));
    layout.add (fp ("output", "Output Gain", steppedRange (-24.0f, 12.0f), tklumaris::defaultOutputGain, "dB"));

    for (int n = 1; n <= numBands; ++n)
        layout.add (fp (numberedId ("drive", n), bandName ("Drive Band", n), steppedRange (0.0f, 100.0f), bandDefault (BandControl::drive), "%"));
    for (int n = 1; n <= numBands; ++n)
        layout.add (fp (numberedId ("diffuse", n), bandName ("Diffuse Band", n), steppedRange (0.0f, 100.0f), bandDefault (BandControl::diffuse), "%"));
    for (int n = 1; n <= numBands; ++n)
        layout.add (fp (numberedId ("stereo", n), bandName ("Stereo Band", n), steppedRange (0.0f, 200.0f), bandDefault (BandControl::stereo), "%"));
    for (int n = 1; n <= numBands; ++n)
        layout.add (choice (numberedId ("stereoType", n), bandName ("Stereo Type Band", n), stereoTypeTexts, 0));
    for (int n = 1; n <= numBands; ++n)
        layout.add (fp (numberedId ("punch", n), bandName ("Punch Band", n), steppedRange (-100.0f, 100.0f), bandDefault (BandControl::punch), "%"));
    for (int n = 1; n <= numBands; ++n)
        layout.add (toggle (numberedId ("bandBypass", n), bandName ("Bypass Band", n)));
    for (int n = 1; n <= numBands; ++n)
        layout.add (fp (numberedId ("bandMix", n), bandName ("Mix Band", n), steppedRange (0.0f, 100.0f), bandDefault (BandControl::bandMix), "%"));
    for (int n = 1; n <= numBands; ++n)
        layout.add (fp (numberedId ("bandOutput", n), bandName ("Output Gain Band", n), steppedRange (-12.0f, 12.0f), bandDefault (BandControl::bandOutput), "dB"));
    for (int n = 1; n <= numBands; ++n)
        layout.add (choice (numberedId ("muteSolo", n), bandName ("Mute/Solo Band", n), muteSoloTexts, 0));

    layout.add (choice ("splitStyle", "Split Style", splitStyleTexts, 0));
    layout.add (toggle ("bypass", "Bypass"));
    layout.add (choice<MacroChoice> ("driveType", "Drive Type", driveTypeTexts, 0));

    for (int n = 1; n <= numBands; ++n)
        layout.add (choice (numberedId ("driveType", n), bandName ("Drive Type Band", n), driveTypeTexts, 0));

    layout.add (toggle ("autoGain", "Auto Gain"));

    return layout;
}
