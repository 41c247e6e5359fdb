/*
 * Steers slave decks onto the master's beats by giving them small, passing changes of speed.
 * Observers on the decks and the model lead to methods that join, pause, re-role or drop decks and
 * start or stop the timer to match. A timer fire re-estimates the beat interval from the grids,
 * moves the next fire to a master beat and lets adjustTemporarySpeedOfSlave correct the slaves
 * that are in temporary speed mode. The master is held weakly and the slaves strongly, so steps
 * that take a deck off the slave list hold their own reference until they finish.
 */
#include "Classes/decks/sync/QBBeatSynchronizer.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongBeatGrid.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableBeatNavigation.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using platform::Ref;
using Flag = QBSyncUtilities::Flag;

// Must stay in ascending order: setBeatIntervalToSync uses front() and back() as the limits, and
// its search settles a tie on the earlier, smaller entry.
constexpr std::array<float, 6> kIntervals{0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
constexpr float kDefaultInterval = 2.0f;
/// Fewer loop beats than this cannot be corrected: the deck is paused.
constexpr float kShortestCorrectableLoop = 0.5f;
/// A correction never asks more than this share of a slave's speed, and none below the dead zone.
constexpr double kLargestCorrection = 0.3;
// Relative to the slave's own speed: at speed 1.0 a wanted change of less than 0.001 counts as
// being in phase.
constexpr double kDeadZone = 0.001;
/// A target beat closer than this (seconds) is too close to steer to: the next one is taken.
constexpr double kShortestSteering = 0.1;

const platform::Key kSongManualBpm{"song.manualBpm"};
const platform::Key kSongManualFirstDownBeatIndex{"song.manualFirstDownBeatIndex"};
const platform::Key kSongLooping{"song.looping"};

// NaN, infinity, zero and negative values all fail, so a value that passes can serve as a divisor
// or as a timer delay.
bool positiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

// Callers test the seconds with positiveFinite first, because NaN or infinity has no meaningful
// tick count.
platform::Duration durationOf(double seconds)
{
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
}

double playingTime(Turntable& deck) { return deck.currentAudioTime(); }

/// `values` with the midpoint of every two neighbours between them.
std::vector<double> withMidpoints(const std::vector<double>& values)
{
    // Also protects the lines below: for an empty list, size() * 2 - 1 would wrap around and
    // back() would be undefined.
    if (values.size() < 2) return values;
    std::vector<double> result;
    result.reserve(values.size() * 2 - 1);
    // Stops one short of the end, as the last value has no right neighbour; {0, 1, 3} becomes {0,
    // 0.5, 1, 2, 3}.
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        result.push_back(values[i]);
        result.push_back((values[i] + values[i + 1]) / 2.0);
    }
    result.push_back(values.back());
    return result;
}

// Needs a count of at least 1. With 0 the upper bound would be -1, below the lower one, which
// std::clamp does not allow; adjustTemporarySpeedOfSlave returns on empty markers before it gets
// here.
std::size_t clampedIndex(std::int64_t index, std::size_t count)
{
    return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(count) - 1));
}

}  // namespace

const platform::ClassInfo& QBBeatSynchronizer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBBeatSynchronizer>("QBBeatSynchronizer", platform::Object::staticClassInfo());
    return info;
}

QBBeatSynchronizer::QBBeatSynchronizer(platform::WeakInterface<MixingModel> model) : m_model(model)
{
    QB_ASSERT_MAIN_THREAD();
    startObserving();
}

QBBeatSynchronizer::~QBBeatSynchronizer() { dropTimer(); }

platform::Ref<Turntable> QBBeatSynchronizer::masterTurntable() const { return m_masterTable.lock(); }

void QBBeatSynchronizer::setMasterTurntable(Turntable* deck) { m_masterTable = platform::Weak<Turntable>(deck); }

