#pragma once

#include "StateProbe.h"

namespace lumaris::host
{
/** A damaged or crafted component stream, built from the probe's two states
    by a seeded mix of what damage and crafting do to a saved state: flipped
    bits, a cut, wrong length fields (the plug-in block's and the trailer's),
    crafted private trees (huge counts, deep nesting, many distinct names), deep
    nesting in the document, DTDs and processing instructions, huge
    attributes, odd values and random blobs. */
juce::MemoryBlock mutatedStream (const StateProbe& probe, juce::Random& random);
} // namespace lumaris::host
