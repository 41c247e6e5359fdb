/*
 * Runs a sync in two steps: the tempo is matched at once, and the beat grid is aligned from a
 * one-shot timer, after which QBBeatSynchronizer may take over the pair. Requests end up in
 * syncSlaveToMaster, which uses a single timer, so a newer request replaces a waiting one and
 * requests for several decks must be spaced out. Separately, observers on both decks refresh their
 * canSync flags with the same test that admits a request.
 */
#include "Classes/decks/sync/DJSyncController.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableBeatNavigation.h"
#include "Classes/decks/sync/QBBeatSynchronizer.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <chrono>
#include <cmath>

namespace {

using platform::Ref;
using Flag = QBSyncUtilities::Flag;

// Returns the slot by reference so that the constructor and destructor can assign it. The pointer
// does not own the controller, so the destructor has to clear it.
DJSyncController*& sharedInstance()
{
    static DJSyncController* shared = nullptr;
    return shared;
}

platform::Duration durationOf(double seconds)
{
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
}

bool inRange(double value, float minValue, float maxValue) { return value >= minValue && value <= maxValue; }

/// Master BPM × master speed ÷ slave BPM.
double tempoRatio(Turntable& slave, Turntable& master)
{
    return static_cast<double>(master.song()->bpm()) * master.masterSpeed() / slave.song()->bpm();
}

}  // namespace

const platform::ClassInfo& DJSyncController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJSyncController>("DJSyncController", platform::Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJSyncController);

Ref<DJSyncController> DJSyncController::sharedSyncController() { return Ref<DJSyncController>(sharedInstance()); }

DJSyncController::DJSyncController() : DJSyncController(MixingModel::shared()) {}

DJSyncController::DJSyncController(platform::WeakInterface<MixingModel> model) : m_model(model)
{
    QB_ASSERT_MAIN_THREAD();
    sharedInstance() = this;
    DeckSyncing::installed() = this;
    // When the model is already gone the controller is still the shared one, but it observes no
    // deck.
    const auto root = m_model.lock();
    if (!root) return;
    // These values feed canSyncSlave. A change on one deck can alter the answer for the other, so
    // each callback refreshes both.
    for (const Ref<Turntable>& deck : {root->turntable1(), root->turntable2()}) {
        for (const char* path : {"song.loadingSuccess", "song.bpm", "effects.tempo.currentValue"})
            m_observations.push_back(
                deck->observe(path, platform::Observe::newValue, [this](const platform::Change&) { updateCanSync(); }));
    }
}

DJSyncController::~DJSyncController()
{
    dropTimer();
    // A newer controller may have taken the slot; destroying the older one must then leave both
    // registrations alone.
    if (sharedInstance() == this) {
        sharedInstance() = nullptr;
        DeckSyncing::installed() = nullptr;
    }
}

// Choosing a master can also create the synchronizer. isInSyncMode() tests the pointer instead, so
// that merely asking creates nothing.
QBBeatSynchronizer& DJSyncController::beatSynchronizer()
{
    if (!m_beatSynchronizer) {
        QB_ASSERT(!m_model.expired());
        m_beatSynchronizer = platform::make<QBBeatSynchronizer>(m_model);
    }
    return *m_beatSynchronizer;
}

bool DJSyncController::isInSyncMode() const { return m_beatSynchronizer && m_beatSynchronizer->isInSyncMode(); }

bool DJSyncController::hasPendingBeatGridStep() const { return m_timer && m_timer->isValid(); }

