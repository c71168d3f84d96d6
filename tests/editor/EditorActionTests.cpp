/*
 * Editor tests that drive a real processor and its editor through clicks, drags, typed text and
 * host writes, then check the parameters and controls that remain. EditorSession owns both
 * objects. The processor is declared first, so it is built before the editor that takes it and
 * destroyed after it. tick calls the editor's timer callback by hand, which is the step that pulls
 * host-side changes into the controls, so each test decides exactly when that happens. Each
 * Interaction pairs an action with a check run on a fresh session. Two plain tests cover how
 * crossover frequencies are formatted and read back from text.
 */
#include "EditorTestSupport.h"

#include <functional>

using namespace lumaris::test;

namespace
{
// Member order matters: the editor is constructed from the processor, so the processor must be
// declared first.
struct EditorSession
{
    TKLumarisAudioProcessor processor;
    TKLumarisAudioProcessorEditor editor { processor };

    // Reads a parameter's plain value from the processor, not from a control.
    float value (const juce::String& id) { return plain (processor, id); }
    // Runs the timer callback directly, so tests never depend on real time passing.
    void tick() { editor.timerCallback(); }
};

/** One user or host action and what it must leave behind. */
struct Interaction
{
    const char* name;
    // Performs the action on a freshly made session.
    std::function<void (EditorSession&)> act;
    // Checks, and may act further, after the action has run.
    std::function<void (EditorSession&)> check;
};

void PrintTo (const Interaction& interaction, std::ostream* os)
{
    *os << interaction.name;
}

class EditorInteraction : public ::testing::TestWithParam<Interaction>
{
};

// Each case gets its own session, so no case sees another's state.
TEST_P (EditorInteraction, HasItsParameterEffect)
{
    EditorSession session;
    GetParam().act (session);
    GetParam().check (session);
}

const Interaction interactions[] {
    { "PowerTwice",
      [] (EditorSession& s) { click (s.editor.powerButton); },
      [] (EditorSession& s)
      {
          // The one click in the action turns power off, which shows as bypass 1; a second click
          // restores it.
          EXPECT_FALSE (s.editor.powerButton.getToggleState());
          EXPECT_EQ (s.value ("bypass"), 1.0f);
          click (s.editor.powerButton);
          EXPECT_TRUE (s.editor.powerButton.getToggleState());
          EXPECT_EQ (s.value ("bypass"), 0.0f);
      } },

    { "PreviousFromInitWrapsToLast",
      [] (EditorSession& s) { click (s.editor.prevPresetButton); },
      [] (EditorSession& s)
      {
          // Box ids are program index plus one; stepping back from Init (index 0) wraps to the
          // last program, 110, shown as id 111.
          EXPECT_EQ (s.editor.presetBox.getSelectedId(), 111);
          EXPECT_EQ (s.processor.presetIndex.load(), 110);
      } },

    { "NextFromLastWrapsToInit",
      [] (EditorSession& s)
      {
          // The tick syncs the box to program 110. Drive is then set to 12, so the check can show
          // that loading Init resets it.
          s.processor.loadFactoryPreset (110);
          s.tick();
          setPlain (s.processor, "drive", 12.0f);
          click (s.editor.nextPresetButton);
      },
      [] (EditorSession& s)
      {
          EXPECT_EQ (s.editor.presetBox.getSelectedId(), 1);
          EXPECT_EQ (s.processor.presetIndex.load(), 0);
          EXPECT_EQ (s.value ("drive"), 0.0f); // "Init" resets
      } },

    { "StepsWorkWithNothingSelected",
      [] (EditorSession& s)
      {
          // Id 0 leaves the box with nothing selected; previous must still go to the last program
          // and next to the first.
          s.editor.presetBox.setSelectedId (0, juce::dontSendNotification);
          click (s.editor.prevPresetButton);
      },
      [] (EditorSession& s)
      {
          EXPECT_EQ (s.editor.presetBox.getSelectedId(), 111);
          s.editor.presetBox.setSelectedId (0, juce::dontSendNotification);
          click (s.editor.nextPresetButton);
          EXPECT_EQ (s.editor.presetBox.getSelectedId(), 1);
          EXPECT_EQ (s.processor.presetIndex.load(), 0);
      } },

    { "NextLoadsTheFollowingProgram",
      [] (EditorSession& s) { click (s.editor.nextPresetButton); click (s.editor.nextPresetButton); },
      [] (EditorSession& s)
      {
          EXPECT_EQ (s.editor.presetBox.getSelectedId(), 3);
          EXPECT_EQ (s.processor.presetIndex.load(), 2);
      } },

    { "PickingAPresetKeepsTheExpertView",
      [] (EditorSession& s)
      {
          // The view is switched to expert before the preset is picked; loading program 49 must
          // keep expert view, mode 1 and the band sliders.
          click (s.editor.expertButton);
          s.editor.presetBox.setSelectedId (50, juce::sendNotificationSync);
      },
      [] (EditorSession& s)
      {
          EXPECT_EQ (s.processor.presetIndex.load(), 49);
          EXPECT_TRUE (s.editor.expert);
          EXPECT_TRUE (s.processor.expertView.load());
          EXPECT_EQ (s.value ("mode"), 1.0f);
          EXPECT_EQ (s.editor.expertButton.getButtonText(), "BASIC");
          EXPECT_TRUE (s.editor.bandSliders[0].isVisible());
      } },

    { "ViewButtonSwitchesBothWays",
      [] (EditorSession& s) { click (s.editor.expertButton); },
      [] (EditorSession& s)
      {
          // Expert view hides the macro sliders; switching back shows them and hides the split
          // style box.
          EXPECT_TRUE (s.editor.expert);
          EXPECT_EQ (s.value ("mode"), 1.0f);
          EXPECT_EQ (s.editor.expertButton.getButtonText(), "BASIC");
          EXPECT_FALSE (s.editor.macroSliders[0].isVisible());
          click (s.editor.expertButton);
          EXPECT_FALSE (s.editor.expert);
          EXPECT_EQ (s.value ("mode"), 0.0f);
          EXPECT_EQ (s.editor.expertButton.getButtonText(), "EXPERT");
          EXPECT_TRUE (s.editor.macroSliders[0].isVisible());
          EXPECT_FALSE (s.editor.splitStyleBox.isVisible());
      } },

    { "HostModeWriteFollowedByTheTimer",
      [] (EditorSession& s) { setPlain (s.processor, "mode", 1.0f); },
      [] (EditorSession& s)
      {
          EXPECT_FALSE (s.editor.expert); // nothing moves before the tick
          s.tick();
          EXPECT_TRUE (s.editor.expert);
          EXPECT_EQ (s.editor.expertButton.getButtonText(), "BASIC");
          EXPECT_TRUE (s.editor.bandSliders[7].isVisible());
          EXPECT_FALSE (s.editor.macroSliders[0].isVisible());

          // Records host edits made during the second tick, when the editor already agrees with
          // mode.
          HostEditRecorder edits { s.processor };
          s.tick();
          EXPECT_FALSE (edits.wrote ("mode")); // the views agree: no second switch
      } },

    { "HostBypassWriteFollowedByTheTimer",
      [] (EditorSession& s) { setPlain (s.processor, "bypass", 1.0f); },
      [] (EditorSession& s)
      {
          // Each bypass write reaches the power button only on the next tick.
          s.tick();
          EXPECT_FALSE (s.editor.powerButton.getToggleState());
          setPlain (s.processor, "bypass", 0.0f);
          s.tick();
          EXPECT_TRUE (s.editor.powerButton.getToggleState());
      } },

    { "BandDragStartsClaimTheBandsMode",
      [] (EditorSession& s) { s.editor.setExpert (true); },
      [] (EditorSession& s)
      {
          // One slider from each band-level kind: a band control, a band output and a band mix.
          for (auto* slider : { &s.editor.bandSliders[6], &s.editor.bandOutputSliders[1], &s.editor.bandMixSliders[3] })
          {
              // Host automation has just put the processor in macro mode; the grab takes it back.
              s.processor.parameters.getParameter ("mode")->setValueNotifyingHost (0.0f);
              grab (*slider);
              EXPECT_EQ (s.value ("mode"), 1.0f);
              EXPECT_TRUE (s.processor.expertView.load());
          }
          EXPECT_TRUE (s.editor.expert);
      } },

    { "MacroDragStartClaimsTheMacroMode",
      [] (EditorSession& s)
      {
          s.processor.parameters.getParameter ("mode")->setValueNotifyingHost (1.0f);
          grab (s.editor.macroSliders[1]);
      },
      [] (EditorSession& s)
      {
          // The grab writes mode 0 at once, but the editor leaves expert view only on the next
          // tick.
          EXPECT_EQ (s.value ("mode"), 0.0f);
          s.tick();
          EXPECT_FALSE (s.editor.expert);
      } },

    { "DoubleClickResetsToTheDefault",
      [] (EditorSession& s)
      {
          // Both values are moved off their defaults so the double-clicks have something to reset:
          // punch1 to 0 and xover2 to 1483 Hz.
          setPlain (s.processor, "punch1", 55.0f);
          setPlain (s.processor, "xover2", 3000.0f);
          s.editor.setExpert (true);
          doubleClick (s.editor.bandSliders[1]);
          doubleClick (s.editor.crossoverSliders[1]);
      },
      [] (EditorSession& s)
      {
          EXPECT_EQ (s.value ("punch1"), 0.0f);
          EXPECT_NEAR (s.value ("xover2"), 1483.0f, 0.01f);
      } },

    { "PickingABandsDriveType",
      [] (EditorSession& s) { s.editor.driveTypeBoxes[2].setSelectedId (3, juce::sendNotificationSync); },
      [] (EditorSession& s)
      {
          // Box ids are type plus one, so id 3 on the third box sets driveType3 to 2 and leaves
          // band 2 alone.
          EXPECT_EQ (s.value ("driveType3"), 2.0f);
          EXPECT_EQ (s.value ("driveType2"), 0.0f);
      } },

    { "TypedCrossoverFrequency",
      [] (EditorSession& s)
      {
          auto& slider = s.editor.crossoverSliders[1];
          // Goes through the slider's own text parsing, as typed input would.
          slider.setValue (slider.getValueFromText ("1.5k"), juce::sendNotificationSync);
      },
      [] (EditorSession& s)
      {
          EXPECT_NEAR (s.value ("xover2"), 1500.0f, 0.01f);
          EXPECT_EQ (s.editor.crossoverSliders[1].getTextFromValue (s.editor.crossoverSliders[1].getValue()), "1.50 kHz");

          // No number at all: 0, which the slider raises to its minimum.
          auto& slider = s.editor.crossoverSliders[0];
          slider.setValue (slider.getValueFromText ("low"), juce::sendNotificationSync);
          EXPECT_NEAR (s.value ("xover1"), 20.0f, 0.01f);

          // A typed "nan" must not reach the crossover as a NaN.
          auto& third = s.editor.crossoverSliders[2];
          third.setValue (third.getValueFromText ("nan"), juce::sendNotificationSync);
          EXPECT_NEAR (s.value ("xover3"), 20.0f, 0.01f);
      } },

    { "BOnAFreshInstance",
      [] (EditorSession& s)
      {
          // B has never been filled, so selecting it keeps the current sound: drive stays 30.
          setPlain (s.processor, "drive", 30.0f);
          click (s.editor.compareBButton);
          s.tick();
      },
      [] (EditorSession& s)
      {
          EXPECT_TRUE (s.processor.usingB.load());
          EXPECT_EQ (s.value ("drive"), 30.0f);
          EXPECT_TRUE (s.editor.compareBButton.getToggleState());
          EXPECT_FALSE (s.editor.compareAButton.getToggleState());
      } },

    { "CompareKeepsEachSlotsEdits",
      [] (EditorSession& s)
      {
          // B is edited to 60 and then A is selected; A still shows the default 0, and B brings
          // back 60.
          click (s.editor.compareBButton);
          setPlain (s.processor, "drive", 60.0f);
          click (s.editor.compareAButton);
      },
      [] (EditorSession& s)
      {
          EXPECT_EQ (s.value ("drive"), 0.0f);
          EXPECT_FALSE (s.processor.usingB.load());
          click (s.editor.compareBButton);
          EXPECT_EQ (s.value ("drive"), 60.0f);
      } },

    { "CopyAToBWithAActive",
      [] (EditorSession& s)
      {
          // With A active, the copy leaves the live sound and the A selection as they were.
          setPlain (s.processor, "punch", 40.0f);
          click (s.editor.copyAToBButton);
      },
      [] (EditorSession& s)
      {
          EXPECT_FALSE (s.processor.usingB.load());
          EXPECT_EQ (s.value ("punch"), 40.0f);
          click (s.editor.compareBButton);
          EXPECT_EQ (s.value ("punch"), 40.0f); // B now equals A
      } },

    { "CopyAToBWithBActive",
      [] (EditorSession& s)
      {
          // B is edited to -20 and then A is copied onto it; B stays selected, but the live
          // parameters show A's 40.
          setPlain (s.processor, "punch", 40.0f);
          click (s.editor.compareBButton);
          setPlain (s.processor, "punch", -20.0f);
          click (s.editor.copyAToBButton);
      },
      [] (EditorSession& s)
      {
          EXPECT_TRUE (s.processor.usingB.load());
          EXPECT_EQ (s.value ("punch"), 40.0f); // the live parameters show A again
          click (s.editor.compareAButton);
          EXPECT_EQ (s.value ("punch"), 40.0f);
      } },
};

INSTANTIATE_TEST_SUITE_P (Actions,
                          EditorInteraction,
                          ::testing::ValuesIn (interactions),
                          [] (const ::testing::TestParamInfo<Interaction>& state) { return std::string (state.param.name); });

TEST (CrossoverText, FormatsHertzAndKilohertz)
{
    // Below 1000 Hz the text has one decimal in Hz, and from 1000 Hz it has two decimals in kHz;
    // 999.96 is below 1000, so it prints as "1000.0 Hz".
    const struct
    {
        double hz;
        const char* text;
    } cases[] { { 76.0, "76.0 Hz" }, { 999.96, "1000.0 Hz" }, { 1000.0, "1.00 kHz" }, { 1483.0, "1.48 kHz" }, { 20000.0, "20.00 kHz" } };

    for (const auto& c : cases)
        EXPECT_EQ (TKLumarisAudioProcessorEditor::crossoverValueText (c.hz), c.text) << c.hz;
}

TEST (CrossoverText, ReadsTypedFrequencies)
{
    const struct
    {
        const char* text;
        double hz;
    } cases[] { { "1.5k", 1500.0 }, { "1.5 KHZ", 1500.0 }, { "1.5 khz", 1500.0 }, { "250", 250.0 },
                { "250 Hz", 250.0 }, { "  -3e2", -300.0 }, { ".5k", 500.0 }, { "kHz", 0.0 }, { "", 0.0 },
                // Words the framework's reader would turn into NaN or infinity.
                { "nan", 0.0 }, { "-NaN kHz", 0.0 }, { "inf", 0.0 }, { "+Infinity", 0.0 } };

    // The leading number is read with an optional sign, exponent or leading dot, and a k or kHz
    // suffix in any case multiplies it by 1000; text with no number, or words that would read as
    // NaN or infinity, give 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (TKLumarisAudioProcessorEditor::crossoverTextValue (c.text), c.hz) << c.text;
}
} // namespace
