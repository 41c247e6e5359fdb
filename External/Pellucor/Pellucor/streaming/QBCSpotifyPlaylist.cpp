/*
 * Builds a playlist from decoded JSON and loads its tracks. tracksPath() derives the request path
 * from the owner and the identifier, tracks() gives that path to QBCSpotifyList, and the collected
 * items are then turned into track objects. An error from the list load reaches the caller in
 * place of the tracks.
 */
#include "Pellucor/streaming/QBCSpotifyPlaylist.h"

#include "Pellucor/streaming/QBCSpotifyList.h"
#include "Pellucor/streaming/QBCSpotifySession.h"
#include "Pellucor/streaming/QBCSpotifyUser.h"

const platform::ClassInfo& QBCSpotifyPlaylist::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBCSpotifyPlaylist>("QBCSpotifyPlaylist", Object::staticClassInfo());
    return info;
}

QBCSpotifyPlaylist::QBCSpotifyPlaylist(std::string identifier, std::string uri, std::string name, std::string ownerIdentifier)
    : _identifier(std::move(identifier)), _uri(std::move(uri)), _name(std::move(name)), _ownerIdentifier(std::move(ownerIdentifier))
{
}

platform::Ref<QBCSpotifyPlaylist> QBCSpotifyPlaylist::playlistWithDictionary(const platform::Value& json)
{
    const platform::Value owner = json["owner"];
    // The name is not tested, so it does not decide whether a playlist is made. The id and the
    // owner must be there because tracksPath() is built from them.
    if (!json["id"].isString() || !json["uri"].isString() || !owner["id"].isString()) return nullptr;
    if (json["id"].asString().empty() || json["uri"].asString().empty() || owner["id"].asString().empty()) return nullptr;
    return platform::make<QBCSpotifyPlaylist>(json["id"].asString(), json["uri"].asString(), json["name"].asString(),
                                              owner["id"].asString());
}

std::string QBCSpotifyPlaylist::tracksPath() const
{
    const std::string owner = "/v1/users/" + QBCSpotifyUser::percentEncodedPathSegment(_ownerIdentifier);
    // The starred list's path carries no identifier. Owner "a/b" gives
    // /v1/users/a%2Fb/starred/tracks, while that owner's playlist "x1" gives
    // /v1/users/a%2Fb/playlists/x1/tracks.
    if (isStarred()) return owner + "/starred/tracks";
    return owner + "/playlists/" + QBCSpotifyUser::percentEncodedPathSegment(_identifier) + "/tracks";
}

void QBCSpotifyPlaylist::tracks(TracksCompletion completion) const
{
    QBCSpotifySessionManager::Parameters parameters{{"limit", "100"}};
    const platform::Ref<QBCSpotifySession> session = QBCSpotifySessionManager::sharedManager()->session();
    // The market is that of the signed-in user, not of the playlist's owner. A session can exist
    // without a user, so both are tested before the country is read.
    if (session && session->user() && !session->user()->country().empty()) parameters["market"] = session->user()->country();
    // The callback holds only the completion, so the playlist itself may be released while pages
    // are still loading.
    QBCSpotifyList::loadAllPages(tracksPath(), std::move(parameters),
                                 [completion = std::move(completion)](platform::Result<platform::ValueArray> items) {
                                     if (!items) return completion(items.error());
                                     Tracks tracks;
                                     for (const platform::Value& item : *items)
                                         if (auto track = QBCSpotifyTrack::trackWithDictionary(item["track"]))
                                             tracks.push_back(std::move(track));
                                     completion(std::move(tracks));
                                 });
}
