/*
 * Plays tracks unattended over two decks: it loads the next track on the deck that is off air and
 * ramps to it when the playing one nears its end. The model's automix flag drives the run: an
 * observer of it calls start() or stop(), which install and drop the observers of song time,
 * loading and crossfader. A crossfader arriving at 0 or 1 makes the deck on that side active and
 * gets the other one loaded. Tracks come from the queue first and then from the list, or, during a
 * match, only from the looked-up tracks.
 */
#include "Classes/decks/automix/QBAutomixController.h"

#include "Classes/audio/QBAudioTurntable.h"
#include "Classes/core/Mixer.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/automix/CrossfaderCutting.h"
#include "Classes/decks/automix/QBMatchLookupService.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/DJBpmSavingUtils.h"
#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/MixingModel.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/history/QBHistoryController.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/tracks/DJSpotifyMediaObjectTrack.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Classes/tracks/QBTrackArchiver.h"

#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/QBCSpotifyTrack.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace {

using platform::Ref;

// A plain pointer that owns nothing. The controller constructed last takes it, and a destructor
// clears it only if it still points to that controller.
QBAutomixController*& sharedAutomix()
{
    static QBAutomixController* shared = nullptr;
    return shared;
}

// The bound is passed on as 32 bits, so a larger one is capped at UINT32_MAX instead of being cut
// to its low bits.
std::uint64_t randomBelow(std::uint64_t n)
{
    return QBAppUtilities::randomUnsignedInt(static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX)));
}

// currentTracks() returns a reference, so the case without tracks needs an array that outlives the
// call.
const platform::ValueArray kNoTracks;

/// The analytics events of automix.
constexpr std::int32_t kAutomixToggledEvent = 9;
constexpr std::int32_t kMatchStartedEvent = 25;

}  // namespace

const platform::ClassInfo& QBAutomixController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBAutomixController>("QBAutomixController", platform::Object::staticClassInfo())
            .readOnly(kMatchIsLoading, &QBAutomixController::matchIsLoading);
    return info;
}

QB_REGISTER_CLASS(QBAutomixController);

Ref<QBAutomixController> QBAutomixController::sharedInstance() { return Ref<QBAutomixController>(sharedAutomix()); }

QBAutomixController::QBAutomixController()
    : QBAutomixController(MixingModel::shared(), QBQueueController::sharedInstance().get(),
                          *QBRampController::sharedRampController(), platform::Defaults::standard())
{
}

QBAutomixController::QBAutomixController(platform::WeakInterface<MixingModel> model, QBQueueController* queue,
                                         QBRampController& ramp, platform::Defaults& defaults)
    : m_model(model), m_queue(queue), m_ramp(ramp), m_defaults(defaults)
{
    QB_ASSERT_MAIN_THREAD();
    sharedAutomix() = this;
    // Because the flag itself is observed, a change made elsewhere starts or stops a run just as
    // toggleAutomix() does.
    if (const auto root = m_model.lock())
        m_automixObservation = root.object()->observe("automix", platform::Observe::newValue,
                                                      [this](const platform::Change&) { automixChanged(); });
}

QBAutomixController::~QBAutomixController()
{
    if (sharedAutomix() == this) sharedAutomix() = nullptr;
}

// The list ------------------------------------------------------------------------------------

void QBAutomixController::setTracks(platform::ValueArray tracks)
{
    // Setting an equal list again keeps the position and the shuffle order; a different list makes
    // both meaningless, so they are reset.
    if (tracks == m_tracks) return;
    m_tracks = std::move(tracks);
    m_shuffleMap.reset();
    m_nextTrackIndex = 0;
    m_activeTurntable = nullptr;
    m_lastTurntableThatLoadedTrack = nullptr;
}

void QBAutomixController::setNextTrackIndex(std::uint64_t index)
{
    const std::size_t count = currentTracks().size();
    // An index past the end wraps, so 7 in a list of 5 becomes 2. With an empty list the index is
    // stored as given, since a modulo by zero is undefined.
    m_nextTrackIndex = count == 0 ? index : index % count;
}

