#include "EditorTestSupport.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

using namespace lumaris::test;

namespace
{
/** Every notification any parameter sends that is not a finite number: the
    values setValueNotifyingHost hands on, so what a host would record. */
struct NonFiniteNotifications : juce::AudioProcessorParameter::Listener
{
    explicit NonFiniteNotifications (juce::AudioProcessor& p) : parameters (p.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~NonFiniteNotifications() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float newValue) override
    {
        if (! std::isfinite (newValue))
            seen += parameters[index]->getName (64) + " = " + juce::String (newValue) + "; ";
    }

    void parameterGestureChanged (int, bool) override {}

    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::String seen;
};

juce::String nonFiniteParameters (juce::AudioProcessor& processor)
{
    juce::String found;
    for (auto* parameter : processor.getParameters())
        if (! std::isfinite (parameter->getValue()))
            found += parameter->getName (64) + "; ";
    return found;
}

/** Types into a slider's text box as a user does: opens the box, replaces its
    text and leaves it, which commits the text. */
void type (juce::Slider& slider, const juce::String& text)
{
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    ASSERT_NE (box, nullptr) << "the slider has no text box";
    box->showEditor();
    auto* field = box->getCurrentTextEditor();
    ASSERT_NE (field, nullptr) << "the text box does not open for typing";
    field->setText (text, false);
    box->hideEditor (false);
}

/** One kind of editable value box, the value it starts from, what it reads for
    text without a number (what a word such as "abc" gives) and a number that
    must still be taken afterwards. */
struct ValueBox
{
    const char* name;
    const char* parameterID;
    bool expertView;
    std::function<juce::Slider& (TKLumarisAudioProcessorEditor&)> slider;
    float start;
    float noNumber;
    const char* number;
    float numberValue;
};

const ValueBox valueBoxes[] {
    { "MacroKnob", "stereo", false, [] (TKLumarisAudioProcessorEditor& e) -> juce::Slider& { return e.macroSliders[2]; },
      150.0f, 0.0f, "40", 40.0f },
    { "BandKnob", "punch2", true, [] (TKLumarisAudioProcessorEditor& e) -> juce::Slider& { return e.bandSliders[5]; },
      50.0f, 0.0f, "-30", -30.0f },
    { "BandGain", "bandOutput3", true, [] (TKLumarisAudioProcessorEditor& e) -> juce::Slider& { return e.bandOutputSliders[2]; },
      6.0f, 0.0f, "-3", -3.0f },
    { "BandMix", "bandMix1", true, [] (TKLumarisAudioProcessorEditor& e) -> juce::Slider& { return e.bandMixSliders[0]; },
      70.0f, 0.0f, "50", 50.0f },
    { "Crossover", "xover2", true, [] (TKLumarisAudioProcessorEditor& e) -> juce::Slider& { return e.crossoverSliders[1]; },
      3000.0f, 20.0f, "1.5k", 1500.0f },
};

// Past the double range, or with an exponent too large to count: the last one
// wraps round to "1e1" when its exponent is added up in an int.
const std::string nonFiniteTexts[] { "nan", "-nan", "inf", "1e999", "1e99999999999", "1e4294967297" };

using NonFiniteCase = std::tuple<ValueBox, std::string>;

void PrintTo (const ValueBox& box, std::ostream* os)
{
    *os << box.name;
}

struct NoiseBlock
{
    juce::AudioBuffer<float> buffer { 2, 512 };

    explicit NoiseBlock (juce::Random& random)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));
    }

    bool finite() const
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;
        return true;
    }
};

class TypedNonFiniteTextSanitized : public ::testing::TestWithParam<NonFiniteCase>
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    TKLumarisAudioProcessor processor;
    TKLumarisAudioProcessorEditor editor { processor };
};

TEST_P (TypedNonFiniteTextSanitized, CountsAsTextWithNoNumber)
{
    const auto& [box, text] = GetParam();
    auto& slider = box.slider (editor);
    editor.setExpert (box.expertView);
    setPlain (processor, box.parameterID, box.start);

    {
        NonFiniteNotifications notifications { processor };
        type (slider, text);
        EXPECT_TRUE (notifications.seen.isEmpty()) << "the host was sent " << notifications.seen;
    }

    EXPECT_TRUE (nonFiniteParameters (processor).isEmpty()) << "non-finite: " << nonFiniteParameters (processor);
    EXPECT_NEAR (plain (processor, box.parameterID), box.noNumber, 1.0e-3f) << "read as something other than a word";
    EXPECT_TRUE (std::isfinite (slider.getValue()));

    // Enough blocks for every ramp to reach the new value and the band filters to settle.
    juce::Random random { 7 };
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        NoiseBlock noise { random };
        processor.processBlock (noise.buffer, midi);
        ASSERT_TRUE (noise.finite()) << "block " << block;

        if (block == 7)
        {
            EXPECT_GT (noise.buffer.getRMSLevel (0, 0, noise.buffer.getNumSamples()), 1.0e-3f) << "the output went silent";
        }
    }

    type (slider, box.number);
    EXPECT_NEAR (plain (processor, box.parameterID), box.numberValue, 1.0e-3f) << "a number typed afterwards";
}

std::string caseName (const ::testing::TestParamInfo<NonFiniteCase>& state)
{
    const auto& box = std::get<0> (state.param);
    const juce::String text (std::get<1> (state.param));
    const auto label = text.startsWith ("1e") ? "Exponent" + text.substring (2) : text.replace ("-", "Minus");
    return std::string (box.name) + "_" + label.toStdString();
}

INSTANTIATE_TEST_SUITE_P (EveryBoxKind,
                          TypedNonFiniteTextSanitized,
                          ::testing::Combine (::testing::ValuesIn (valueBoxes), ::testing::ValuesIn (nonFiniteTexts)),
                          caseName);

TEST (CrossoverText, NonFiniteNumbersReadAsNoNumber)
{
    // Numbers past the double range, or that pass it once read as kilohertz.
    for (const auto* text : { "1e999", "-1E999 Hz", "1e999k", "1e308 kHz" })
        EXPECT_DOUBLE_EQ (TKLumarisAudioProcessorEditor::crossoverTextValue (text), 0.0) << text;

    // Large but finite numbers stay numbers, for the slider to limit.
    EXPECT_DOUBLE_EQ (TKLumarisAudioProcessorEditor::crossoverTextValue ("1e300"), 1.0e300);
    EXPECT_DOUBLE_EQ (TKLumarisAudioProcessorEditor::crossoverTextValue ("2e3k"), 2.0e6);
}
} // namespace
