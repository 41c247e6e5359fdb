/*
 * Fills a media group with the signed-in user's playlists on demand. childGroups() starts
 * loadChildGroups() when there are no children yet, and the answer comes back in a callback that
 * makes a child group of each playlist. _requestPending holds the group to one request at a time,
 * while _sessionGeneration ties an answer to the session it was asked under. The observer set up
 * in the constructor resets the first and moves the second when the session changes.
 */
#include "Pellucor/streaming/KWCSpotifyPlaylistsGroup.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/streaming/KWCSpotifyPlaylistGroup.h"
#include "Pellucor/streaming/KWCSpotifySource.h"
#include "Pellucor/streaming/QBCSpotifyPlaylist.h"
#include "Pellucor/streaming/QBCSpotifySession.h"
#include "Pellucor/streaming/QBCSpotifySessionManager.h"
#include "Pellucor/streaming/QBCSpotifyUser.h"

using platform::Ref;

const platform::ClassInfo& KWCSpotifyPlaylistsGroup::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<KWCSpotifyPlaylistsGroup>("KWCSpotifyPlaylistsGroup", KWCMutableMediaGroup::staticClassInfo());
    return info;
}

KWCSpotifyPlaylistsGroup::KWCSpotifyPlaylistsGroup(const Ref<KWCMediaSource>& source) : KWCMutableMediaGroup(source)
{
    const std::string type(KWCSpotifyPlaylistsGroupTypeIdentifier);
    setTypeIdentifier(type);
    setIdentifier(type + ":" + type);
    _sessionValid = QBCSpotifySessionManager::sharedManager()->observe(QBCSpotifySessionManager::kSessionValid.name(), platform::Observe::none,
                                                                       [this](const platform::Change&) {
                                                                           ++_sessionGeneration;
                                                                           _requestPending = false;
                                                                           finishAllTasks();
                                                                           // No value, rather than an empty array, is what
                                                                           // makes the next childGroups() call load again.
                                                                           setChildGroups(std::nullopt);
                                                                           setLoaded(false);
                                                                       });
}

const std::optional<KWCMediaGroupArray>& KWCSpotifyPlaylistsGroup::childGroups()
{
    if (!_childGroups && !isLoading()) loadChildGroups();
    return KWCMutableMediaGroup::childGroups();
}

void KWCSpotifyPlaylistsGroup::loadChildGroups()
{
    const Ref<QBCSpotifySessionManager> manager = QBCSpotifySessionManager::sharedManager();
    if (!manager->isSessionValid()) return removeAllChildGroups();
    if (_requestPending) return;
    // Set before the request goes out, since GET() can fail within this very call: the callback
    // then clears the flag, and setting it afterwards would block later loads.
    _requestPending = true;
    setError(std::nullopt);
    const std::string task = startTask();
    const platform::Weak<KWCSpotifyPlaylistsGroup> weak(this);
    const std::uint64_t generation = _sessionGeneration;
    // The validity check above covers both the session and its user, so neither is null here.
    manager->session()->user()->playlists([weak, task, generation](platform::Result<QBCSpotifyUser::Playlists> playlists) {
        const Ref<KWCSpotifyPlaylistsGroup> group = weak.lock();
        if (!group) return;
        // The observer has already finished the tasks and cleared the flag, which may by now
        // belong to a newer request. A request made at generation 0, for example, is dropped once
        // a sign-out has moved the count to 1.
        if (group->_sessionGeneration != generation) return;
        group->_requestPending = false;
        if (playlists) {
            KWCMediaGroupArray children;
            for (const Ref<QBCSpotifyPlaylist>& playlist : *playlists)
                children.push_back(platform::make<KWCSpotifyPlaylistGroup>(playlist, group->source()));
            group->setChildGroups(std::move(children));
        } else {
            group->setError(playlists.error());
            group->removeAllChildGroups();
        }
        group->setLoaded(playlists.ok());
        group->finishTask(task);
    });
}