const platform::ValueArray& QBAutomixController::currentTracks() const
{
    // During a match its tracks stand in for the list, and m_nextTrackIndex counts places among
    // them.
    if (m_matchEnabled) return _matchTracks;
    return m_useTracks ? m_tracks : kNoTracks;
}

std::uint64_t QBAutomixController::availableTracksCount() const
{
    const Ref<QBQueueController> queue = m_queue.lock();
    // The queue does not feed a match, so it is left out then. The list counts in full whatever
    // the next index, because automix goes round it.
    return currentTracks().size() + (queue && !m_matchEnabled ? queue->availableTracksCount() : 0);
}

bool QBAutomixController::isSongLoaded(const Turntable& deck) const { return deck.song()->loadingSuccess(); }

// Switching -----------------------------------------------------------------------------------

bool QBAutomixController::toggleAutomix()
{
    const auto model = m_model.lock();
    if (!model) return false;
    // The checks below guard only the way on; switching off skips them.
    if (!model->automix()) {
        const auto delegate = m_delegate.lock();
        if (!model->mixer()->isModeInternal()) {
            if (delegate) delegate->automixWithExternalMixerModeNotAvailable();
            return false;
        }
        // Must come before the tracks are counted, because the delegate may set the list in this
        // call.
        loadDefaultTracksIfNeeded();
        // In match mode the toggle does not set the flag itself. It starts a lookup, and
        // matchResultArrived() switches automix on once two tracks are there; toggling again while
        // the lookup is loading cancels it.
        if (m_defaults.boolForKey("DJAutomixMatch")) {
            if (!matchIsAvailable()) {
                if (delegate) delegate->automixMatchNotAvailable();
            } else if (!matchCanStart()) {
                if (delegate) delegate->automixMatchCanNotStart();
            } else if (_matchIsLoading) {
                cancelMatch();
            } else {
                startMatch();
                QBTAnalyticsController::logEvent(kMatchStartedEvent);
            }
            return model->automix();
        }
        if (availableTracksCount() == 0) {
            if (delegate) delegate->automixHasNoTracks();
            return false;
        }
    }
    // Leaves match mode whichever way the flag goes, so a run started here plays the queue and the
    // list and not the tracks of an earlier match.
    cancelMatch();
    model->setAutomix(!model->automix());
    QBTAnalyticsController::logEvent(kAutomixToggledEvent);
    // Read back from the model, because start() can switch the flag off again when there is
    // nothing to load.
    return model->automix();
}

void QBAutomixController::loadDefaultTracksIfNeeded()
{
    // A known playlist counts as a choice even while its list is empty, so the defaults do not
    // replace it.
    if (!m_tracks.empty() || !m_playlistID.isNoneOrNull()) return;
    if (const auto delegate = m_delegate.lock()) delegate->automixSetDefaultTracks();
}

void QBAutomixController::automixChanged()
{
    const auto model = m_model.lock();
    // m_automix mirrors the flag. Comparing the two drops notices that bring no change, so start()
    // does not install its observers twice.
    if (!model || model->automix() == m_automix) return;
    // Set before start() runs, because shuffling and the check after the first load read it.
    m_automix = model->automix();
    if (const Ref<QBQueueController> queue = m_queue.lock()) queue->resetAutomix();
    if (m_automix) start();
    else stop();
}

