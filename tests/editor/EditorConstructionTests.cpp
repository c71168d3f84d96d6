/*
 * Checks what the editor shows and writes when it opens, how it clamps host sizes, and that its
 * controls are bound to their parameters. It also checks the preset menu's headings and IDs, which
 * controls carry tooltips, the analyser window, and that the editor can be closed and reopened.
 * The parameterised suite first puts a fresh processor into one of four states, then opens an
 * editor on it. A HostEditRecorder is attached before the editor is built, so every parameter the
 * constructor reports to the host is captured. The remaining tests share a fixture that holds a
 * fresh processor and editor.
 */
#include "EditorTestSupport.h"

#include <functional>
#include <utility>
#include <numeric>

using namespace lumaris::test;

namespace
{
/** The editor's own controls: every child but the tooltip window and the resizer. */
std::vector<juce::Component*> controlsOf (juce::Component& editor)
{
    // Children are kept or dropped by their dynamic type alone, so any new child component other
    // than a tooltip window or resizer changes the count of 65 expected below.
    std::vector<juce::Component*> controls;

    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr
            && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
            controls.push_back (child);

    return controls;
}

template <typename Controls>
bool allVisible (const Controls& controls, bool visible)
{
    // Each element is compared as an object, not through a pointer. An empty container passes, and
    // passing false checks that every control is hidden.
    return std::all_of (controls.begin(), controls.end(), [visible] (const auto& c) { return c.isVisible() == visible; });
}

/** What opening the editor must show for a given processor state. */
struct OpeningCase
{
    // Doubles as the test name suffix through the name generator and PrintTo.
    const char* name;
    // Runs on the processor before the editor exists, so the editor sees this state at
    // construction.
    std::function<void (TKLumarisAudioProcessor&)> prepare;
    // Expected selected ID in the preset box, which is the program index plus one.
    int presetId;
    // Expected power state, which is the opposite of "bypass".
    bool powerLit;
    bool expert;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo (const OpeningCase& opening, std::ostream* os)
{
    *os << opening.name;
}

class EditorOpening : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P (EditorOpening, ReflectsTheProcessorAndWritesOnlyTheView)
{
    const auto& c = GetParam();
    TKLumarisAudioProcessor processor;
    c.prepare (processor);
    // Both snapshots are taken before the editor exists, so any change its constructor makes shows
    // up in the comparisons below.
    const auto programBefore = processor.presetIndex.load();
    const auto bypassBefore = plain (processor, "bypass");

    // Declared before the editor so the recorder is listening while the editor is constructed.
    HostEditRecorder edits { processor };
    TKLumarisAudioProcessorEditor editor { processor };

    // The editor opens at the minimum size that the clamping test below enforces.
    EXPECT_EQ (editor.getWidth(), 1120);
    EXPECT_EQ (editor.getHeight(), 680);
    EXPECT_EQ (controlsOf (editor).size(), 65u);
    EXPECT_EQ (editor.sliderAttachments.size(), 34u);
    EXPECT_EQ (editor.buttonAttachments.size(), 7u);
    EXPECT_EQ (editor.comboBoxAttachments.size(), 16u);

    EXPECT_EQ (editor.presetBox.getSelectedId(), c.presetId);
    EXPECT_EQ (editor.powerButton.getToggleState(), c.powerLit);
    EXPECT_FALSE (editor.compareAButton.getToggleState());
    EXPECT_FALSE (editor.compareBButton.getToggleState());

    // Opening loads no program and never touches "bypass": the only write is the view.
    EXPECT_EQ (processor.presetIndex.load(), programBefore);
    EXPECT_EQ (plain (processor, "bypass"), bypassBefore);
    EXPECT_FALSE (edits.wrote ("bypass"));
    // Holds only when every recorded ID is "mode". It also passes when nothing was recorded at
    // all.
    EXPECT_EQ (std::count (edits.ids.begin(), edits.ids.end(), "mode"), static_cast<long> (edits.ids.size()));

