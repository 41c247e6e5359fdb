/*
 * Picks the one track to show on the desktop and keeps its entries up to date. Crossfader moves
 * and deck loads lead through propose() to setCurrentTrack(), which fills m_nowPlayingInfo; jumps,
 * tempo changes and loops then amend single entries of it. updateNowPlayingInfo() sends the whole
 * dictionary and the playback state after such a change, so an entry stays until it is overwritten
 * or erased. Elapsed time and rate come from currentTurntable(), the deck found to hold the
 * current track.
 */
#include "Classes/model/QBNowPlayingController.h"

#include "Classes/core/Mixer.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Media/NowPlayingInfoCenter.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Platform/UI/Image.h"

#include <chrono>

namespace {

using Center = platform::NowPlayingInfoCenter;

// deckChanged() tells these apart by name and treats the ones it does not test for as the tempo,
// so a key added here needs its own branch there.
const std::vector<std::string> kValueKeys{"song.loadingSuccess", "song.loadingError", "startPosition", "positionOffset",
                                          "effects.tempo.currentValue"};

}  // namespace

const platform::ClassInfo& QBNowPlayingController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBNowPlayingController>("QBNowPlayingController",
                                                                                  platform::Object::staticClassInfo())
                                 .property(kCurrentTrack, platform::ValueKind::object, [](platform::Object& object) {
                                     return platform::Value(static_cast<QBNowPlayingController&>(object).currentTrack());
                                 });
    return info;
}

QB_REGISTER_CLASS(QBNowPlayingController);

QBNowPlayingController::QBNowPlayingController()
    : QBNowPlayingController(DJModel::sharedDJModel(), Center::defaultCenter(), platform::ApplicationContainer::cachesFolder())
{
}

QBNowPlayingController::QBNowPlayingController(DJModel& model, Center& center, std::string artworkFolder)
    : m_model(model), m_center(center), m_artworkFolder(std::move(artworkFolder))
{
    // Both values are asked for because crossfaderMoved() compares them.
    m_observations.push_back(m_model.observe(platform::KeyPath("mixer.masterCrossfade"),
                                             platform::Observe::oldValue | platform::Observe::newValue,
                                             [this](const platform::Change& change) {
                                                 crossfaderMoved(change.oldValue.toDouble(), change.newValue.toDouble());
                                             }));
    // Decks 1 and 2 belong to the two ends of the crossfader. A deck the model does not have yet
    // at this point is left unobserved.
    for (int number : {1, 2})
        if (const auto deck = m_model.turntableNumber(number)) observeDeck(*deck);
    auto& notifications = platform::NotificationCenter::defaultCenter();
    const auto weak = platform::Weak<QBNowPlayingController>(this);
    m_tokens.push_back(notifications.addObserver(platform::kApplicationWillResignActiveNotification, nullptr,
                                                 [weak](const platform::Notification&) {
                                                     if (const auto self = weak.lock()) self->applicationWillResignActive();
                                                 }));
    // m_active starts as false, so artwork is loaded until the first activation is heard.
    m_tokens.push_back(notifications.addObserver(platform::kApplicationDidActivateNotification, nullptr,
                                                 [weak](const platform::Notification&) {
                                                     if (const auto self = weak.lock()) self->m_active = true;
                                                 }));
    m_tokens.push_back(notifications.addObserver(platform::kApplicationWillDeactivateNotification, nullptr,
                                                 [weak](const platform::Notification&) {
                                                     if (const auto self = weak.lock()) self->m_active = false;
                                                 }));
}

QBNowPlayingController::~QBNowPlayingController()
{
    // The timer repeats, so it is ended here and not left to run on without its controller.
    if (m_updateCurrentAudioTimeTimer) m_updateCurrentAudioTimeTimer->invalidate();
}

void QBNowPlayingController::observeDeck(Turntable& deck)
{
    const auto weakDeck = platform::Weak<Turntable>(&deck);
    // One handler serves all the keys, so it captures its own copy of the key. The deck is held
    // weakly, so its own observation does not keep it alive.
    for (const std::string& key : kValueKeys)
        m_observations.push_back(deck.observe(platform::KeyPath(key), platform::Observe::newValue,
                                              [this, weakDeck, key](const platform::Change& change) {
                                                  if (const auto strong = weakDeck.lock()) deckChanged(*strong, key, change.newValue);
                                              }));
    m_observations.push_back(deck.observe(platform::KeyPath("looping"), platform::Observe{},
                                          [this](const platform::Change&) { updateCurrentTurntableIsLooping(); }));
    // Starting or stopping a deck changes the playback state alone; the track's entries stay as
    // they were sent.
    m_observations.push_back(
        deck.observe(platform::KeyPath("isPlaying"), platform::Observe{}, [this](const platform::Change&) { publishState(); }));
}