void DJSyncController::dropTimer()
{
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

// Choosing and testing ---------------------------------------------------------------------

Ref<Turntable> DJSyncController::masterTurntableForSlaveTurntable(const Turntable* slave)
{
    // The order matters: the model's chosen sync master wins, then the master of the running
    // synchronization unless that is the slave itself, and only then the model's pick among the
    // other decks. The result is null without a model.
    const auto model = m_model.lock();
    if (!model) return nullptr;
    if (Ref<Turntable> chosen = model->masterSyncTurntable()) return chosen;
    if (Ref<Turntable> current = beatSynchronizer().masterTurntable(); current && current.get() != slave) return current;
    return model->masterTurntableExcluding(slave);
}

bool DJSyncController::isSongLoadedOnSlaveTableEqualToMaster(const Turntable& slave, const Turntable& master)
{
    const Ref<QBTrack> slaveTrack = slave.song()->track();
    const Ref<QBTrack> masterTrack = master.song()->track();
    // Two decks without a track do not count as holding the same song.
    return slaveTrack && masterTrack && slaveTrack->isEqual(*masterTrack);
}

// Two decks with the same track pass without any BPM, since copying the speed is enough. Otherwise
// both BPMs must be positive, and the ratio, its double or its half must fit the range. A 174 BPM
// slave under an 87 BPM master at speed 1 gives 0.5, which fails limits of 0.9 to 1.1, but its
// double, 1.0, passes.
bool DJSyncController::canSyncSlave(Turntable& slave, Turntable* master, float minValue, float maxValue) const
{
    if (!master || !slave.song()->loadingSuccess() || !master->song()->loadingSuccess()) return false;
    if (isSongLoadedOnSlaveTableEqualToMaster(slave, *master)) return true;
    if (!(slave.song()->bpm() > 0.0f) || !(master->song()->bpm() > 0.0f)) return false;
    const double ratio = tempoRatio(slave, *master);
    return inRange(ratio, minValue, maxValue) || inRange(2.0 * ratio, minValue, maxValue) ||
           inRange(ratio / 2.0, minValue, maxValue);
}

bool DJSyncController::canSyncSlaveToItsMaster(Turntable& slave, float minValue, float maxValue)
{
    const Ref<Turntable> master = masterTurntableForSlaveTurntable(&slave);
    return canSyncSlave(slave, master.get(), minValue, maxValue);
}

bool DJSyncController::canSyncTurntable(Turntable& deck, float minTempo, float maxTempo)
{
    return canSyncSlaveToItsMaster(deck, minTempo, maxTempo);
}

void DJSyncController::updateCanSync()
{
    const auto model = m_model.lock();
    if (!model) return;
    for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) {
        const bool can = canSyncSlaveToItsMaster(*deck, kSyncMinValue, kSyncMaxValue);
        if (can != deck->canSync()) deck->setCanSync(can);
    }
}

bool DJSyncController::canSyncBeatsOfTurntable(Turntable& deck) const
{
    return !deck.song()->beatGrid()->beats().empty() && deck.isPlaying() && !deck.isHandOnTurntable() &&
           !deck.scratchingMode() && !QBBeatSynchronizer::isBPMValueManuallyTapped(deck);
}

// Requests ------------------------------------------------------------------------------------

void DJSyncController::sync(Turntable& slave)
{
    syncSlaveToMaster({Ref<Turntable>(&slave), masterTurntableForSlaveTurntable(&slave), false});
}

void DJSyncController::syncSlaveToMaster(const SyncRequest& request)
{
    // Dropped before the test, so even a request that is then refused cancels the waiting
    // beat-grid step of an earlier one.
    dropTimer();
    Turntable* const slave = request.slaveTurntable.get();
    Turntable* const master = request.masterTurntable.get();
    if (!slave || !canSyncSlave(*slave, master)) return;
    const float speedBefore = slave->masterSpeed();
    syncTempoOfTable(*slave, *master);
    // Without alwaysStartPlaying, a stopped slave starts only if the tempo match left its speed as
    // it was. A slave moved from 1.0 to 1.05 therefore stays stopped, and a repeated sync that
    // finds it already at 1.05 starts it.
    if ((request.alwaysStartPlaying || slave->masterSpeed() == speedBefore) && master->isPlaying() && !slave->isPlaying())
        slave->setIsPlaying(true);
    // The closure copies the request, so both decks stay alive until the step runs, and the test
    // above has ruled out null for both.
    m_timer = platform::Timer::schedule(
        durationOf(kBeatGridDelay), platform::Repeats::no,
        platform::Timer::targeted<DJSyncController>(
            *this, [request](DJSyncController& controller, platform::Timer&) { controller.onSyncBeatGridAfterDelay(request); }));
}