    EXPECT_EQ (editor.expert, c.expert);
    EXPECT_EQ (processor.expertView.load(), c.expert);
    // The view is mirrored into the "mode" parameter: 1 for expert and 0 for basic.
    EXPECT_EQ (plain (processor, "mode"), c.expert ? 1.0f : 0.0f);
    // The button names the view it would switch to, not the current one.
    EXPECT_EQ (editor.expertButton.getButtonText(), c.expert ? "BASIC" : "EXPERT");
    EXPECT_TRUE (allVisible (editor.macroSliders, ! c.expert));
    EXPECT_TRUE (allVisible (editor.bandSliders, c.expert));
    EXPECT_TRUE (allVisible (editor.crossoverSliders, c.expert));
    EXPECT_TRUE (allVisible (editor.stereoTypeBoxes, c.expert));
    EXPECT_EQ (editor.splitStyleBox.isVisible(), c.expert);
    // These three controls stay visible in both views.
    EXPECT_TRUE (editor.presetBox.isVisible() && editor.powerButton.isVisible() && editor.mixSlider.isVisible());
}

// LastProgram sets index 110 and expects ID 111. Bypassed sets "bypass" to 1 and expects the power
// button unlit. ExpertView sets the flag before opening and expects expert layout and a "mode" of
// 1.
INSTANTIATE_TEST_SUITE_P (
    States,
    EditorOpening,
    ::testing::Values (
        OpeningCase { "Fresh", [] (TKLumarisAudioProcessor&) {}, 1, true, false },
        OpeningCase { "LastProgram", [] (TKLumarisAudioProcessor& p) { p.presetIndex = 110; }, 111, true, false },
        OpeningCase { "Bypassed", [] (TKLumarisAudioProcessor& p) { setPlain (p, "bypass", 1.0f); }, 1, false, false },
        OpeningCase { "ExpertView", [] (TKLumarisAudioProcessor& p) { p.expertView = true; }, 1, true, true }),
    [] (const ::testing::TestParamInfo<OpeningCase>& state) { return std::string (state.param.name); });

struct FreshEditor : ::testing::Test
{
    // Declared before the editor so it is constructed first and destroyed last, outliving the
    // editor's attachments.
    TKLumarisAudioProcessor processor;
    TKLumarisAudioProcessorEditor editor { processor };
};

TEST_F (FreshEditor, HostSizesAreHeldWithinTheLimits)
{
    // A size below the minimum is raised to 1120 x 680, and the size requested next is capped at
    // 1500 x 950.
    editor.setBoundsConstrained ({ 0, 0, 1000, 600 });
    EXPECT_EQ (editor.getWidth(), 1120);
    EXPECT_EQ (editor.getHeight(), 680);

    editor.setBoundsConstrained ({ 0, 0, 2000, 1200 });
    EXPECT_EQ (editor.getWidth(), 1500);
    EXPECT_EQ (editor.getHeight(), 950);

    // No fixed aspect ratio: width and height are independent.
    editor.setBoundsConstrained ({ 0, 0, 1499, 681 });
    // 1499 x 681 lies inside both limits on each axis, so it is kept exactly as given.
    EXPECT_EQ (editor.getWidth(), 1499);
    EXPECT_EQ (editor.getHeight(), 681);
}

TEST_F (FreshEditor, ControlsShowTheirOwnTextsAtTheDefaults)
{
    for (const auto& box : editor.slopeBoxes)
        EXPECT_EQ (box.getText(), "24 dB");
    for (const auto& box : editor.driveTypeBoxes)
        EXPECT_EQ (box.getText(), "SOFT");
    for (const auto& box : editor.stereoTypeBoxes)
        EXPECT_EQ (box.getText(), "WIDTH");
    for (const auto& box : editor.muteSoloBoxes)
        EXPECT_EQ (box.getText(), "NORMAL");
    EXPECT_EQ (editor.splitStyleBox.getText(), "SMOOTH +0");
    EXPECT_EQ (editor.presetBox.getText(), "Init");

    // The crossovers show the editor's Hz/kHz text from the start, not the parameter's.
    EXPECT_EQ (editor.crossoverSliders[0].getTextFromValue (editor.crossoverSliders[0].getValue()), "76.0 Hz");
    EXPECT_EQ (editor.crossoverSliders[1].getTextFromValue (editor.crossoverSliders[1].getValue()), "1.48 kHz");
    EXPECT_EQ (editor.crossoverSliders[2].getTextFromValue (editor.crossoverSliders[2].getValue()), "10.41 kHz");

    // Band sliders hold four per band at index 4 × (band − 1) + k, with drive at k = 0, punch at 1
    // and diffuse at 3. For example, diffuse4 is 4 × 3 + 3 = 15.
    EXPECT_EQ (editor.macroSliders[2].getName(), "stereo");
    EXPECT_EQ (editor.bandSliders[15].getName(), "diffuse4");
    EXPECT_EQ (editor.bandSliders[4].getName(), "drive2");
}

TEST_F (FreshEditor, EveryControlIsBoundToItsParameter)
{
    // Moving a parameter moves the control bound to it, in each of the three kinds.
    const struct
    {
        const char* id;
        float value;
        // Returns what the control shows in parameter units: combo box IDs start at 1, so one is
        // subtracted, and buttons read as 0 or 1.
        std::function<double()> shown;
    } bindings[] {
        { "punch3", 40.0f, [this] { return editor.bandSliders[9].getValue(); } },
        { "bandMix2", 25.0f, [this] { return editor.bandMixSliders[1].getValue(); } },
        { "bandOutput4", -6.0f, [this] { return editor.bandOutputSliders[3].getValue(); } },
        { "xover2", 2000.0f, [this] { return editor.crossoverSliders[1].getValue(); } },
        { "mix", 50.0f, [this] { return editor.mixSlider.getValue(); } },
        { "input", 3.0f, [this] { return editor.inputSlider.getValue(); } },
        { "output", -3.0f, [this] { return editor.outputSlider.getValue(); } },
        { "bandBypass3", 1.0f, [this] { return editor.bandBypassButtons[2].getToggleState() ? 1.0 : 0.0; } },
        { "autoGain", 1.0f, [this] { return editor.autoGainButton.getToggleState() ? 1.0 : 0.0; } },
        { "muteSolo2", 4.0f, [this] { return editor.muteSoloBoxes[1].getSelectedId() - 1.0; } },
        { "stereoType4", 2.0f, [this] { return editor.stereoTypeBoxes[3].getSelectedId() - 1.0; } },
        { "splitStyle", 3.0f, [this] { return editor.splitStyleBox.getSelectedId() - 1.0; } },
        { "slope1", 0.0f, [this] { return editor.slopeBoxes[0].getSelectedId() - 1.0; } },
    };

    for (const auto& binding : bindings)
    {
        // Labels any failure with the parameter ID, since one loop covers all thirteen bindings.
        SCOPED_TRACE (binding.id);
        setPlain (processor, binding.id, binding.value);
        // Checked straight after setPlain, so the control must follow the parameter without any
        // message loop running.
        EXPECT_NEAR (binding.shown(), binding.value, 1.0e-3);
    }
}

TEST_F (FreshEditor, PresetMenuHasAHeadingPerCategoryAndIdsByProgram)
{
    // Each heading with the id of the first preset under it.
    std::vector<std::pair<juce::String, int>> headings;
    // Holds a heading until the next real item claims it.
    juce::String pendingHeading;
    int items = 0;
    // Starts at 0 so the first item must have ID 1 and each item after it the next ID, with no gap
    // at a heading.
    int lastId = 0;

    for (juce::PopupMenu::MenuItemIterator it { *editor.presetBox.getRootMenu() }; it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader)
        {
            pendingHeading = item.text;
            continue;
        }

        ++items;
        EXPECT_EQ (item.itemID, lastId + 1);
        lastId = item.itemID;

        // std::exchange empties the pending heading, so it pairs only with the first item beneath
        // it. A heading followed directly by another heading is overwritten.
        if (pendingHeading.isNotEmpty())
            headings.emplace_back (std::exchange (pendingHeading, {}), item.itemID);
    }