void QBAutomixController::start()
{
    const auto model = m_model.lock();
    m_loadErrorsInARow = 0;
    const auto both = platform::Observe::newValue | platform::Observe::oldValue;
    const auto crossfadeMoved = [this](const platform::Change& change) {
        // Writing the same value again is not a landing; without this check a repeated 0 or 1
        // could load the off-air deck once more.
        if (change.newValue.toFloat() != change.oldValue.toFloat()) crossfaderLanded(change.newValue.toFloat());
    };
    m_runningObservations.push_back(model.object()->observe("mixer.masterCrossfade", both, crossfadeMoved));
    for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) {
        // The callbacks hold the deck weakly, so the observations stored in this controller do not
        // keep a deck alive.
        const platform::Weak<Turntable> weak(deck.get());
        m_runningObservations.push_back(deck->observe("song.currentTime", platform::Observe::newValue, [this, weak](const auto&) {
            if (const Ref<Turntable> d = weak.lock()) currentTimeChanged(*d);
        }));
        m_runningObservations.push_back(deck->observe("song.loadingError", platform::Observe::newValue,
                                                      [this, weak](const platform::Change& change) {
                                                          const Ref<Turntable> d = weak.lock();
                                                          // Only a change to true is a failure; the flag going
                                                          // back to false is ignored.
                                                          if (d && change.newValue.toBool()) loadingFailed(*d);
                                                      }));
        m_runningObservations.push_back(deck->observe("song.loadingSuccess", platform::Observe::newValue,
                                                      [this, weak](const platform::Change& change) {
                                                          const Ref<Turntable> d = weak.lock();
                                                          if (d && change.newValue.toBool()) loadingSucceeded(*d);
                                                      }));
    }
    m_playbackFinishedToken = platform::NotificationCenter::defaultCenter().addObserver(
        ZADevoridizPlaybackFinished, nullptr, [this](const platform::Notification& notification) {
            if (auto* deck = dynamic_cast<Turntable*>(notification.object.get())) playbackFinished(*deck);
        });

    Mixer& mixer = *model->mixer();
    // The run reads crossfader 0 as deck 1 and 1 as deck 2 throughout, so both assignments are set
    // before the first ramp.
    mixer.setCrossfadeAssignment(1, 1);
    mixer.setCrossfadeAssignment(2, 2);
    const Ref<Turntable> deck1 = model->turntable1();
    const Ref<Turntable> deck2 = model->turntable2();
    // Kept for stop() to put back, so they have to be read before auto repeat is switched off
    // below.
    m_wasInRepeatModeTurntable1 = deck1->autoRepeat();
    m_wasInRepeatModeTurntable2 = deck2->autoRepeat();
    deck1->setAutoRepeat(false);
    deck2->setAutoRepeat(false);

    // The deck on the crossfader's side begins, with the middle counting as deck 1. If it has no
    // song but the other deck has one, the other begins; a track is loaded here only when both are
    // without.
    Ref<Turntable> active = mixer.masterCrossfade() <= 0.5f ? deck1 : deck2;
    const Ref<Turntable> other = model->otherTurntableTo(active.get());
    if (!isSongLoaded(*active) && isSongLoaded(*other)) active = other;
    else if (!isSongLoaded(*active)) loadNextTrackOnTurntable(*active, false);
    // With no tracks left, loadNextTrackOnTurntable() clears the model's flag, and the observer
    // has then already run stop() and reset m_automix.
    if (!m_automix) return;   // nothing to play after all
    rampToTurntable(*active);
    m_activeTurntable = active;
    loadSongIfNeededOnOtherTurntableTo(*active);
    active->setIsPlaying(true);
}

void QBAutomixController::stop()
{
    // The observations go first, so putting the decks back below does not call into a run that is
    // over.
    m_runningObservations.clear();
    m_playbackFinishedToken = {};
    if (const auto model = m_model.lock()) {
        model->turntable1()->setAutoRepeat(m_wasInRepeatModeTurntable1);
        model->turntable2()->setAutoRepeat(m_wasInRepeatModeTurntable2);
    }
    // A match ends with its run. Its tracks stay stored, but currentTracks() no longer returns
    // them.
    setMatchEnabled(false);
}

// Next and previous tracks --------------------------------------------------------------------

bool QBAutomixController::load(const platform::Value& item, Turntable& deck, bool showingErrors)
{
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    if (!loader) {
        platform::log("Warning: no song loader to load the next track");
        return false;
    }
    loader->loadMediaObjectOnTurntableShowingErrors(item, deck, showingErrors);
    return true;
}

