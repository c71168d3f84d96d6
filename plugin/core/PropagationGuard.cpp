/*
 * Keeps a per-thread marker: each guard saves the thread's current marker and points it at its
 * processor, and destruction restores the saved one, so nested guards unwind in order.
 */
#include "PropagationGuard.h"

namespace
{
thread_local const TKLumarisAudioProcessor* propagating = nullptr;
}

namespace tklumaris
{
PropagationGuard::PropagationGuard (const TKLumarisAudioProcessor& processor) noexcept
    : previous (propagating)
{
    propagating = &processor;
}

PropagationGuard::~PropagationGuard() noexcept
{
    propagating = previous;
}

bool PropagationGuard::isPropagating (const TKLumarisAudioProcessor& processor) noexcept
{
    return propagating == &processor;
}
} // namespace tklumaris
