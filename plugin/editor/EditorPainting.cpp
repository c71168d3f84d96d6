/*
 * Paints the editor: always the header, then either the expert view or the basic view, as chosen
 * by the editor's expert flag. The header gets the compare slot and the smoothed meter levels. The
 * basic view gets the macro sliders' current bounds, and the expert view gets the spectrum and the
 * crossover parameter values.
 */
#include "PluginEditor.h"

#include "ViewPainters.h"

void TKLumarisAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    tklumaris::painting::paintHeader (g, width, height, { processorRef.usingB.load(), smoothedInput, smoothedOutput });

    if (expert)
    {
        paintExpert (g);
        return;
    }

    std::array<juce::Rectangle<int>, 4> macroKnobs;

    for (size_t k = 0; k < macroKnobs.size(); ++k)
        macroKnobs[k] = macroSliders[k].getBounds();

    tklumaris::painting::paintBasicView (g, width, height, macroKnobs, smoothedOutput, lensPhase);
}

void TKLumarisAudioProcessorEditor::paintExpert (juce::Graphics& g)
{
    // The markers show the crossovers as set, not as the engine spaces them.
    std::array<float, 3> crossovers {};
    const char* const crossoverIds[] { "xover1", "xover2", "xover3" };

    // A crossover whose parameter is not found keeps the zero from the array's initialiser.
    for (size_t n = 0; n < crossovers.size(); ++n)
        if (const auto* value = processorRef.parameters.getRawParameterValue (crossoverIds[n]))
            crossovers[n] = value->load();

    tklumaris::painting::paintExpertView (g, getWidth(), getHeight(), spectrum.data(), crossovers);
}