void QBNowPlayingController::propose(const platform::Ref<QBTrack>& track)
{
    // An equal track in another object counts as the same, so loading the current song again does
    // not start its entries afresh. Two nulls are the same too.
    const bool same = track == m_currentTrack || (track && m_currentTrack && track->isEqual(*m_currentTrack));
    if (!same) setCurrentTrack(track);
}

void QBNowPlayingController::crossfaderMoved(double from, double to)
{
    // What counts is arriving at an end: 0.4 to 0.0 picks deck 1 and 0.6 to 1.0 picks deck 2,
    // while 0.0 to 0.4 keeps the track chosen before.
    if (from == to || (to != 0.0 && to != 1.0)) return;
    const auto deck = m_model.turntableNumber(to == 0.0 ? 1 : 2);
    const auto song = deck ? deck->song() : nullptr;
    // An end whose deck has no loaded song leaves the current track in place.
    if (song && song->loadingSuccess()) propose(song->track());
}

void QBNowPlayingController::deckChanged(Turntable& deck, const std::string& key, const platform::Value& value)
{
    // Without a mixer the middle is assumed: a load on either deck is then proposed, and a failed
    // one clears nothing.
    const double crossfade = m_model.mixer() ? m_model.mixer()->masterCrossfade() : 0.5;
    const bool first = deck.turntableNumber() == 1;
    if (key == "song.loadingSuccess") {
        // A load counts unless the crossfader has shut its deck out: at 0.7 both decks may
        // propose, at 1.0 deck 1 may not, at 0.0 deck 2 may not.
        if (value.toBool() && (first ? crossfade < 1.0 : crossfade > 0.0)) propose(deck.song()->track());
        return;
    }
    if (key == "song.loadingError") {
        // The track is cleared only with the crossfader fully on this deck; at 0.3 the other deck
        // is still heard and the current track stays.
        if (first ? crossfade == 0.0 : crossfade == 1.0) propose(nullptr);
        return;
    }
    // Loads matter from either deck, but positions and tempo just from the one that holds the
    // current track.
    if (currentTurntable().get() != &deck) return;
    if (key == "startPosition") {
        m_nowPlayingInfo[Center::kElapsedPlaybackTime] = platform::Value(value.toFloat());
    } else if (key == "positionOffset") {
        // The offset comes on top of the deck's time: 0.5 at 12.0 seconds is sent as 12.5.
        m_nowPlayingInfo[Center::kElapsedPlaybackTime] = platform::Value(value.toFloat() + deck.currentAudioTime());
    } else {
        m_nowPlayingInfo[Center::kPlaybackRate] = platform::Value(value.toDouble());
        m_nowPlayingInfo[Center::kDefaultPlaybackRate] = platform::Value(value.toDouble());
        // Elapsed time is taken afresh along with the new rate, so that the two belong to the same
        // moment.
        m_nowPlayingInfo[Center::kElapsedPlaybackTime] = platform::Value(deck.currentAudioTime());
    }
    updateNowPlayingInfo();
}

void QBNowPlayingController::setCurrentTrack(platform::Ref<QBTrack> track)
{
    // Compares identity, where propose() also accepts equality: a direct call can replace a track
    // by an equal one.
    if (track == m_currentTrack) return;
    // Made before the member changes and destroyed when the method returns, so the notice spans
    // the change and the publishing after it.
    const platform::ChangeNotice notice(*this, kCurrentTrack);
    // Dropped before the switch, so a late picture of the former track no longer triggers an
    // update.
    m_artworkObservation.reset();
    m_currentTrack = std::move(track);
    // The picture may come after the track was chosen, and its arrival publishes the entries
    // again.
    if (m_currentTrack)
        m_artworkObservation = m_currentTrack->observe(platform::KeyPath("artworkImage"), platform::Observe{},
                                                       [this](const platform::Change&) {
                                                           updateNowPlayingInfoCenterWithTrackLoadingArtwork(m_currentTrack,
                                                                                                             shouldLoadArtwork());
                                                       });
    updateNowPlayingInfoCenterWithTrackLoadingArtwork(m_currentTrack, shouldLoadArtwork());
    // The new track may sit on another deck, so the loop timer is started or stopped to suit that
    // one.
    updateCurrentTurntableIsLooping();
}

platform::Ref<Turntable> QBNowPlayingController::currentTurntable() const
{
    if (!m_currentTrack) return nullptr;
    for (const platform::Value& entry : m_model.turntables()) {
        auto* deck = entry.as<Turntable>();
        // The first match in the model's order wins. A track that has since left its deck gives
        // null, which callers turn into time and rate 0.
        if (deck && deck->song() && deck->song()->track() == m_currentTrack) return platform::retained(deck);
    }
    return nullptr;
}