bool QBAutomixController::shuffleApplies() const
{
    // Shuffling needs a running automix, and a match keeps the order in which its results arrived.
    return m_defaults.boolForKey("DJAutomixShuffleSongs") && m_automix && !m_matchEnabled;
}

// Brings the shuffle map in line with the setting: draws one when shuffling applies and none
// exists, and drops it, translating the position, when shuffling no longer applies.
void QBAutomixController::prepareShuffleMap()
{
    const std::uint64_t count = currentTracks().size();
    if (shuffleApplies() && !m_shuffleMap) {
        std::vector<std::uint64_t> map(count);
        for (std::uint64_t i = 0; i < count; ++i) map[i] = i;
        // The tracks already played keep their places; a next index past the list clamps.
        const std::uint64_t base = std::min(m_nextTrackIndex, count);
        // With 5 tracks and a next index of 2, k takes the values 4 and 3, and each is swapped
        // with a random place from 2 up to k. Places 0 and 1 are not touched.
        for (std::uint64_t k = count; k-- > base + 1;) std::swap(map[k], map[base + randomBelow(k - base + 1)]);
        m_shuffleMap = std::move(map);
    } else if (!shuffleApplies() && m_shuffleMap) {
        // Turns the place in the shuffled order back into one in the list. With 10 tracks, a next
        // index of 4 and entry 7 at place 3 of the map, track 7 was the last one taken, so the
        // next index becomes 8.
        if (m_nextTrackIndex != 0 && m_nextTrackIndex - 1 < m_shuffleMap->size())
            m_nextTrackIndex = (*m_shuffleMap)[m_nextTrackIndex - 1] + 1;
        m_shuffleMap.reset();
    }
}

void QBAutomixController::loadNextTrackOnTurntable(Turntable& deck, bool showingErrors)
{
    const auto model = m_model.lock();
    if (!model) return;
    if (availableTracksCount() == 0) {
        // Ending goes through the model's flag, so the observer runs stop() and other users of the
        // flag see it too.
        model->setAutomix(false);
        return;
    }
    // The queue has precedence over the list; during a match it is left alone and keeps its
    // tracks.
    if (const Ref<QBQueueController> queue = m_matchEnabled ? nullptr : m_queue.lock()) {
        if (const Ref<QBTrack> track = queue->popNextTrack()) {
            load(platform::Value(track), deck, showingErrors);
            return;
        }
    }
    const platform::ValueArray list = currentTracks();
    const std::uint64_t count = list.size();
    // The tracks counted above may have been the queue's alone, and the queue may still have given
    // none.
    if (count == 0) return;
    prepareShuffleMap();
    int unavailable = 0;
    // One search covers the list at most once, whatever its entries give.
    for (std::uint64_t looked = 0; looked < count; ++looked) {
        std::uint64_t index = m_nextTrackIndex;
        // While a map exists, m_nextTrackIndex is a place in the shuffled order, and the map gives
        // the list index for it.
        if (m_shuffleMap && index < m_shuffleMap->size()) index = (*m_shuffleMap)[index];
        if (index >= count) {
            platform::log("Error: next track index %li beyond bounds %li", static_cast<std::int64_t>(index),
                          static_cast<std::int64_t>(count) - 1);
            return;
        }
        const Ref<QBTrack> track = QBTrackArchiver::track(list[index]);
        // Unavailable tracks are skipped up to kMostUnavailableSkips times in one search, and the
        // next one after that is loaded all the same. An entry that yields no track is passed over
        // without being counted.
        const bool loadIt = track && (track->isAvailable() || ++unavailable > kMostUnavailableSkips);
        // Moved on before the load, so that after a failed load the next attempt takes the
        // following track and not the same one.
        m_nextTrackIndex = (m_nextTrackIndex + 1) % count;
        // A completed round drops the order, and the next call of prepareShuffleMap() draws a new
        // one.
        if (m_nextTrackIndex == 0) m_shuffleMap.reset();
        if (loadIt) {
            load(platform::Value(track), deck, showingErrors);
            return;
        }
    }
}

