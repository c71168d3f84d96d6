#pragma once

class TKLumarisAudioProcessor;

namespace tklumaris
{
/** Marks, for the current thread only, the processor whose own derived
    parameter writes are in flight, so that its listener ignores their echoes.
    Restores the previous marker on destruction (nesting and exceptions
    included); other threads are held off by the busy flag instead. */
class PropagationGuard
{
public:
    explicit PropagationGuard (const TKLumarisAudioProcessor& processor) noexcept;
    ~PropagationGuard() noexcept;

    PropagationGuard (const PropagationGuard&) = delete;
    PropagationGuard& operator= (const PropagationGuard&) = delete;

    static bool isPropagating (const TKLumarisAudioProcessor& processor) noexcept;

private:
    const TKLumarisAudioProcessor* previous;
};
} // namespace tklumaris
