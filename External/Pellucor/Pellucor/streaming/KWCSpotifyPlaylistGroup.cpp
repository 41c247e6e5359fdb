/*
 * Loads a playlist's tracks on first read and wraps each in a media object tied to the group's
 * source. mediaObjects() starts the request and returns what is there; the reply fills the group
 * later and closes the task.
 */
#include "Pellucor/streaming/KWCSpotifyPlaylistGroup.h"

#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/KWCSpotifySource.h"
#include "Pellucor/streaming/QBCSpotifySessionManager.h"

using platform::Ref;

const platform::ClassInfo& KWCSpotifyPlaylistGroup::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<KWCSpotifyPlaylistGroup>("KWCSpotifyPlaylistGroup", KWCMutableMediaGroup::staticClassInfo());
    return info;
}

KWCSpotifyPlaylistGroup::KWCSpotifyPlaylistGroup(Ref<QBCSpotifyPlaylist> playlist, const Ref<KWCMediaSource>& source)
    : KWCMutableMediaGroup(source), _playlist(std::move(playlist))
{
    // The playlist must not be null here, though a default-constructed group has none and its
    // loads do nothing.
    const std::string type(_playlist->isStarred() ? KWCSpotifyStarredPlaylistGroupTypeIdentifier : KWCSpotifyPlaylistGroupTypeIdentifier);
    setTypeIdentifier(type);
    setIdentifier(type + ":" + _playlist->uri());
    setName(_playlist->name());
}

const std::optional<KWCMediaObjectArray>& KWCSpotifyPlaylistGroup::mediaObjects()
{
    // After a failed first load the list is still unset, so a later read asks again.
    if (!_mediaObjects && !isLoading()) loadMediaObjects();
    return KWCMutableMediaGroup::mediaObjects();
}

void KWCSpotifyPlaylistGroup::loadMediaObjects()
{
    if (!_playlist || !QBCSpotifySessionManager::sharedManager()->isSessionValid() || _requestPending) return;
    // Set before the request, so a reply that comes at once clears it instead of leaving it stuck.
    _requestPending = true;
    setError(std::nullopt);
    const std::string task = startTask();
    const platform::Weak<KWCSpotifyPlaylistGroup> weak(this);
    _playlist->tracks([weak, task](platform::Result<QBCSpotifyPlaylist::Tracks> tracks) {
        const Ref<KWCSpotifyPlaylistGroup> group = weak.lock();
        if (!group) return;
        group->_requestPending = false;
        if (tracks) {
            KWCMediaObjectArray objects;
            for (const Ref<QBCSpotifyTrack>& track : *tracks) objects.push_back(platform::make<KWCSpotifyMediaObject>(track, group->source()));
            group->setMediaObjects(std::move(objects));
        } else {
            // A failure records the error and leaves earlier objects in place.
            group->setError(tracks.error());
        }
        // The outcome is recorded before the task ends, so whoever reacts to the end sees it.
        group->setLoaded(tracks.ok());
        group->finishTask(task);
    });
}
