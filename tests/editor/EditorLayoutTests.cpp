/*
 * Pins the bounds of a sample of controls at both extreme window sizes, in both the basic and
 * expert views, against hand-worked rectangles. It also checks that switching views leaves a
 * custom window size and its grid intact. Each Placement pairs a label, a function that finds the
 * control on a given editor, and its expected bounds at each extreme. The table shows which
 * controls hold still and which move: the preset box, copy button and split style box stay put.
 * The HQ, mix, power and expert controls move right by 380, the difference between the two widths.
 */
#include "EditorTestSupport.h"

#include <functional>

namespace
{
using Editor = TKLumarisAudioProcessorEditor;

struct Placement
{
    const char* control;
    // Returns a reference, so getBounds reads the live component on the editor under test.
    std::function<juce::Component& (Editor&)> find;
    juce::Rectangle<int> atMinimum; // 1120 x 680
    juce::Rectangle<int> atMaximum; // 1500 x 950
};

// Worked out by hand from the layout rules: at the minimum the column pitch is
// 269 and a band knob 62 wide; at the maximum the pitch is 364 and the knob
// width is capped at 68.
const Placement placements[] {
    { "presetBox", [] (Editor& e) -> juce::Component& { return e.presetBox; }, { 230, 19, 166, 34 }, { 230, 19, 166, 34 } },
    { "copyAToB", [] (Editor& e) -> juce::Component& { return e.copyAToBButton; }, { 478, 47, 70, 21 }, { 478, 47, 70, 21 } },
    { "hq", [] (Editor& e) -> juce::Component& { return e.hqButton; }, { 620, 21, 58, 30 }, { 1000, 21, 58, 30 } },
    { "mix", [] (Editor& e) -> juce::Component& { return e.mixSlider; }, { 846, 6, 62, 62 }, { 1226, 6, 62, 62 } },
    { "power", [] (Editor& e) -> juce::Component& { return e.powerButton; }, { 1044, 21, 58, 30 }, { 1424, 21, 58, 30 } },
    { "expert", [] (Editor& e) -> juce::Component& { return e.expertButton; }, { 998, 628, 100, 30 }, { 1378, 898, 100, 30 } },
    { "macro drive", [] (Editor& e) -> juce::Component& { return e.macroSliders[0]; }, { 46, 138, 234, 212 }, { 46, 138, 329, 347 } },
    { "macro punch", [] (Editor& e) -> juce::Component& { return e.macroSliders[1]; }, { 280, 138, 234, 212 }, { 375, 138, 329, 347 } },
    { "macro diffuse", [] (Editor& e) -> juce::Component& { return e.macroSliders[3]; }, { 280, 378, 234, 212 }, { 375, 513, 329, 347 } },
    { "split style", [] (Editor& e) -> juce::Component& { return e.splitStyleBox; }, { 38, 136, 145, 24 }, { 38, 136, 145, 24 } },
    { "crossover 1", [] (Editor& e) -> juce::Component& { return e.crossoverSliders[0]; }, { 211, 110, 160, 20 }, { 306, 110, 160, 20 } },
    { "crossover 3", [] (Editor& e) -> juce::Component& { return e.crossoverSliders[2]; }, { 749, 110, 160, 20 }, { 1034, 110, 160, 20 } },
    { "slope 2", [] (Editor& e) -> juce::Component& { return e.slopeBoxes[1]; }, { 514, 136, 92, 24 }, { 704, 136, 92, 24 } },
    { "drive1", [] (Editor& e) -> juce::Component& { return e.bandSliders[0]; }, { 32, 333, 62, 82 }, { 32, 333, 68, 82 } },
    { "diffuse1", [] (Editor& e) -> juce::Component& { return e.bandSliders[3]; }, { 218, 333, 62, 82 }, { 290, 333, 68, 82 } },
    { "punch4", [] (Editor& e) -> juce::Component& { return e.bandSliders[13]; }, { 901, 333, 62, 82 }, { 1210, 333, 68, 82 } },
    { "band 1 output", [] (Editor& e) -> juce::Component& { return e.bandOutputSliders[0]; }, { 40, 427, 233, 22 }, { 40, 427, 328, 22 } },
    { "band 2 mix", [] (Editor& e) -> juce::Component& { return e.bandMixSliders[1]; }, { 309, 455, 233, 22 }, { 404, 455, 328, 22 } },
    { "band 1 drive type", [] (Editor& e) -> juce::Component& { return e.driveTypeBoxes[0]; }, { 40, 491, 113, 24 }, { 40, 491, 161, 24 } },
    { "band 1 mute/solo", [] (Editor& e) -> juce::Component& { return e.muteSoloBoxes[0]; }, { 159, 491, 113, 24 }, { 207, 491, 161, 24 } },
    { "band 4 bypass", [] (Editor& e) -> juce::Component& { return e.bandBypassButtons[3]; }, { 847, 523, 58, 24 }, { 1132, 523, 58, 24 } },
    { "band 1 stereo type", [] (Editor& e) -> juce::Component& { return e.stereoTypeBoxes[0]; }, { 106, 523, 167, 24 }, { 106, 523, 262, 24 } },
};

// Macro knobs sit in a two-by-two grid: the second column starts at 46 plus the knob width, so 46
// + 234 = 280 at the minimum. Band columns step by the pitch: band 4's punch knob is at 32 + 3 ×
// 269 + 62 = 901, or 32 + 3 × 364 + 68 = 1210 at the maximum.
TEST (EditorLayout, BothViewsAreLaidOutAtBothExtremeSizes)
{
    TKLumarisAudioProcessor processor;
    Editor editor { processor };

    // Hidden controls are placed too, so the view in which we measure is irrelevant;
    // measure one size in each view to show it.
    for (const auto expertView : { false, true })
    {
        // Switched before resizing, so the layout for each size is computed with that view already
        // set.
        editor.setExpert (expertView);

        for (const auto maximum : { false, true })
        {
            // Both sizes are the limits themselves, so they are applied without clamping.
            editor.setSize (maximum ? 1500 : 1120, maximum ? 950 : 680);

            for (const auto& placement : placements)
            {
                SCOPED_TRACE (juce::String (placement.control) + (maximum ? " at maximum" : " at minimum")
                              + (expertView ? ", expert view" : ", basic view"));
                EXPECT_EQ (placement.find (editor).getBounds(), maximum ? placement.atMaximum : placement.atMinimum);
            }
        }
    }
}

TEST (EditorLayout, SwitchingViewsKeepsTheWindowSize)
{
    TKLumarisAudioProcessor processor;
    Editor editor { processor };
    // 1333 x 777 lies inside both limits, so it is applied exactly.
    editor.setSize (1333, 777);

    editor.setExpert (true);
    // A round trip through the expert view must not resize the window.
    editor.setExpert (false);

    EXPECT_EQ (editor.getWidth(), 1333);
    EXPECT_EQ (editor.getHeight(), 777);
    // Odd sizes: the half width rounds down and the grid follows.
    EXPECT_EQ (editor.macroSliders[1].getBounds(), juce::Rectangle<int> (46 + 287, 138 + 0, 287, 260));
}
} // namespace
