#pragma once
#include "Pellucor/streaming/QBCSpotifyTrack.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// The identifier the service gives a user's starred list.
inline constexpr std::string_view QBCSpotifyStarredPlaylistIdentifier = "starred";

/// One playlist of the streaming service: a user's playlist or the starred list. Through it
/// the framework loads the playlist's tracks. Main thread.
class QBCSpotifyPlaylist : public platform::Object {
    QB_OBJECT(QBCSpotifyPlaylist)
public:
    using Tracks = std::vector<platform::Ref<QBCSpotifyTrack>>;
    using TracksCompletion = std::function<void(platform::Result<Tracks>)>;

    QBCSpotifyPlaylist() = default;
    QBCSpotifyPlaylist(std::string identifier, std::string uri, std::string name, std::string ownerIdentifier);
    /// From the web API's playlist object ("id", "uri", "name", "owner"."id"); null without an
    /// id, a URI or an owner.
    static platform::Ref<QBCSpotifyPlaylist> playlistWithDictionary(const platform::Value& json);

    const std::string& identifier() const noexcept { return _identifier; }
    const std::string& uri() const noexcept { return _uri; }
    const std::string& name() const noexcept { return _name; }
    const std::string& ownerIdentifier() const noexcept { return _ownerIdentifier; }
    bool isStarred() const noexcept { return _identifier == QBCSpotifyStarredPlaylistIdentifier; }

    /// Every track of the playlist in its order (pages of 100, in the signed-in user's market
    /// when known); entries without a track are left out.
    void tracks(TracksCompletion completion) const;
    /// The path its tracks load from.
    std::string tracksPath() const;

private:
    std::string _identifier;
    std::string _uri;
    std::string _name;
    std::string _ownerIdentifier;
};