void QBAutomixController::loadNextTrackFromLoadingSourceOnTurntable(Turntable& deck)
{
    // A running automix picks the track by its own rules. Otherwise the loading source decides: 1
    // takes from the queue, 0 from the list, and another value loads nothing.
    if (m_automix) {
        loadNextTrackOnTurntable(deck, true);
        return;
    }
    if (m_loadingSource == 1) {
        const Ref<QBQueueController> queue = m_queue.lock();
        if (const Ref<QBTrack> track = queue ? queue->popNextTrack() : nullptr) load(platform::Value(track), deck, true);
    } else if (m_loadingSource == 0) {
        const platform::ValueArray& list = currentTracks();
        // This also catches an empty list, which would make the modulo below divide by zero.
        if (m_nextTrackIndex >= list.size()) return;
        const Ref<QBTrack> track = QBTrackArchiver::track(list[m_nextTrackIndex]);
        m_nextTrackIndex = (m_nextTrackIndex + 1) % list.size();
        if (track) load(platform::Value(track), deck, true);
    }
}

void QBAutomixController::loadPreviousTrackFromLoadingSourceOnTurntable(Turntable& deck)
{
    if (m_loadingSource == 0) {
        const platform::ValueArray& list = currentTracks();
        // The track before the next index is the one loaded last, so the previous one lies two
        // back: with a next index of 3, entry 1 is loaded and the index becomes 2. Below 2 there
        // is no previous track.
        if (m_nextTrackIndex < 2 || m_nextTrackIndex - 2 >= list.size()) return;
        const Ref<QBTrack> track = QBTrackArchiver::track(list[m_nextTrackIndex - 2]);
        --m_nextTrackIndex;
        if (track) load(platform::Value(track), deck, true);
    } else if (m_loadingSource == 1) {
        const Ref<QBQueueController> queue = m_queue.lock();
        // A queue that removes tracks once played has no earlier ones to go back to.
        if (!queue || queue->removeTrackWhenPlayed()) return;
        const std::uint64_t count = queue->countOfTracks();
        // kNone means the queue has no next track, so its count serves as the position just past
        // the last one.
        const std::uint64_t next = queue->nextTrackIndex() == QBQueueController::kNone ? count : queue->nextTrackIndex();
        if (next < 2) return;
        const Ref<QBTrack> track = queue->trackObjects()[static_cast<std::size_t>(next - 2)];
        queue->setNextTrackIndex(next - 1);
        load(platform::Value(track), deck, true);
    }
}

std::uint64_t QBAutomixController::loadingSourceAvailableTracksCount() const
{
    if (m_automix) return availableTracksCount();
    if (m_loadingSource == 1) {
        const Ref<QBQueueController> queue = m_queue.lock();
        return queue ? queue->availableTracksCount() : 0;
    }
    if (m_loadingSource == 0) {
        const std::uint64_t count = currentTracks().size();
        // Counts only up to the end of the list: 10 tracks and a next index of 7 leave 3. The
        // comparison keeps the unsigned subtraction from wrapping.
        return m_nextTrackIndex < count ? count - m_nextTrackIndex : 0;
    }
    return 0;
}

std::uint64_t QBAutomixController::loadingSourcePreviousTracksCount() const
{
    std::uint64_t next = 0;
    if (m_loadingSource == 0) {
        next = m_nextTrackIndex;
    } else if (m_loadingSource == 1) {
        const Ref<QBQueueController> queue = m_queue.lock();
        if (!queue) return 0;
        next = queue->nextTrackIndex() == QBQueueController::kNone ? queue->countOfTracks() : queue->nextTrackIndex();
    }
    // The track loaded last is the current one and not a previous one, so a next index of 3 gives
    // 2. Zero is handled apart because the value is unsigned.
    return next == 0 ? 0 : next - 1;
}

// Running -------------------------------------------------------------------------------------

platform::Ref<Turntable> QBAutomixController::activeTurntable() const { return m_activeTurntable; }

