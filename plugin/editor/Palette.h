#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The editor's fixed colours.  Where a translucent shade is needed, the alpha
    byte is replaced with withAlpha (juce::uint8), never multiplied, so every
    shade is an exact ARGB value. */
namespace Palette
{
inline const juce::Colour voidBlack { 0xFF0A080E };
inline const juce::Colour carbon { 0xFF14111B };
inline const juce::Colour raised { 0xFF221D2A };
inline const juce::Colour pearl { 0xFFEDE7DA };
inline const juce::Colour slate { 0xFF847C8E };
inline const juce::Colour ultraviolet { 0xFFC8973E };
inline const juce::Colour ion { 0xFF709F99 };
inline const juce::Colour solar { 0xFFDBB15B };

/** One colour per band: SUB, BODY, PRESENCE, AIR. */
inline const std::array<juce::Colour, 4> bands { juce::Colour (0xFF977069),
                                                 juce::Colour (0xFF917CA3),
                                                 juce::Colour (0xFF709F99),
                                                 juce::Colour (0xFFDBB15B) };
} // namespace Palette
