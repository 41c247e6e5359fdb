#pragma once
#include "Platform/Foundation/Object.h"

#include <string>

class QBCSpotifyUser;

/// The signed-in session of the streaming service's web API: its tokens and its user. Made by
/// the sign-in, kept by the session manager. Main thread.
class QBCSpotifySession : public platform::Object {
    QB_OBJECT(QBCSpotifySession)
public:
    QBCSpotifySession() = default;
    QBCSpotifySession(std::string accessToken, std::string refreshToken, platform::Ref<QBCSpotifyUser> user);

    const std::string& accessToken() const noexcept { return _accessToken; }
    const std::string& refreshToken() const noexcept { return _refreshToken; }
    /// Null until the user's profile has been read.
    const platform::Ref<QBCSpotifyUser>& user() const noexcept { return _user; }

private:
    std::string _accessToken;
    std::string _refreshToken;
    platform::Ref<QBCSpotifyUser> _user;
};
