#include "PluginProcessor.h"
#include "ParameterIds.h"
#include "ParameterWrite.h"
#include "PropagationGuard.h"
#include "ViewFlag.h"

#include <cmath>
#include <cstring>

namespace
{
using tklumaris::macroIds;
using tklumaris::numMacros;

using ParkingSlot = TKLumarisAudioProcessor::ParkingSlot;
static_assert (ParkingSlot::count <= 32, "each parking slot needs its own bit in the pending mask");

/** A flag that nobody waits on: the thread that wins derives the change, the
    others park theirs. */
class BusyFlag
{
public:
    explicit BusyFlag (std::atomic<bool>& f) noexcept : flag (f), owned (! f.exchange (true)) {}
    ~BusyFlag() noexcept
    {
        if (owned)
            flag.store (false);
    }
    BusyFlag (const BusyFlag&) = delete;
    BusyFlag& operator= (const BusyFlag&) = delete;

    bool isOwned() const noexcept { return owned; }

private:
    std::atomic<bool>& flag;
    const bool owned;
};

int parkingSlotFor (const juce::String& parameterID)
{
    for (size_t k = 0; k < numMacros; ++k)
        if (parameterID == macroIds[k])
            return (int) k;

    if (parameterID == "driveType")
        return ParkingSlot::driveType;
    if (parameterID == "stereoType")
        return ParkingSlot::stereoType;

    return ParkingSlot::bandChange;
}
} // namespace

void TKLumarisAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (loadingPreset.load())
        return;

    if (tklumaris::PropagationGuard::isPropagating (*this))
        return;

    if (tklumaris::applyViewFlag (*this, parameterID, newValue))
        return;

    BusyFlag busy (applyingChange);

    if (busy.isOwned())
    {
        applyParameterChange (parameterID, newValue);
        return;
    }

    // Another thread is deriving: park the change for the next drain.  The value
    // goes in before its bit so that a drain that sees the bit sees the value.
    const auto slot = parkingSlotFor (parameterID);
    pendingValues[(size_t) slot].store (newValue);
    pendingMask.fetch_or (1u << slot);
}

void TKLumarisAudioProcessor::applyParameterChange (const juce::String& parameterID, float newValue)
{
    const tklumaris::PropagationGuard guard (*this);

    for (size_t k = 0; k < numMacros; ++k)
    {
        const juce::StringRef macroId (macroIds[k]);

        if (parameterID == macroId)
        {
            // Every band moves by the same fraction of its way towards the bound
            // on the side of the move, so the bands keep their order and their
            // mean lands on the new macro value.
            const float old = lastMacroValues[k].load();
            const auto& range = macroParams[k]->getNormalisableRange();
            const float bound = newValue >= old ? range.end : range.start;
            const float t = std::abs (bound - old) > 1.0e-5f ? (newValue - old) / (bound - old) : 0.0f;

            for (auto& band : bandRefs)
            {
                const float current = band.rawValues[k]->load();
                tklumaris::clampAndWrite (band.params[k], (bound - current) * t + current);
                interleave (InterleavePoint::macroMoveBandWritten);
            }

            syncMacros();
            return;
        }

        if (parameterID.startsWith (macroId) && parameterID.length() == macroId.length() + 1)
        {
            syncMacros();
            return;
        }
    }

    if (parameterID == "driveType")
    {
        for (auto& band : bandRefs)
            tklumaris::clampAndWrite (band.driveTypeParam, newValue);
    }
    else if (parameterID == "stereoType")
    {
        for (auto& band : bandRefs)
            tklumaris::clampAndWrite (band.stereoTypeParam, newValue);
    }
}

void TKLumarisAudioProcessor::syncMacros()
{
    const tklumaris::PropagationGuard guard (*this);

    // Each band's share of a macro: the macro is the mean of its band values.
    constexpr float bandShare = 1.0f / (float) numBands;

    for (size_t k = 0; k < numMacros; ++k)
    {
        float mean = 0.0f;
        for (auto& band : bandRefs)
            mean = mean + bandShare * band.rawValues[k]->load();

        lastMacroValues[k].store (mean);
        tklumaris::clampAndWrite (macroParams[k], mean);
    }
}

void TKLumarisAudioProcessor::synchroniseControls()
{
    if (loadingPreset.load() || pendingMask.load() == 0)
        return;

    BusyFlag busy (applyingChange);

    if (! busy.isOwned())
        return;

    const auto bits = pendingMask.exchange (0);
    const auto isSet = [bits] (int slot) { return (bits & (1u << slot)) != 0; };

    if (isSet (ParkingSlot::bandChange))
        syncMacros();

    for (size_t k = 0; k < numMacros; ++k)
        if (isSet ((int) k))
            applyParameterChange (macroParams[k]->paramID, pendingValues[k].load());

    if (isSet (ParkingSlot::driveType))
        applyParameterChange (driveTypeChoice->paramID, pendingValues[ParkingSlot::driveType].load());

    if (isSet (ParkingSlot::stereoType))
        applyParameterChange (stereoTypeChoice->paramID, pendingValues[ParkingSlot::stereoType].load());
}