void DJSyncController::onSyncBeatGridAfterDelay(const SyncRequest& request)
{
    Turntable& slave = *request.slaveTurntable;
    Turntable& master = *request.masterTurntable;
    // Tested now and not at the request, because a deck may have been stopped, scratched or
    // touched during the delay. Decks with the same track are aligned even when this fails, but
    // continuous synchronization needs it.
    const bool beatsOK = canSyncBeatsOfTurntable(slave) && canSyncBeatsOfTurntable(master);
    if (isSongLoadedOnSlaveTableEqualToMaster(slave, master) || beatsOK) {
        syncBeatGridOfTable(slave, master);
        if (beatsOK) startSynchronizingSlaveTable(slave, master);
    }
    // Comes last because `request` lives in the closure that the timer holds.
    dropTimer();
}

void DJSyncController::startSynchronizingSlaveTable(Turntable& slave, Turntable& master)
{
    QBBeatSynchronizer& synchronizer = beatSynchronizer();
    // With this flag set on either song, the pair keeps only the one-time alignment.
    if (slave.song()->beatAnalysisOptimized() || master.song()->beatAnalysisOptimized()) return;
    synchronizer.startSynchronizingSlave(slave, master);
}

void DJSyncController::syncTempoOfTable(Turntable& slave, Turntable& master)
{
    if (isSongLoadedOnSlaveTableEqualToMaster(slave, master)) {
        slave.setMasterSpeedAdjustingBoundsIfNeeded(master.masterSpeed());
        return;
    }
    double ratio = tempoRatio(slave, master);
    // A BPM of zero yields infinity or NaN, which must not reach the speed.
    if (!std::isfinite(ratio) || ratio <= 0.0) return;
    // Folds towards speed 1: ratios below 2/3 are doubled and those above 4/3 halved. A 170 BPM
    // slave under a 90 BPM master gives 0.529, which becomes 1.059.
    if (std::abs(2.0 * ratio - 1.0) < std::abs(ratio - 1.0)) ratio *= 2.0;
    if (std::abs(ratio / 2.0 - 1.0) < std::abs(ratio - 1.0)) ratio /= 2.0;
    // Matters only for ratios more than one octave outside the range: 4.0 was halved to 2.0 above
    // and becomes 1.0 here.
    if (ratio > kSyncMaxValue) ratio /= 2.0;
    else if (ratio < kSyncMinValue) ratio *= 2.0;
    slave.setMasterSpeedAdjustingBoundsIfNeeded(static_cast<float>(ratio));
}

void DJSyncController::syncBeatGridOfTable(Turntable& slave, Turntable& master)
{
    const double slaveTime = slave.currentAudioTime();
    double offset;
    if (isSongLoadedOnSlaveTableEqualToMaster(slave, master)) {
        slave.setIsPlaying(master.isPlaying());
        offset = master.currentAudioTime() - slaveTime;
    } else {
        const double masterTime = master.currentAudioTime();
        // Seconds the master is past its nearest downbeat, negative when that downbeat lies ahead,
        // scaled to the slave's speed. At 10.5 s with a downbeat at 10.0 and speeds of 1.0 and
        // 1.05 this is 0.525; a slave at 20.3 s with a downbeat at 20.0 then targets 20.525, an
        // offset of 0.225.
        const double fromDownBeat = (masterTime - TurntableBeatNavigation::closestDownBeatForTime(master, masterTime, Flag::nearest)) *
                                    (slave.masterSpeed() / master.masterSpeed());
        double target = TurntableBeatNavigation::closestDownBeatForTime(slave, slaveTime, Flag::nearest) + fromDownBeat;
        const double duration = slave.song()->duration();
        // Near either end of the song the nearest downbeat may put the target outside it.
        // Searching from a point |fromDownBeat| inside the song picks a downbeat that leaves room
        // for the shift.
        if (target < 0.0)
            target = fromDownBeat + TurntableBeatNavigation::closestDownBeatForTime(slave, std::abs(fromDownBeat), Flag::next);
        else if (target >= duration)
            target = fromDownBeat +
                     TurntableBeatNavigation::closestDownBeatForTime(slave, duration - std::abs(fromDownBeat), Flag::previous);
        offset = target - slaveTime;
        const Ref<Song> song = slave.song();
        const double bar = 4.0 * 60.0 / song->bpm();
        // A landing beyond the loop edge in the direction of play moves back by whole bars of four
        // beats, which keeps its place relative to the downbeat. At 120 BPM a bar is 2 s, so a
        // landing at 33 s with the loop end at 30 moves back two bars to 29.
        if (slave.looping() && std::isfinite(bar) && bar > 0.0) {
            const double landing = slaveTime + offset;
            if (slave.reverse() && landing < song->loopStart())
                offset += bar * std::ceil((song->loopStart() - landing) / bar);
            else if (!slave.reverse() && landing > song->loopEnd())
                offset -= bar * std::ceil((landing - song->loopEnd()) / bar);
        }
    }
    // A master speed of zero, for one, can make the offset infinite or NaN; the slave then stays
    // where it is.
    if (std::isfinite(offset)) slave.setPositionOffset(static_cast<float>(offset));
}

