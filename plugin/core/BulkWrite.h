#pragma once

#include "PropagationGuard.h"

class TKLumarisAudioProcessor;

namespace tklumaris
{
/** Held by every operation that writes many parameters at once: a program
    load, a compare switch, a state restore.  While it lives the listener
    neither derives nor parks changes, and this thread's own writes are not
    taken for changes.

    A macro move that another thread began before the load still has band
    values to write, and would write them over the loaded ones.  So the bulk
    write also takes the busy flag, waiting for such a move to finish first.
    The wait is short and always ends: a move never waits on anything, and
    bulk writes run only on the message thread, never on the audio thread.  A
    bulk write begun inside this thread's own derivation (or another bulk
    write) already owns the flag and does not wait.

    Whatever was parked before or during the bulk write belongs to the sound it
    replaces and is dropped. */
class BulkWrite
{
public:
    explicit BulkWrite (TKLumarisAudioProcessor&);
    ~BulkWrite();

    BulkWrite (const BulkWrite&) = delete;
    BulkWrite& operator= (const BulkWrite&) = delete;

private:
    TKLumarisAudioProcessor& processor;
    const bool nested;
    const PropagationGuard propagation;
    const bool wasLoading;
    bool ownsBusyFlag = false;
};
} // namespace tklumaris