bool QBAutomixController::isTurntableReadyForTransition(Turntable& onAir)
{
    const auto model = m_model.lock();
    // Until both decks have a song there is nothing to fade between; a song that ends before that
    // is handled by playbackFinished().
    if (!model || !isSongLoaded(*model->turntable1()) || !isSongLoaded(*model->turntable2())) return false;
    const Ref<Song> song = onAir.song();
    const double time = song->currentTime();
    const double duration = song->duration();
    const bool usePoints = m_defaults.boolForKey("DJAutomixUseSongStartEndPoints");
    const double start = usePoints ? song->songStart() : 0.0;
    // An end point moved from its default counts only when points are in use. With the default
    // end, the fade is due a set time before the end: for a song of 180 seconds and an out point
    // of 10, from second 170 on.
    const bool defaultEnd = song->songEnd() == song->defaultSongEnd();
    if (usePoints && !defaultEnd && time >= song->songEnd()) return true;
    if (defaultEnd && duration - time <= m_defaults.doubleForKey("DJAutomixVirtualOutPoint")) return true;
    // Play time is counted from the song's start point when points are in use, and from 0
    // otherwise.
    return m_defaults.boolForKey("DJAutomixLimitSongDuration") && time - start > m_defaults.doubleForKey("DJAutomixMaxPlayTimeAllowed");
}

void QBAutomixController::rampToTurntable(Turntable& deck)
{
    // Holds the deck through the calls below, which may replace the member the reference came
    // from.
    const Ref<Turntable> keep(&deck);
    // A deck that is already loading is left to finish; loading again would use up another track.
    if (!deck.loadingAnimating() && !deck.loading() && !isSongLoaded(deck)) loadNextTrackOnTurntable(deck, false);
    if (deck.turntableNumber() == 2) m_ramp.crossfadeRight();
    else if (deck.turntableNumber() == 1) m_ramp.crossfadeLeft();
    platform::NotificationCenter::defaultCenter().post(kRampedToTurntableNotification, &deck);
}

void QBAutomixController::loadSongIfNeededOnOtherTurntableTo(Turntable& deck)
{
    const auto model = m_model.lock();
    if (!model) return;
    const float crossfade = model->mixer()->masterCrossfade();
    // Between the ends both decks may be heard, so a new song is not loaded over either of them.
    if (crossfade != 0.0f && crossfade != 1.0f) return;
    const Ref<Turntable> other = model->otherTurntableTo(&deck);
    const Ref<QBHistoryController> history = QBHistoryController::sharedInstance();
    const Ref<QBTrack> track = other->songTrack();
    // A song that has just gone into the history has had its turn and is replaced; another loaded
    // song stays and is played next.
    const bool justPlayed = history && track && history->wasTrackJustAdded(*track);
    if (isSongLoaded(*other) && !justPlayed) return;
    loadNextTrackOnTurntable(*other, false);
}

// The deck must not be null, since it is used as soon as it is stored.
void QBAutomixController::makeActive(Ref<Turntable> deck)
{
    m_activeTurntable = std::move(deck);
    m_activeTurntable->setIsPlaying(true);
}

void QBAutomixController::currentTimeChanged(Turntable& deck)
{
    const auto model = m_model.lock();
    // Both decks report their time, but only the active one can call for a transition.
    if (!model || &deck != m_activeTurntable.get() || !isTurntableReadyForTransition(deck)) return;
    rampToTurntable(*model->otherTurntableTo(&deck));
}

void QBAutomixController::playbackFinished(Turntable& deck)
{
    const auto model = m_model.lock();
    if (!model || (deck.turntableNumber() != 1 && deck.turntableNumber() != 2)) return;
    // m_activeTurntable may be reassigned during the ramp, so the deck is held here until the
    // method is done.
    const Ref<Turntable> keep(&deck);
    if (&deck == m_activeTurntable.get()) {
        rampToTurntable(*model->otherTurntableTo(&deck));
        return;
    }
    // A deck that finishes without being marked active still counts as on air when the crossfader
    // stands fully on its side. It is then made active, and the ramp goes to the other deck.
    const float crossfade = model->mixer()->masterCrossfade();
    if ((deck.turntableNumber() == 1 && crossfade == 0.0f) || (deck.turntableNumber() == 2 && crossfade == 1.0f)) {
        m_activeTurntable = keep;
        rampToTurntable(*model->otherTurntableTo(&deck));
    }
}