void QBNowPlayingController::updateNowPlayingInfoCenterWithTrackLoadingArtwork(const platform::Ref<QBTrack>& track,
                                                                              bool loadingArtwork)
{
    // Without a track the whole dictionary is emptied, so nothing of the last one lingers on the
    // desktop.
    if (!track) {
        m_nowPlayingInfo.clear();
        updateNowPlayingInfo();
        return;
    }
    // Erasing on empty text matters because the dictionary is reused: an untitled track would
    // otherwise show the title before it.
    const auto setOrRemove = [this](const std::string& key, const std::string& text) {
        if (text.empty()) m_nowPlayingInfo.erase(key);
        else m_nowPlayingInfo[key] = platform::Value(text);
    };
    setOrRemove(Center::kTitle, track->name());
    setOrRemove(Center::kArtist, track->artist());
    m_nowPlayingInfo[Center::kMediaType] = platform::Value((track->mediaType() & 0xFF00) ? 2 : 1);
    m_nowPlayingInfo[Center::kPlaybackDuration] = platform::Value(track->duration());
    const auto deck = currentTurntable();
    const float rate = deck ? deck->masterSpeed() : 0.0f;
    m_nowPlayingInfo[Center::kElapsedPlaybackTime] = platform::Value(deck ? deck->currentAudioTime() : 0.0f);
    m_nowPlayingInfo[Center::kPlaybackRate] = platform::Value(rate);
    m_nowPlayingInfo[Center::kDefaultPlaybackRate] = platform::Value(rate);
    // Each track stands for itself on the desktop, even when another deck loads the same file.
    m_nowPlayingInfo[Center::kIdentifier] = platform::Value(platform::format("%p", static_cast<const void*>(track.get())));
    // An empty URL, as after a failed write, removes the artwork entry.
    if (loadingArtwork) setOrRemove(Center::kArtwork, artworkURL(track));
    updateNowPlayingInfo();
}

std::string QBNowPlayingController::artworkURL(const platform::Ref<QBTrack>& track) const
{
    // The track's own picture when it has pixels, else the program's own.
    platform::Ref<platform::Image> image = platform::retained(dynamic_cast<platform::Image*>(track->artworkImage().get()));
    std::string name = "now-playing-artwork.png";
    // A picture with no area counts as none: 0 by 300 gives 0. The program's picture has its own
    // file name, while the tracks' pictures share one and overwrite each other.
    if (!image || image->size().width * image->size().height <= 0) {
        image = platform::Image::named("now-playing.png");
        name = "now-playing.png";
    }
    if (!image) return {};
    const std::string path = platform::paths::join(m_artworkFolder, name);
    // The atomic write lets a reader find either the old picture or the new one, not half a file.
    if (const auto written = platform::FileManager::writeAtomically(image->pngData(), path); !written) {
        platform::log("Error: %@", written.error().description());
        return {};
    }
    return platform::URL::fileURL(path).absoluteString();
}

void QBNowPlayingController::updateNowPlayingInfo()
{
    m_center.setNowPlayingInfo(m_nowPlayingInfo);
    publishState();
}

void QBNowPlayingController::publishState()
{
    using State = Center::PlaybackState;
    // Any playing deck makes the state playing, even one that does not hold the current track.
    // With all decks still, a current track means paused and none means stopped.
    m_center.setPlaybackState(m_model.isAnyTurntablePlaying() ? State::playing : m_currentTrack ? State::paused : State::stopped);
}

void QBNowPlayingController::updateCurrentAudioTime()
{
    const auto deck = currentTurntable();
    m_nowPlayingInfo[Center::kElapsedPlaybackTime] = platform::Value(deck ? deck->currentAudioTime() : 0.0f);
    updateNowPlayingInfo();
}

void QBNowPlayingController::updateCurrentTurntableIsLooping()
{
    const auto deck = currentTurntable();
    // Inside a loop the deck's time keeps going back instead of running on, so the elapsed time is
    // sent again every 2 seconds while it lasts.
    if (deck && deck->looping()) {
        // A running timer is kept, so repeated calls do not stack up timers.
        if (!m_updateCurrentAudioTimeTimer)
            m_updateCurrentAudioTimeTimer = platform::Timer::schedule<QBNowPlayingController>(
                *this, std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kLoopRepublishInterval)),
                platform::Repeats::yes, [](QBNowPlayingController& self, platform::Timer&) { self.updateCurrentAudioTime(); });
        return;
    }
    // With no timer there was no loop to end, and nothing is published.
    if (!m_updateCurrentAudioTimeTimer) return;
    updateCurrentAudioTime();   // the timer fires once more
    m_updateCurrentAudioTimeTimer->invalidate();
    m_updateCurrentAudioTimeTimer.reset();
}

bool QBNowPlayingController::shouldLoadArtwork() const
{
    // Loading artwork means encoding a PNG and writing a file, which is skipped while the program
    // is active unless automix changes the tracks.
    return !m_active || m_model.automix();
}

void QBNowPlayingController::applicationWillResignActive()
{
    m_active = false;
    // A track chosen while the program was active may have gone out without its picture, so the
    // entries are sent again with artwork. Without a track this clears them.
    updateNowPlayingInfoCenterWithTrackLoadingArtwork(m_currentTrack, true);
}