// Toggles -------------------------------------------------------------------------------------

void DJSyncController::cancelSync(Turntable& deck) { beatSynchronizer().stopSynchronizingTable(deck); }

// A deck that is not the sync master toggles only itself. The sync master releases the synced
// decks among 1 and 2 if it is in sync mode, and otherwise requests a sync for each other deck not
// yet in it.
void DJSyncController::syncToggle(Turntable& deck)
{
    const auto model = m_model.lock();
    if (!model) return;
    if (!deck.isSyncMaster()) {
        if (!deck.syncMode()) {
            sync(deck);
        } else {
            // Otherwise a beat-grid step still waiting could move the deck and start synchronizing
            // it again after the release.
            dropTimer();
            beatSynchronizer().stopSynchronizingTable(deck);
        }
        return;
    }
    if (deck.syncMode()) {
        dropTimer();
        for (const Ref<Turntable>& each : {model->turntable1(), model->turntable2()})
            if (each->syncMode()) cancelSync(*each);
        return;
    }
    std::vector<SyncRequest> requests;
    for (const Ref<Turntable>& other : model->otherTurntablesTo(deck))
        if (!other->syncMode()) requests.push_back({other, masterTurntableForSlaveTurntable(other.get()), false});
    sendStaggered(std::move(requests));
}

void DJSyncController::syncToggleAll()
{
    const auto model = m_model.lock();
    if (!model) return;
    if (model->isInSyncMode()) {
        dropTimer();
        for (const Ref<Turntable>& each : {model->turntable1(), model->turntable2()})
            if (each->syncMode()) cancelSync(*each);
        return;
    }
    // Null excludes no deck from the choice of master.
    const Ref<Turntable> master = masterTurntableForSlaveTurntable(nullptr);
    if (!master) return;
    // Must precede the requests: syncSlaveToMaster starts a slave only while its master plays.
    if (!master->isPlaying()) master->setIsPlaying(true);
    std::vector<SyncRequest> requests;
    for (const Ref<Turntable>& other : {model->turntable1(), model->turntable2()})
        if (other != master && other->song()->loadingSuccess() && !other->syncMode())
            requests.push_back({other, master, true});
    sendStaggered(std::move(requests));
}

// One request runs before this returns; several run from the main loop at 0, 0.2, 0.4 s and so on.
// The spacing exceeds kBeatGridDelay because each request drops the shared timer and would
// otherwise cancel the previous deck's beat-grid step.
void DJSyncController::sendStaggered(std::vector<SyncRequest> requests)
{
    if (requests.size() == 1) {
        syncSlaveToMaster(requests.front());
        return;
    }
    double delay = 0.0;
    for (SyncRequest& request : requests) {
        platform::RunLoop::main().performAfterDelay<DJSyncController>(
            *this, durationOf(delay),
            [request = std::move(request)](DJSyncController& controller) { controller.syncSlaveToMaster(request); });
        delay += kSyncAllStagger;
        platform::log("delay: %f", delay);
    }
}

// Adjusts speed only, for decks already in sync mode; it neither moves their position nor touches
// a waiting beat-grid step.
void DJSyncController::syncTempoOfSlavesToMasterTurntable(Turntable& master)
{
    const auto model = m_model.lock();
    if (!model) return;
    for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()})
        if (deck.get() != &master && deck->syncMode() && canSyncSlave(*deck, &master)) syncTempoOfTable(*deck, master);
}