void QBAutomixController::loadingSucceeded(Turntable& deck)
{
    const auto model = m_model.lock();
    if (!model) return;
    m_loadErrorsInARow = 0;
    // The active deck was waiting for this song and starts at once. The other deck is remembered,
    // so that crossfaderLanded() does not load over its fresh song.
    if (&deck == m_activeTurntable.get()) deck.setIsPlaying(true);
    else m_lastTurntableThatLoadedTrack = platform::Weak<Turntable>(&deck);
    // With the crossfader at one end, the deck on that side is made active and plays, whichever
    // deck the song was loaded on.
    const float crossfade = model->mixer()->masterCrossfade();
    if (crossfade == 0.0f) makeActive(model->turntable1());
    else if (crossfade == 1.0f) makeActive(model->turntable2());
}

void QBAutomixController::loadingFailed(Turntable& deck)
{
    const auto model = m_model.lock();
    if (!model) return;
    // Every entry failing in a row would load forever: automix ends instead.
    if (m_loadErrorsInARow++ == 0) m_loadErrorBudget = availableTracksCount();
    if (m_loadErrorsInARow > m_loadErrorBudget) {
        platform::log("Error: no track of the automix list could be loaded, automix stops");
        model->setAutomix(false);
        return;
    }
    // Postponed so that the next load does not begin inside the change notice of the one that
    // failed. By the time it runs, the deck may be gone or automix switched off, so both are
    // checked again.
    platform::RunLoop::main().performAfterDelay<QBAutomixController>(
        *this, platform::Duration::zero(), [weak = platform::Weak<Turntable>(&deck)](QBAutomixController& automix) {
            const Ref<Turntable> target = weak.lock();
            if (target && automix.automix()) automix.loadNextTrackOnTurntable(*target, false);
        });
}

void QBAutomixController::crossfaderLanded(float crossfade)
{
    const auto model = m_model.lock();
    // Only the exact ends are a landing; values in between belong to a fader still on its way.
    if (!model || (crossfade != 0.0f && crossfade != 1.0f)) return;
    if (CrossfaderCutting::applicationIsCutting()) return;   // a cut passes through the ends; it lands nowhere
    const Ref<Turntable> onAir = crossfade == 0.0f ? model->turntable1() : model->turntable2();
    makeActive(onAir);
    const Ref<Turntable> offAir = model->otherTurntableTo(onAir.get());
    // If the deck now off air was the last to load, it holds a fresh song and keeps it. Otherwise
    // its song has been faded out, and the next track is loaded in its place.
    if (m_lastTurntableThatLoadedTrack.lock() != offAir) loadNextTrackOnTurntable(*offAir, false);
}

// Match ---------------------------------------------------------------------------------------

bool QBAutomixController::matchIsAvailable() const
{
    const auto service = QBMatchLookupService::installed().lock();
    return service && service->isSessionValid();
}

Ref<QBTrack> QBAutomixController::activeTrack() const
{
    const auto model = m_model.lock();
    // The model's own active deck is asked, because m_activeTurntable is set only by a run and a
    // match can begin without one.
    const Ref<Turntable> deck = model ? model->activeTurntable() : nullptr;
    return deck ? deck->songTrack() : nullptr;
}

bool QBAutomixController::matchCanStart() const
{
    const Ref<QBTrack> track = activeTrack();
    // A Spotify track will do as a seed even without an artist; another track needs one.
    return track && (dynamic_cast<const DJSpotifyMediaObjectTrack*>(track.get()) || !track->artist().empty());
}

void QBAutomixController::setMatchEnabled(bool enabled)
{
    // The next index and the shuffle order belong to the list used before, so a match begins with
    // both reset.
    if (enabled) {
        m_shuffleMap.reset();
        m_nextTrackIndex = 0;
        m_activeTurntable = nullptr;
        m_lastTurntableThatLoadedTrack = nullptr;
    }
    m_matchEnabled = enabled;
}

