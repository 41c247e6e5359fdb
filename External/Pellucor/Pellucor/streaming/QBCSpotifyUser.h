#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QBCSpotifyPlaylist;

/// A user of the streaming service: the signed-in user, or a playlist's owner. Through it the
/// framework lists the user's playlists. Main thread.
class QBCSpotifyUser : public platform::Object {
    QB_OBJECT(QBCSpotifyUser)
public:
    using Playlists = std::vector<platform::Ref<QBCSpotifyPlaylist>>;
    using PlaylistsCompletion = std::function<void(platform::Result<Playlists>)>;

    QBCSpotifyUser() = default;
    QBCSpotifyUser(std::string identifier, std::string uri, std::string displayName, std::string country);
    /// From the web API's user object ("id", "uri", "display_name", "country"); null without an
    /// "id". The display name is the id when the service gives none.
    static platform::Ref<QBCSpotifyUser> userWithDictionary(const platform::Value& json);

    const std::string& identifier() const noexcept { return _identifier; }
    const std::string& uri() const noexcept { return _uri; }
    const std::string& displayName() const noexcept { return _displayName; }
    /// The market the service's requests name; empty when unknown.
    const std::string& country() const noexcept { return _country; }

    /// Every playlist of the user, in the service's order (pages of 50); entries that are no
    /// playlist are left out.
    void playlists(PlaylistsCompletion completion) const;

    /// `text` with every character outside a path segment's unreserved set percent-encoded,
    /// "/" included, so an identifier cannot change the path it is put into.
    static std::string percentEncodedPathSegment(std::string_view text);

private:
    std::string _identifier;
    std::string _uri;
    std::string _displayName;
    std::string _country;
};
