#pragma once

#include "../core/PluginProcessor.h"

namespace tklumaris::engine
{
/** Brings the engine back from non-finite values, once per chunk.

    A NaN or infinity that gets into a recursive state (a crossover stage, an
    envelope, a filter, an auto-gain detector) would stay there for good, and
    the output sanitiser would then turn every later sample into silence, even
    under bypass.  While all is well this costs one sum over those states and
    one branch.  When something is not finite, each broken state value starts
    again from 0, and every ramp that went non-finite jumps to its target, or
    to where its parameter's default puts it; a broken state also clears
    every line that could carry bad samples back into it (filter, delay and
    history lines, and the control layouts derived from the ramps).  Nothing
    is allocated.  The plug-in's own dry line only ever holds sanitised input,
    so it is kept, and bypass stays seamless. */
void recoverFromNonFiniteState (TKLumarisAudioProcessor&) noexcept;
} // namespace tklumaris::engine