void QBAutomixController::setMatchIsLoading(bool loading)
{
    if (loading == _matchIsLoading) return;
    // Created before the value is written and alive until the method returns, so the notice spans
    // the change.
    const platform::ChangeNotice notice(*this, kMatchIsLoading);
    _matchIsLoading = loading;
}

void QBAutomixController::startMatch()
{
    const auto service = QBMatchLookupService::installed().lock();
    const Ref<QBTrack> seed = activeTrack();
    if (!service || !matchCanStart()) return;
    // Makes an earlier lookup stale, so its late results cannot get into the list that is cleared
    // next.
    cancelMatch();
    _matchTracks.clear();
    setMatchEnabled(true);
    QBMatchLookupService::Seed request;
    request.track = seed;
    request.tempo = DJBpmSavingUtils::displayedBPMForTrack(*seed, DJUserDataLibrary::sharedUserDataLibrary()).toDouble();
    request.fetchCount = kMatchFetchCount;
    // A lookup that was cancelled or replaced since is no longer heard.
    const std::uint64_t lookup = ++m_matchLookup;
    // The callbacks hold the controller weakly, so a lookup that outlives it does nothing.
    const platform::Weak<QBAutomixController> weak(this);
    auto onResult = [weak, lookup](const Ref<QBCSpotifyTrack>& track) {
        const Ref<QBAutomixController> self = weak.lock();
        if (self && self->m_matchLookup == lookup && track) self->matchResultArrived(track);
    };
    auto completion = [weak, lookup](const std::optional<platform::Error>& error) {
        // The lookup number is compared only after the move to the main queue, because a cancel
        // can come between the completion and this block.
        platform::DispatchQueue::main().async([weak, lookup, error] {
            const Ref<QBAutomixController> self = weak.lock();
            if (self && self->m_matchLookup == lookup) self->matchFinished(error);
        });
    };
    m_matchLookupOperation = service->lookupOperation(std::move(request), std::move(onResult), std::move(completion));
    if (!m_matchLookupOperation) return;
    // Created on first use and kept, so cancelMatch() can cancel whatever is still in it.
    if (!m_matchLoadingQueue) m_matchLoadingQueue = platform::OperationQueue::named("com.corvandine.QBAutomixMatch", -1);
    m_matchLoadingQueue->addOperation(m_matchLookupOperation);
    setMatchIsLoading(true);
}

void QBAutomixController::matchResultArrived(const Ref<QBCSpotifyTrack>& track)
{
    _matchTracks.emplace_back(platform::make<KWCSpotifyMediaObject>(track, nullptr));
    const auto model = m_model.lock();
    // Automix starts with the second track, so there is one for each deck. Later results find it
    // running and only extend the list.
    if (!model || !_matchIsLoading || m_automix || _matchTracks.size() <= 1) return;
    model->setAutomix(true);
    setMatchIsLoading(false);
    platform::NotificationCenter::defaultCenter().post(kMatchDidFinishLoadingNotification, this);
}

void QBAutomixController::matchFinished(const std::optional<platform::Error>& error)
{
    m_matchLookupOperation = nullptr;
    setMatchIsLoading(false);
    const auto delegate = m_delegate.lock();
    if (error) {
        _matchTracks.clear();
        platform::log("Error: the Match lookup failed: %@", error->description());
        if (delegate) delegate->automixMatchError(*error);
    } else if (_matchTracks.empty()) {
        if (delegate) delegate->automixMatchNoResults();
    }
}

void QBAutomixController::cancelMatch()
{
    // Raised before the operations are cancelled, so a callback set off by the cancelling carries
    // an old number and is ignored.
    ++m_matchLookup;
    m_matchLookupOperation = nullptr;
    if (m_matchLoadingQueue) m_matchLoadingQueue->cancelAllOperations();
    setMatchIsLoading(false);
    setMatchEnabled(false);
}
