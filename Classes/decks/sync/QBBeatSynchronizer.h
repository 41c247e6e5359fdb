#pragma once
#include "Classes/decks/MixingModel.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Weak.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Turntable;
namespace platform {
class Timer;
}

/// Keeps the beats of the slave decks in phase with the master deck once their tempi match:
/// on a timer that fires on the master's beats it gives every slave a temporary speed that
/// closes its phase error by a target beat a few beats ahead, never touching a tempo control.
/// Owns the decks' sync-mode flags, picks a new master when the master falls silent, adapts
/// its correction interval to the grids' regularity and to loops, and ends sync for a deck
/// the user takes over. Owned by the sync controller for the life of the process. Main thread.
class QBBeatSynchronizer : public platform::Object {
    QB_OBJECT(QBBeatSynchronizer)
public:
    /// How the master's beat rate relates to a slave's.
    enum class BeatSyncMode : std::int32_t { equal = 0, masterHalfAsFast = 1, masterTwiceAsFast = 2 };

    /// Over `model` (which outlives it); observes decks 1 and 2 and the model.
    explicit QBBeatSynchronizer(platform::WeakInterface<MixingModel> model);
    ~QBBeatSynchronizer() override;

    /// Joins `slave` (and `master`, when there is no master yet) and restarts the timer.
    void startSynchronizingSlave(Turntable& slave, Turntable& master);
    /// Ends sync for `deck`.
    void stopSynchronizingTable(Turntable& deck) { cancelSyncModeForTable(deck); }
    /// Stops nudging `deck`; a paused master is replaced.
    void pauseSynchronizingTable(Turntable& deck);
    /// Nudges a slave again and restarts the timer.
    void resumeSynchronizingTable(Turntable& deck);
    /// Makes `deck` the master; the old master becomes a slave.
    void updateMasterWithTurntable(Turntable& deck);
    /// Makes the model's automatic master choice without `avoided` the master.
    void updateMasterAvoidingTurntable(const Turntable* avoided);
    /// Ends sync on every deck.
    void cancelSyncMode();
    /// Ends sync for one deck, as the rules for a master and a slave say.
    void cancelSyncModeForTable(Turntable& deck);

    /// Deck 1 or deck 2 is in sync mode.
    bool isInSyncMode() const;
    /// The correction timer runs.
    bool isActive() const;
    /// The user chose a sync master.
    bool isMasterSyncTurntableSet() const;
    /// Beats between corrections: 0.5, 1, 2, 4, 8 or 16.
    float beatIntervalToSync() const noexcept { return m_beatIntervalToSync; }
    /// Snaps `beats` to the nearest allowed interval (the smaller on a tie); not a number gives 1.
    void setBeatIntervalToSync(float beats);
    platform::Ref<Turntable> masterTurntable() const;
    void setMasterTurntable(Turntable* deck);
    const std::vector<platform::Ref<Turntable>>& slaveTurntables() const noexcept { return m_slaveTables; }
    /// Logs the master and the slaves.
    void printState() const;

    // The steps of a correction, for the controller and the tests.
    BeatSyncMode beatSyncModeOfSlave(Turntable& slave) const;
    /// The deck's beats, with midpoints at an interval of half a beat and again when doubled.
    std::vector<double> createSyncMarkerArrayForTable(const Turntable& deck, bool doubleBeats) const;
    /// The deck's next beat minus its beat at or before the playing position, seconds.
    static double curBeatLengthInSecondsForTurntable(Turntable& deck);
    /// Seconds until the next correction, from the master's beats; 0 without a master.
    double timeUntilNextFireDate();
    /// The interval the regularity of `markers` around the deck's position calls for.
    float beatIntervalSyncForTurntable(Turntable& deck, const std::vector<double>& markers) const;
    /// Gives `slave` the temporary speed that closes its phase error to `master`.
    void adjustTemporarySpeedOfSlave(Turntable& slave, Turntable& master);
    /// One timer fire: re-estimate the interval, move the next fire, correct the slaves.
    void onSyncBeatGridAfterDelay();
    /// Loops change how often a deck can be corrected: a short loop pauses it.
    void changeSyncLengthWhenLoopingForTurntable(Turntable& deck, bool enabled, float loopBeatLength);
    /// Whether the deck's tempo was tapped in by hand (not the analysed one, its double or half).
    static bool isBPMValueManuallyTapped(const Turntable& deck);

    std::int32_t nrOfTablesLooping() const noexcept { return m_nrOfTablesLooping; }
    std::int32_t lockSyncLengthNrOfTimerCycles() const noexcept { return m_lockSyncLengthNrOfTimerCycles; }

private:
    void startObserving();
    void deckKeyChanged(Turntable& deck, const platform::Key& key, const platform::Change& change);
    void audibleVolumeChanged();
    void masterSyncTurntableChanged();
    bool isSlave(const Turntable& deck) const;
    void removeSlave(const Turntable& deck);
    void releaseTable(Turntable& deck);
    void engage(Turntable& deck);
    void restartTimer();
    void dropTimer();
    void resetIntervals();
    bool anyTableLooping() const noexcept { return m_nrOfTablesLooping > 0; }

    platform::WeakInterface<MixingModel> m_model;
    std::shared_ptr<platform::Timer> m_timer;
    platform::Weak<Turntable> m_masterTable;
    std::vector<platform::Ref<Turntable>> m_slaveTables;
    float m_beatIntervalToSync = 2.0f;
    float m_syncLengthBeforeLooping = 2.0f;
    std::int32_t m_nrOfTablesLooping = 0;
    std::array<float, 5> m_turntableLoopSyncLengths{};
    std::int32_t m_lockSyncLengthNrOfTimerCycles = 0;
    std::vector<platform::Observation> m_observations;
};