void QBBeatSynchronizer::startObserving()
{
    const auto model = m_model.lock();
    if (!model) return;
    static const std::vector<platform::Key> kDeckKeys{
        Turntable::kIsPlaying,        Turntable::kReverse,       Turntable::kScratchingMode,
        Turntable::kSlipMode,         Turntable::kIsHandOnTurntable, Turntable::kAboutToLoadNewSong,
        kSongManualBpm,               kSongManualFirstDownBeatIndex, kSongLooping,
        Turntable::kAutoLoopBeatInterval, Turntable::kStartPosition};
    for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) {
        for (const platform::Key& key : kDeckKeys) {
            // Old and new values are both requested because the reverse and playing keys end sync
            // only when the two differ. The deck is captured weakly, so its own observer does not
            // keep it alive.
            m_observations.push_back(deck->observe(
                platform::KeyPath(key.name()), platform::Observe::newValue | platform::Observe::oldValue,
                [this, weak = platform::Weak<Turntable>(deck.get()), key](const platform::Change& change) {
                    if (const Ref<Turntable> strong = weak.lock()) deckKeyChanged(*strong, key, change);
                }));
        }
    }
    for (const char* path : {"mixer.audibleVolume1", "mixer.audibleVolume2"})
        m_observations.push_back(
            model.object()->observe(path, platform::Observe::newValue,
                                    [this](const platform::Change&) { audibleVolumeChanged(); }));
    m_observations.push_back(model.object()->observe("masterSyncTurntable", platform::Observe::newValue,
                                            [this](const platform::Change&) { masterSyncTurntableChanged(); }));
}

// Observation ---------------------------------------------------------------------------------

void QBBeatSynchronizer::audibleVolumeChanged()
{
    const auto model = m_model.lock();
    const Ref<Turntable> master = masterTurntable();
    // A master the user chose stays master even when it falls silent, and without a running timer
    // there is nothing to hand over.
    if (!model || !isInSyncMode() || !isActive() || !master || isMasterSyncTurntableSet()) return;
    if (model->mixerValueForTurntable(master.get()) > 0.0f) return;
    // Passing nullptr excludes no deck, so the model is free to choose; if it names the present
    // master again, nothing changes.
    updateMasterAvoidingTurntable(nullptr);
}

void QBBeatSynchronizer::masterSyncTurntableChanged()
{
    const auto model = m_model.lock();
    if (!model || !isInSyncMode()) return;
    // Clearing the choice leaves the present master in place until something else replaces it.
    if (const Ref<Turntable> chosen = model->masterSyncTurntable()) updateMasterWithTurntable(*chosen);
}

void QBBeatSynchronizer::deckKeyChanged(Turntable& deck, const platform::Key& key, const platform::Change& change)
{
    // Decks outside sync are ignored altogether, so their loops and song changes do not touch the
    // shared interval.
    if (!isInSyncMode() || !deck.syncMode()) return;
    const Ref<Turntable> keep(&deck);   // ending sync may drop the last other reference
    if (key == Turntable::kSlipMode) {
        // Slip mode only pauses the deck: it keeps its sync flag, and the reverse, playing,
        // scratching and hand branches below let it be for as long as slip mode lasts.
        if (change.newValue.toBool()) pauseSynchronizingTable(deck);
        else resumeSynchronizingTable(deck);
    } else if (key == kSongLooping) {
        const bool looping = change.newValue.toBool();
        // The count changes before the call below, because changeSyncLengthWhenLoopingForTurntable
        // goes back to the default interval when it finds no deck looping. It is held at zero from
        // below, as a loop may end that was not counted.
        m_nrOfTablesLooping = std::max(0, m_nrOfTablesLooping + (looping ? 1 : -1));
        changeSyncLengthWhenLoopingForTurntable(deck, looping, deck.autoLoopBeatInterval());
    } else if (key == Turntable::kAutoLoopBeatInterval) {
        changeSyncLengthWhenLoopingForTurntable(deck, deck.song()->looping(), change.newValue.toFloat());
    } else if (key == Turntable::kStartPosition) {
        if (!anyTableLooping()) {
            // A new start position calls for a fresh start at two beats, and the lock keeps the
            // next two timer fires from replacing that with an estimate. A longer lock already
            // running is kept.
            resetIntervals();
            m_lockSyncLengthNrOfTimerCycles = std::max(m_lockSyncLengthNrOfTimerCycles, 2);
        }
    } else if (key == Turntable::kAboutToLoadNewSong || key == kSongManualFirstDownBeatIndex) {
        cancelSyncModeForTable(deck);
    } else if (key == Turntable::kReverse || key == Turntable::kIsPlaying) {
        // Notifications that repeat the old value are ignored; a real change of direction or of
        // playing ends sync unless slip mode covers it.
        if (change.newValue.toBool() != change.oldValue.toBool() && !deck.slipMode()) cancelSyncModeForTable(deck);
    } else if (key == kSongManualBpm) {
        // Setting the analysed tempo, its double or its half keeps the deck in sync.
        if (isBPMValueManuallyTapped(deck)) cancelSyncModeForTable(deck);
    } else if (key == Turntable::kScratchingMode || key == Turntable::kIsHandOnTurntable) {
        if (!deck.slipMode()) cancelSyncModeForTable(deck);
    }
}

