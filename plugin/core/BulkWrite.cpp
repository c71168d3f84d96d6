#include "BulkWrite.h"
#include "PluginProcessor.h"

#include <thread>

namespace tklumaris
{
BulkWrite::BulkWrite (TKLumarisAudioProcessor& p)
    : processor (p),
      nested (PropagationGuard::isPropagating (p)),
      propagation (p),
      wasLoading (p.loadingPreset.exchange (true))
{
    if (! nested)
    {
        // Set after loadingPreset, so no new derivation can start: this waits
        // only for one already under way.
        while (processor.applyingChange.exchange (true))
        {
            processor.interleave (TKLumarisAudioProcessor::InterleavePoint::bulkWriteWaiting);
            std::this_thread::yield();
        }

        ownsBusyFlag = true;
    }

    processor.pendingMask.store (0);
}

BulkWrite::~BulkWrite()
{
    // A change that met the held flag during the bulk write was parked; it
    // arrived while the new sound was being written and is dropped with it.
    processor.pendingMask.store (0);

    if (ownsBusyFlag)
        processor.applyingChange.store (false);

    processor.loadingPreset.store (wasLoading);
}
} // namespace tklumaris
