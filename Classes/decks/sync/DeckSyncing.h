#pragma once
#include "Platform/Foundation/WeakInterface.h"

class Turntable;

/// What a transition asks of the sync engine when it brings a deck in with auto-sync on.
/// Adopted by the sync controller, which installs itself and which a transition holds weakly.
/// Main thread.
class DeckSyncing {
public:
    virtual ~DeckSyncing() = default;

    /// Whether `deck` can be synced with its tempo kept between `minTempo` and `maxTempo`.
    virtual bool canSyncTurntable(Turntable& deck, float minTempo, float maxTempo) = 0;
    /// Syncs `deck` to the master.
    virtual void syncTurntable(Turntable& deck) = 0;

    /// The application's sync engine; held weakly.
    static platform::WeakInterface<DeckSyncing>& installed();
};