// State ---------------------------------------------------------------------------------------

bool QBBeatSynchronizer::isInSyncMode() const
{
    const auto model = m_model.lock();
    return model && (model->turntable1()->syncMode() || model->turntable2()->syncMode());
}

bool QBBeatSynchronizer::isActive() const { return m_timer && m_timer->isValid(); }

bool QBBeatSynchronizer::isMasterSyncTurntableSet() const
{
    const auto model = m_model.lock();
    return model && model->masterSyncTurntable();
}

void QBBeatSynchronizer::setBeatIntervalToSync(float beats)
{
    // Tested first because NaN fails the comparisons below and would otherwise come out as half a
    // beat.
    if (std::isnan(beats)) {
        m_beatIntervalToSync = 1.0f;
    } else if (beats < 0.4f) {
        m_beatIntervalToSync = kIntervals.front();
    } else if (beats > 16.0f) {
        m_beatIntervalToSync = kIntervals.back();
    } else {
        // A candidate must be strictly closer to win, so 3 beats, equally far from 2 and 4, gives
        // 2, while 3.1 gives 4.
        float best = kIntervals.front();
        for (const float interval : kIntervals)
            if (std::abs(interval - beats) < std::abs(best - beats)) best = interval;
        m_beatIntervalToSync = best;
    }
}

void QBBeatSynchronizer::printState() const
{
    platform::log("*************");
    if (const Ref<Turntable> master = masterTurntable()) platform::log("Master: %i", master->turntableNumber());
    for (const Ref<Turntable>& slave : m_slaveTables) platform::log("Slave: %i", slave->turntableNumber());
    platform::log("*************");
}

bool QBBeatSynchronizer::isSlave(const Turntable& deck) const
{
    return std::any_of(m_slaveTables.begin(), m_slaveTables.end(), [&](const Ref<Turntable>& s) { return s.get() == &deck; });
}

void QBBeatSynchronizer::removeSlave(const Turntable& deck)
{
    // This may drop the last strong reference to the deck, so a caller that goes on using the deck
    // has to hold one itself.
    std::erase_if(m_slaveTables, [&](const Ref<Turntable>& slave) { return slave.get() == &deck; });
}

void QBBeatSynchronizer::releaseTable(Turntable& deck)
{
    // The temporary speed is also set back to the deck's own, so no leftover correction remains
    // stored after the deck leaves sync.
    deck.setTemporaryMasterSpeedMode(false);
    deck.setTemporaryMasterSpeed(deck.masterSpeed());
}

// Engaging a deck that is already in the mode leaves its current correction running.
void QBBeatSynchronizer::engage(Turntable& deck)
{
    // From the tempo it plays at, so that switching over never jumps to a stale speed.
    if (!deck.temporaryMasterSpeedMode()) deck.setTemporaryMasterSpeed(deck.masterSpeed());
    deck.setTemporaryMasterSpeedMode(true);
}

void QBBeatSynchronizer::resetIntervals()
{
    m_beatIntervalToSync = kDefaultInterval;
    m_syncLengthBeforeLooping = kDefaultInterval;
}

// Joining and leaving ----------------------------------------------------------------------