    // Init takes ID 1 and has no heading. With 111 items in all, Vocals spans IDs 100 to 111.
    const std::vector<std::pair<juce::String, int>> expected {
        { "TKVale Presets", 2 }, { "Bass", 12 }, { "Drums", 28 }, { "FX", 42 }, { "Hats", 48 },
        { "Leads", 58 }, { "Master", 72 }, { "Percussion", 80 }, { "Universal", 88 }, { "Vocals", 100 }
    };
    EXPECT_EQ (headings, expected);
    EXPECT_EQ (items, 111);
    EXPECT_EQ (editor.presetBox.getItemText (0), "Init");
    EXPECT_EQ (editor.presetBox.getItemId (0), 1);
}

TEST_F (FreshEditor, TooltipsSitOnTheirControlsOnly)
{
    // Long tooltips are matched by their opening words only; the two short ones below are matched
    // exactly.
    EXPECT_TRUE (editor.macroSliders[3].getTooltip().startsWith ("Group control: moves all four bands"));
    EXPECT_TRUE (editor.splitStyleBox.getTooltip().startsWith ("Adds 0 / 12 / 24 / 48 dB/oct"));
    EXPECT_TRUE (editor.stereoTypeBoxes[1].getTooltip().startsWith ("Width = mid/side."));
    EXPECT_TRUE (editor.muteSoloBoxes[2].getTooltip().startsWith ("Listen solos the unprocessed band."));
    EXPECT_EQ (editor.hqButton.getTooltip(), "4x / 8x oversampling. Both paths stay warm for click-free switching; fixed latency and CPU cost.");
    EXPECT_EQ (editor.limiterButton.getTooltip(), "Sample-peak safety clipper at -0.10 dBFS. Not a true-peak mastering limiter.");

    // The casts give the initializer list one common element type. Each listed control must have
    // no tooltip at all.
    for (auto* control : { static_cast<juce::SettableTooltipClient*> (&editor.bandSliders[0]),
                           static_cast<juce::SettableTooltipClient*> (&editor.autoGainButton),
                           static_cast<juce::SettableTooltipClient*> (&editor.powerButton),
                           static_cast<juce::SettableTooltipClient*> (&editor.presetBox),
                           static_cast<juce::SettableTooltipClient*> (&editor.driveTypeBoxes[0]),
                           static_cast<juce::SettableTooltipClient*> (&editor.crossoverSliders[0]) })
        EXPECT_TRUE (control->getTooltip().isEmpty());
}

TEST_F (FreshEditor, AnalyserWindowIsHannWithAMeanOfOne)
{
    std::array<float, TKLumarisAudioProcessorEditor::fftSize> window;
    // Filled with ones, so after multiplying the array holds the window table itself.
    window.fill (1.0f);
    editor.fftWindow.multiplyWithWindowingTable (window.data(), window.size());

    // Both ends are zero, as in a symmetric Hann window.
    EXPECT_EQ (window.front(), 0.0f);
    EXPECT_EQ (window.back(), 0.0f);
    // A symmetric Hann window over 2048 points sums to 1023.5. Scaling it to a mean of one
    // multiplies by 2048 / 1023.5, which lifts the middle pair from just under 1 to about 2.001.
    EXPECT_NEAR (window[1023], 2.001f, 1.0e-3f);
    EXPECT_EQ (window[1023], window[1024]);
    EXPECT_GT (window[1023], window[1022]);
    EXPECT_NEAR (std::accumulate (window.begin(), window.end(), 0.0), 2048.0, 1.0e-2);
}

TEST (EditorLifetime, ClosesCleanlyAndCanReopen)
{
    TKLumarisAudioProcessor processor;

    for (int i = 0; i < 3; ++i)
    {
        // createEditorIfNeeded hands back a raw pointer; owning it here and resetting it destroys
        // the editor as a host close would.
        std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
        ASSERT_NE (editor, nullptr);
        // The editor draws with its own look member, not the default look-and-feel.
        EXPECT_EQ (&editor->getLookAndFeel(), &dynamic_cast<TKLumarisAudioProcessorEditor&> (*editor).look);
        editor.reset();

        // A parameter change after closing must reach no destroyed control.
        setPlain (processor, "drive2", 30.0f + static_cast<float> (i));
    }

    // After the last close, the processor holds no editor pointer.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace
