/*
 * Provides the painters' shared font and panel helpers; the panel is filled and outlined on the
 * same float rectangle with a 12-pixel corner radius, and the outline is one pixel wide.
 */
#include "Palette.h"
#include "ViewPainters.h"

namespace tklumaris::painting
{
juce::Font labelFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

void paintPanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr float corner = 12.0f;
    const auto bounds = area.toFloat();

    g.setColour (Palette::carbon);
    g.fillRoundedRectangle (bounds, corner);
    g.setColour (Palette::ultraviolet.withAlpha ((juce::uint8) 0x2E));
    g.drawRoundedRectangle (bounds, corner, 1.0f);
}
} // namespace tklumaris::painting