void QBBeatSynchronizer::startSynchronizingSlave(Turntable& slave, Turntable& master)
{
    // The `master` argument counts only when there is no master yet; otherwise the slave joins the
    // present one.
    if (!masterTurntable()) {
        setMasterTurntable(&master);
        master.setSyncMode(true);
    }
    if (&slave == masterTurntable().get()) return;
    // Joining twice must not list the deck twice, or it would be corrected twice at a fire.
    if (!isSlave(slave)) m_slaveTables.emplace_back(&slave);
    slave.setSyncMode(true);
    engage(slave);
    restartTimer();
    if (slave.song()->looping()) {
        changeSyncLengthWhenLoopingForTurntable(slave, true, slave.autoLoopBeatInterval());
        ++m_nrOfTablesLooping;
    }
    // Looked up again because restartTimer may have ended sync or changed the master when the old
    // one had no beat ahead.
    const Ref<Turntable> current = masterTurntable();
    // A zero entry means that this deck's loop has not been counted yet, so a looping master is
    // counted once, however many slaves join.
    if (current && current->song()->looping() && m_turntableLoopSyncLengths[current->turntableNumber()] == 0.0f) {
        changeSyncLengthWhenLoopingForTurntable(*current, true, current->autoLoopBeatInterval());
        ++m_nrOfTablesLooping;
    }
}

void QBBeatSynchronizer::pauseSynchronizingTable(Turntable& deck)
{
    // The handover comes first because it turns the old master into an engaged slave; switching
    // the mode off afterwards is what really pauses it.
    if (masterTurntable().get() == &deck) updateMasterAvoidingTurntable(&deck);
    // The deck stays on the slave list with its sync flag set. Timer fires pass over it until
    // resumeSynchronizingTable engages it again.
    deck.setTemporaryMasterSpeedMode(false);
}

void QBBeatSynchronizer::resumeSynchronizingTable(Turntable& deck)
{
    // Only a slave is nudged: a master in that mode would stop following its own tempo control.
    if (isSlave(deck)) engage(deck);
    if (masterTurntable() && !m_slaveTables.empty()) restartTimer();
}

void QBBeatSynchronizer::updateMasterWithTurntable(Turntable& deck)
{
    const Ref<Turntable> old = masterTurntable();
    if (old.get() == &deck) return;
    // The slave list may hold the only strong reference, and removeSlave below lets go of it.
    const Ref<Turntable> keep(&deck);
    if (isSlave(deck)) {
        removeSlave(deck);
        // The new master has to play at its own tempo, since the slaves are measured against its
        // masterSpeed().
        deck.setTemporaryMasterSpeedMode(false);
    }
    if (old) {
        // The old master was not on the slave list, so this adds no duplicate, and engage starts
        // it from the speed it is playing at.
        m_slaveTables.push_back(old);
        engage(*old);
    }
    setMasterTurntable(&deck);
    deck.setSyncMode(true);
    // The running timer was paced by the old master's beats, so it is replaced by one paced by the
    // new master's.
    restartTimer();
}

void QBBeatSynchronizer::updateMasterAvoidingTurntable(const Turntable* avoided)
{
    const auto model = m_model.lock();
    if (!model) return;
    // When the model offers no deck, the present master stays, even if it is the avoided one;
    // cancelSyncModeForTable checks for that.
    if (const Ref<Turntable> choice = model->masterTurntableExcluding(avoided)) updateMasterWithTurntable(*choice);
}

void QBBeatSynchronizer::cancelSyncMode()
{
    // The timer goes first, so no correction falls between the steps that take the decks apart.
    dropTimer();
    if (const auto model = m_model.lock()) {
        for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) {
            deck->setTemporaryMasterSpeedMode(false);
            deck->setSyncMode(false);
        }
    }
    setMasterTurntable(nullptr);
    m_slaveTables.clear();
}

void QBBeatSynchronizer::cancelSyncModeForTable(Turntable& deck)
{
    const Ref<Turntable> keep(&deck);
    if (masterTurntable().get() == &deck) {
        deck.setSyncMode(false);
        // With two or more slaves the others can go on without this deck under a new master; with
        // fewer, no pair would be left and sync ends for all.
        if (m_slaveTables.size() >= 2) {
            updateMasterAvoidingTurntable(&deck);
            // The model may have offered no other deck, so the first slave takes over and the
            // leaving deck does not remain master.
            if (masterTurntable().get() == &deck) updateMasterWithTurntable(*m_slaveTables.front());
            // The handover has just made the leaving deck an engaged slave, so it must be released
            // and taken off the list again.
            releaseTable(deck);
            removeSlave(deck);
            deck.setSyncMode(false);
        } else {
            // Walks a copy, so a change to m_slaveTables during these calls cannot invalidate the
            // loop.
            for (const Ref<Turntable>& slave : std::vector<Ref<Turntable>>(m_slaveTables)) {
                releaseTable(*slave);
                slave->setSyncMode(false);
            }
            m_slaveTables.clear();
            setMasterTurntable(nullptr);
        }
    } else if (isSlave(deck)) {
        releaseTable(deck);
        deck.setSyncMode(false);
        removeSlave(deck);
        // A master without slaves has nothing to lead, so it leaves sync together with its last
        // slave.
        if (m_slaveTables.empty()) {
            if (const Ref<Turntable> master = masterTurntable()) master->setSyncMode(false);
            setMasterTurntable(nullptr);
        }
    }
    // The deck number is used as an index and is checked against both ends of the array. A
    // non-zero entry stands for a loop that still counts, so the entry and the count are cleared
    // together.
    if (deck.turntableNumber() >= 0 && static_cast<std::size_t>(deck.turntableNumber()) < m_turntableLoopSyncLengths.size() &&
        m_turntableLoopSyncLengths[deck.turntableNumber()] != 0.0f) {
        m_turntableLoopSyncLengths[deck.turntableNumber()] = 0.0f;
        m_nrOfTablesLooping = std::max(0, m_nrOfTablesLooping - 1);
    }
    // Corrections need a master and at least one slave; the timer survives only if such a group
    // remains.
    if (!masterTurntable() || m_slaveTables.empty()) dropTimer();
    resetIntervals();
}

// Timer ---------------------------------------------------------------------------------------

void QBBeatSynchronizer::dropTimer()
{
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void QBBeatSynchronizer::restartTimer()
{
    dropTimer();
    const Ref<Turntable> master = masterTurntable();
    if (!master) return;
    const double seconds = timeUntilNextFireDate();
    if (!positiveFinite(seconds)) {
        // A master past its last beat or with a broken grid cannot pace corrections.
        cancelSyncModeForTable(*master);
        // Nothing is scheduled here: if other slaves were left, the cancellation has already
        // chosen a new master and started its timer.
        return;
    }
    // The period given here sets only the first fire, as onSyncBeatGridAfterDelay moves the date
    // each time it carries on.
    m_timer = platform::Timer::schedule(
        durationOf(seconds), platform::Repeats::yes,
        platform::Timer::targeted<QBBeatSynchronizer>(
            *this, [](QBBeatSynchronizer& synchronizer, platform::Timer&) { synchronizer.onSyncBeatGridAfterDelay(); }));
}

double QBBeatSynchronizer::timeUntilNextFireDate()
{
    const Ref<Turntable> master = masterTurntable();
    if (!master) return 0.0;
    // Without a next beat this is 0, which makes the result 0, fails positiveFinite in the callers
    // and ends sync for the master.
    const double beatLength = curBeatLengthInSecondsForTurntable(*master);
    double seconds = beatLength * m_beatIntervalToSync;
    // Half a beat ahead there need not be a beat to land on, so the plain length is used.
    if (m_beatIntervalToSync < 1.0f) return seconds;
    const double now = playingTime(*master);
    // Pulls the fire back onto a beat. With beats every 0.5 s, an interval of 2 and the master at
    // 10.2, the span of 1.0 reaches 11.2; the beat before that is 11.0, so the result is 0.8.
    const double beat = TurntableBeatNavigation::closestBeatForTime(*master, now + seconds, Flag::previousOrEqual);
    // A beat less than a quarter of a beat away would fire too soon. At 10.45 with an interval of
    // 1, the beat at 10.5 is only 0.05 away, so the full 0.5 is kept.
    if (beat > now && beat - now > beatLength / 4.0) seconds = beat - now;
    return seconds;
}

void QBBeatSynchronizer::onSyncBeatGridAfterDelay()
{
    const Ref<Turntable> master = masterTurntable();
    if (!master) {
        dropTimer();
        return;
    }
    // While locked, a fire uses up one cycle and keeps the interval as it is; corrections still go
    // on below.
    if (m_lockSyncLengthNrOfTimerCycles > 0) {
        --m_lockSyncLengthNrOfTimerCycles;
    } else {
        float estimate = 0.0f;
        const auto consider = [&](Turntable& deck) {
            const float interval = beatIntervalSyncForTurntable(deck, TurntableBeatNavigation::beatsArray(deck));
            // The largest estimate wins, so the least regular grid sets the pace for all decks.
            if (!std::isnan(interval)) estimate = std::max(estimate, interval);
        };
        consider(*master);
        // While a deck loops, the interval belongs to changeSyncLengthWhenLoopingForTurntable and
        // the estimate is left unused.
        if (!anyTableLooping()) {
            for (const Ref<Turntable>& slave : std::vector<Ref<Turntable>>(m_slaveTables))
                if (slave->temporaryMasterSpeedMode()) consider(*slave);
            if (estimate != m_beatIntervalToSync) {
                setBeatIntervalToSync(estimate);
                // Remembered so that a later loop shortens the interval from this value rather
                // than from one set by an earlier loop.
                m_syncLengthBeforeLooping = m_beatIntervalToSync;
            }
        }
    }
    // Computed after the estimate, because the delay depends on the interval just chosen.
    const double seconds = timeUntilNextFireDate();
    if (!positiveFinite(seconds)) {
        cancelSyncModeForTable(*master);
        return;
    }
    if (m_timer) m_timer->setFireDate(platform::RunLoop::current().now() + durationOf(seconds));
    // Paused slaves and a slave under the user's hand keep their speed for this fire.
    for (const Ref<Turntable>& slave : std::vector<Ref<Turntable>>(m_slaveTables))
        if (slave->temporaryMasterSpeedMode() && !slave->isHandOnTurntable()) adjustTemporarySpeedOfSlave(*slave, *master);
}

// Computations --------------------------------------------------------------------------------

QBBeatSynchronizer::BeatSyncMode QBBeatSynchronizer::beatSyncModeOfSlave(Turntable& slave) const
{
    const Ref<Turntable> master = masterTurntable();
    if (!master || m_slaveTables.empty()) return BeatSyncMode::equal;
    // Compares the tempi as played. A master at 174 and a slave at 87, both at speed 1, give 2.0
    // and masterTwiceAsFast; swapped, they give 0.5 and masterHalfAsFast. A tempo of 0 gives
    // infinity or NaN, which falls through to equal.
    const double ratio = (static_cast<double>(master->song()->bpm()) * master->masterSpeed()) /
                         (static_cast<double>(slave.song()->bpm()) * slave.masterSpeed());
    if (ratio >= 1.8 && ratio <= 2.2) return BeatSyncMode::masterTwiceAsFast;
    if (ratio >= 0.3 && ratio <= 0.7) return BeatSyncMode::masterHalfAsFast;
    return BeatSyncMode::equal;
}

std::vector<double> QBBeatSynchronizer::createSyncMarkerArrayForTable(const Turntable& deck, bool doubleBeats) const
{
    std::vector<double> markers = TurntableBeatNavigation::beatsArray(deck);
    // The exact comparison works because the interval only takes listed values. With both halvings
    // in force there are four markers to a beat.
    if (m_beatIntervalToSync == 0.5f) markers = withMidpoints(markers);
    if (doubleBeats) markers = withMidpoints(markers);
    return markers;
}

double QBBeatSynchronizer::curBeatLengthInSecondsForTurntable(Turntable& deck)
{
    const double now = playingTime(deck);
    const auto grid = deck.song()->beatGrid();
    const QBSyncUtilities::TimeList beats = TurntableBeatNavigation::beatsOfGrid(*grid);
    // Past the last beat there is no beat to measure: 0, which ends sync.
    if (QBSyncUtilities::indexOfNearestTimeInArray(beats, Flag::next, now) < 0) return 0.0;
    return QBSyncUtilities::nearestTimeInArray(beats, Flag::next, now) -
           QBSyncUtilities::nearestTimeInArray(beats, Flag::previousOrEqual, now);
}

float QBBeatSynchronizer::beatIntervalSyncForTurntable(Turntable& deck, const std::vector<double>& markers) const
{
    const std::int64_t found =
        QBSyncUtilities::indexOfNearestTimeInArray(QBSyncUtilities::TimeList(markers), Flag::previousOrEqual, playingTime(deck));
    // Before the first marker there is no gap to measure, so the interval stays.
    if (found < 0) return m_beatIntervalToSync;
    const auto b = static_cast<std::size_t>(found);
    double sum = 0.0;
    int terms = 0;
    // Looks at up to 31 pairs of neighbouring gaps from the playing position on; a pair takes
    // three markers, hence the + 2.
    for (std::size_t k = 0; k <= 30 && b + k + 2 < markers.size(); ++k) {
        const double gap = markers[b + k + 2] - markers[b + k + 1];
        // Two markers at the same time would divide by zero.
        if (gap == 0.0) continue;
        // The relative change from one gap to the next: 0.50 s followed by 0.52 s gives about
        // 0.038, squared about 0.0015. A mean of that size selects 4 beats, a steadier grid 2 and
        // a rougher one 8.
        const double deviation = (gap - (markers[b + k + 1] - markers[b + k])) / gap;
        sum += deviation * deviation;
        ++terms;
    }
    if (terms == 0 || anyTableLooping()) return m_beatIntervalToSync;
    const double mean = sum / terms;
    if (mean < 0.001) return 2.0f;
    if (mean < 0.002) return 4.0f;
    if (mean > 0.002) return 8.0f;
    return m_beatIntervalToSync;
}

void QBBeatSynchronizer::adjustTemporarySpeedOfSlave(Turntable& slave, Turntable& master)
{
    if (!slave.temporaryMasterSpeedMode()) return;
    const BeatSyncMode mode = beatSyncModeOfSlave(slave);
    // The slower deck gets midpoints so that its markers come as often as the other's beats; at 87
    // against 174, each half beat of the slow deck meets a beat of the fast one.
    const std::vector<double> slaveMarkers = createSyncMarkerArrayForTable(slave, mode == BeatSyncMode::masterTwiceAsFast);
    const bool masterDoubled = mode == BeatSyncMode::masterHalfAsFast;
    const std::vector<double> masterMarkers = createSyncMarkerArrayForTable(master, masterDoubled);
    if (slaveMarkers.empty() || masterMarkers.empty()) return;

    // Counts markers, not beats: at half a beat one step is already half a beat, and a doubled
    // master needs twice as many steps for the same stretch.
    std::int64_t steps = m_beatIntervalToSync > 1.0f ? std::lround(m_beatIntervalToSync) : 1;
    if (masterDoubled) steps *= 2;
    const double masterTime = playingTime(master);
    const double masterSpeed = master.masterSpeed();
    const double slaveSpeed = slave.masterSpeed();
    if (!positiveFinite(masterSpeed) || !positiveFinite(slaveSpeed)) return;
    const QBSyncUtilities::TimeList masterList(masterMarkers);
    // Before the first beat the index is -1, and adding at least one step makes it valid; near the
    // end it stops at the last marker.
    std::size_t target = clampedIndex(
        QBSyncUtilities::indexOfNearestTimeInArray(masterList, Flag::previousOrEqual, masterTime) + steps, masterMarkers.size());
    if ((masterMarkers[target] - masterTime) / masterSpeed < kShortestSteering) {
        target = std::min(target + 1, masterMarkers.size() - 1);
        // The slave's starting index below uses the same step count, so it moves along with the
        // target.
        ++steps;
    }
    const double targetTime = masterMarkers[target];
    const double secondsToTarget = (targetTime - masterTime) / masterSpeed;
    if (!positiveFinite(secondsToTarget)) return;   // no beat ahead to steer to

    const double slaveTime = playingTime(slave);
    // Where the slave would be, at its own tempo, when the master reaches the target. At equal
    // speeds, with the master at 10.0, the target at 11.0 and the slave at 20.05, this is 21.05.
    const double there = slaveTime + (targetTime - masterTime) * slaveSpeed / masterSpeed;
    const QBSyncUtilities::TimeList slaveList(slaveMarkers);
    // Only a starting guess; the two loops then walk to the marker nearest to `there`, which
    // settles which slave beat is matched.
    std::size_t j = clampedIndex(QBSyncUtilities::indexOfNearestTimeInArray(slaveList, Flag::previousOrEqual, slaveTime) + steps,
                                 slaveMarkers.size());
    while (j + 1 < slaveMarkers.size() && std::abs(slaveMarkers[j + 1] - there) < std::abs(slaveMarkers[j] - there)) ++j;
    while (j > 0 && std::abs(slaveMarkers[j - 1] - there) < std::abs(slaveMarkers[j] - there)) --j;
    const double phaseError = there - slaveMarkers[j];

    // A slave that would arrive late in its song is slowed and one that would fall short is sped
    // up. An error of 0.05 with 1.0 s to go turns speed 1.0 into 0.95, which brings the slave from
    // 20.05 to 21.0 in that second.
    double speed = slaveSpeed - phaseError / secondsToTarget;
    const double relative = std::abs(speed - slaveSpeed) / slaveSpeed;
    // In the dead zone the deck's own speed is still written, which ends the previous correction.
    // Beyond the limit the change is cut but keeps its sign: from 1.0, a wanted 0.5 becomes 0.7.
    if (relative < kDeadZone) speed = slaveSpeed;
    else if (relative > kLargestCorrection) speed = slaveSpeed * (1.0 + std::copysign(kLargestCorrection, speed - slaveSpeed));
    slave.setTemporaryMasterSpeed(static_cast<float>(speed));
}

void QBBeatSynchronizer::changeSyncLengthWhenLoopingForTurntable(Turntable& deck, bool enabled, float loopBeatLength)
{
    const std::int32_t number = deck.turntableNumber();
    if (number >= 0 && static_cast<std::size_t>(number) < m_turntableLoopSyncLengths.size())
        m_turntableLoopSyncLengths[static_cast<std::size_t>(number)] = enabled ? loopBeatLength : 0.0f;
    // Stands for no loop at all; the first non-zero length replaces it.
    float shortest = 32.0f;
    bool any = false;
    for (const float length : m_turntableLoopSyncLengths) {
        if (length == 0.0f) continue;
        shortest = any ? std::min(shortest, length) : length;
        any = true;
    }
    // The length stays recorded for a loop too short to correct, so the deck still counts as
    // looping while it is paused.
    if (enabled && loopBeatLength < kShortestCorrectableLoop) {
        pauseSynchronizingTable(deck);
    } else if (enabled) {
        resumeSynchronizingTable(deck);
        // A loop can shorten the interval but not lengthen it: with 4 beats before, a loop of 1
        // gives 1 and a loop of 8 leaves 4.
        setBeatIntervalToSync(std::min(m_syncLengthBeforeLooping, shortest));
    } else {
        resumeSynchronizingTable(deck);
        if (shortest > 0.0f) setBeatIntervalToSync(shortest);
    }
    if (!anyTableLooping()) {
        resetIntervals();
        m_lockSyncLengthNrOfTimerCycles = std::max(m_lockSyncLengthNrOfTimerCycles, 2);
    }
}

bool QBBeatSynchronizer::isBPMValueManuallyTapped(const Turntable& deck)
{
    const Ref<Song> song = deck.song();
    const float bpm = song->bpm();
    const float analysed = song->autoBPMValue();
    // With an analysed tempo of 87, the values 174 and 43.5 do not count as tapped, but 88 does.
    // The exact comparison holds because doubling and halving a float only changes its exponent.
    return bpm != analysed && bpm != analysed * 2.0f && bpm != analysed / 2.0f;
}
