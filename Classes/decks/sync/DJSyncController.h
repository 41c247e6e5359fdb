#pragma once
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/sync/DeckSyncing.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <memory>
#include <vector>

class QBBeatSynchronizer;
class Turntable;
namespace platform {
class Timer;
}

/// Locks a slave deck to a master: matches the slave's tempo (folded by octaves), 0.1 s later
/// jumps it to the master's place relative to the nearest downbeat, then hands the pair to the
/// beat-phase synchronizer. Keeps the `canSync` flags of decks 1 and 2 current. Made by the
/// object factory; the newest one is the shared one. Main thread.
class DJSyncController : public platform::Object, public DeckSyncing {
    QB_OBJECT(DJSyncController)
public:
    /// A sync request: the deck to lock, the deck it follows, and whether to start the slave.
    struct SyncRequest {
        platform::Ref<Turntable> slaveTurntable;
        platform::Ref<Turntable> masterTurntable;
        bool alwaysStartPlaying = false;
    };

    /// The tempo range a sync may widen a deck's tempo control to.
    static constexpr float kSyncMinValue = 0.25f;
    static constexpr float kSyncMaxValue = 1.75f;
    /// Seconds between the tempo match and the beat-grid alignment.
    static constexpr double kBeatGridDelay = 0.1;
    /// Seconds between the requests of a sync of several decks.
    static constexpr double kSyncAllStagger = 0.2;

    /// The newest controller, or null before the factory made one.
    static platform::Ref<DJSyncController> sharedSyncController();

    /// Over the shared model.
    DJSyncController();
    /// Over `model`, which outlives the controller.
    explicit DJSyncController(platform::WeakInterface<MixingModel> model);
    ~DJSyncController() override;

    platform::Ref<Turntable> masterTurntableForSlaveTurntable(const Turntable* slave);
    bool canSyncSlave(Turntable& slave, Turntable* master, float minValue = kSyncMinValue,
                      float maxValue = kSyncMaxValue) const;
    /// The test against the master chosen for `slave`.
    bool canSyncSlaveToItsMaster(Turntable& slave, float minValue, float maxValue);
    void sync(Turntable& slave);
    void syncSlaveToMaster(const SyncRequest& request);
    void syncToggle(Turntable& deck);
    void syncToggleAll();
    void cancelSync(Turntable& deck);
    void syncTempoOfSlavesToMasterTurntable(Turntable& master);
    void syncTempoOfTable(Turntable& slave, Turntable& master);
    void syncBeatGridOfTable(Turntable& slave, Turntable& master);
    bool isInSyncMode() const;
    /// The beat-phase synchronizer, made on first request.
    QBBeatSynchronizer& beatSynchronizer();
    /// A beat-grid step waits.
    bool hasPendingBeatGridStep() const;

    // DeckSyncing, for the transitions' auto-sync.
    bool canSyncTurntable(Turntable& deck, float minTempo, float maxTempo) override;
    void syncTurntable(Turntable& deck) override { sync(deck); }

private:
    void onSyncBeatGridAfterDelay(const SyncRequest& request);
    bool canSyncBeatsOfTurntable(Turntable& deck) const;
    void startSynchronizingSlaveTable(Turntable& slave, Turntable& master);
    void dropTimer();
    void updateCanSync();
    /// Sends `requests` now (one) or staggered on the main loop (several).
    void sendStaggered(std::vector<SyncRequest> requests);
    static bool isSongLoadedOnSlaveTableEqualToMaster(const Turntable& slave, const Turntable& master);

    platform::WeakInterface<MixingModel> m_model;
    std::shared_ptr<platform::Timer> m_timer;
    platform::Ref<QBBeatSynchronizer> m_beatSynchronizer;
    std::vector<platform::Observation> m_observations;
};
