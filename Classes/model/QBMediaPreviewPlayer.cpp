/*
 * Drives the audio controller's extra file player through the states of a library preview.
 * playItem() finds a URL, enters the loading state and hands the URL over; the player's loading
 * notification then carries the item on to paused, playing or stopped. audioPlayer() attaches to
 * the player and its notifications and is called from playItem(), so the other methods work on
 * _player and allow for its being null. The state held by the base class decides which notices and
 * commands count.
 */
#include "Classes/model/QBMediaPreviewPlayer.h"

#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/core/QBTrack.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/QBAudioController.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Media/FileAsset.h"

using platform::Ref;

const platform::ClassInfo& QBMediaPreviewPlayer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBMediaPreviewPlayer>("QBMediaPreviewPlayer", VQMediaAudioPlayer::staticClassInfo());
    return info;
}

QBMediaPreviewPlayer::QBMediaPreviewPlayer() = default;

QBMediaPreviewPlayer::QBMediaPreviewPlayer(Ref<QBAudioController> controller) : _controller(std::move(controller)) {}

QBMediaPreviewPlayer::~QBMediaPreviewPlayer() = default;

const Ref<QBAudioFilePlayer>& QBMediaPreviewPlayer::audioPlayer()
{
    // The extra player of the audio controller in charge now: a new controller (one made after
    // an earlier one went) brings a new player, which the preview follows.
    const Ref<QBAudioController> controller = _controller ? _controller : QBAudioController::sharedInstance();
    Ref<QBAudioFilePlayer> current = controller ? controller->recPlayer() : nullptr;
    // The same player keeps its subscriptions, so repeated calls do not add observers.
    if (current == _player) return _player;
    _player = std::move(current);
    // Cleared before the null check, so that notices of the former player stop even when no new
    // one takes its place.
    _loadingToken = {};
    _playbackToken = {};
    if (!_player) return _player;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Bound to this one player as sender, so loads on the decks' players do not reach the preview.
    _loadingToken = center.addObserver(DJPlayerDidFinishLoading, _player.get(),
                                       [this](const platform::Notification& n) { handlePlayerDidFinishLoading(n); });
    _playbackToken = center.addObserver(DJPlayerDidFinishPlayback, _player.get(),
                                        [this](const platform::Notification&) { handlePlayerDidFinishPlayback(); });
    return _player;
}

void QBMediaPreviewPlayer::playItem(const Ref<VQMediaAudioPlayerItem>& item)
{
    if (!item) return;
    const Ref<QBTrack> track =
        item->mediaObject().isNoneOrNull() ? nullptr : QBTrackFactory::trackForMediaObject(item->mediaObject());
    const Ref<platform::Object> asset = track ? track->asset() : nullptr;
    const auto* fileAsset = dynamic_cast<const platform::FileAsset*>(asset.get());
    // A library item has no file URL of its own: its asset names the file.
    const platform::URL url = item->audioFileURL().isValid() ? item->audioFileURL()
                              : fileAsset                    ? fileAsset->url()
                                                             : platform::URL();
    // Leaves before anything is changed, so an item without a usable file does not disturb the
    // preview in progress. audioPlayer() also subscribes here, ahead of the load whose end must be
    // heard.
    if (!url.isValid() || !audioPlayer()) return;
    // Item and state are set before the URL, because the loading handler ignores a notice that
    // finds no item or another state.
    setCurrentItem(item);
    setState(kStateLoading);
    _player->setPlaying(false);
    _player->setURLWithCachedDurationInSeconds(url, static_cast<float>(item->duration()));
}

void QBMediaPreviewPlayer::handlePlayerDidFinishLoading(const platform::Notification& notification)
{
    const Ref<VQMediaAudioPlayerItem>& item = currentItem();
    // The player also serves recording, so a load may end that no preview asked for; outside the
    // loading state it is ignored.
    if (!item || state() != kStateLoading) return;
    if (const QBFileLoadResult result = QBFileLoadResult::fromUserInfo(notification.userInfo); !result.loadingSuccess) {
        // A file that went away or does not decode: the stopped state, and one line saying why.
        platform::log("The preview of %@ could not be loaded: %@", result.url.isValid() ? result.url.path() : std::string("a song"),
                      result.error.value_or("the file could not be read"));
        setState(kStateStopped);
        return;
    }
    // Paused comes first in both cases; an item that does not ask to play stays there until
    // resume().
    setState(kStatePaused);
    if (item->playWhenLoaded()) {
        _player->setPlaying(true);
        setState(kStatePlaying);
    }
}

void QBMediaPreviewPlayer::handlePlayerDidFinishPlayback()
{
    // _player is set here, since the subscription exists only together with it. Going back to 0
    // lets a later resume() start from the beginning.
    _player->setPlaying(false);
    _player->setStartFrameInSeconds(0.0f);
    setState(kStatePlayedToEnd);
}

bool QBMediaPreviewPlayer::fileLoaded() const
{
    // While a new item loads the player may still hold the one before.
    return _player && _player->fileLoaded() && state() != kStateLoading;
}

bool QBMediaPreviewPlayer::resume()
{
    if (!fileLoaded()) return false;
    _player->setPlaying(true);
    setState(kStatePlaying);
    return true;
}

void QBMediaPreviewPlayer::stop()
{
    // Neither the file nor the position is touched below, so resume() can take up the preview
    // again.
    if (!fileLoaded()) return;
    _player->setPlaying(false);
    setState(kStateStopped);
}

void QBMediaPreviewPlayer::unloadCurrentItem()
{
    if (!fileLoaded()) return;
    // The item is cleared last, so currentItem() still names it while the state changes to
    // unloaded.
    setState(kStateUnloaded);
    _player->setPlaying(false);
    _player->setURL(platform::URL());
    setCurrentItem(nullptr);
}

double QBMediaPreviewPlayer::duration() const
{
    // Before the first playItem() there is no player, and the answer is 0.
    return _player ? _player->durationInSeconds() : 0.0;
}

double QBMediaPreviewPlayer::currentTime() const
{
    return _player ? _player->currentTimeInSeconds() : 0.0;
}

void QBMediaPreviewPlayer::setTime(double seconds)
{
    // Without a player the wish is dropped, not kept for the next item.
    if (_player) _player->setStartFrameInSeconds(static_cast<float>(seconds));
}
