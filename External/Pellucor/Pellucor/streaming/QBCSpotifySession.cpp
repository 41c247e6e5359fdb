/*
 * Stores the tokens and the user given at construction; they have no setters, so a changed token
 * or user takes a new session passed to the manager's setSession().
 */
#include "Pellucor/streaming/QBCSpotifySession.h"

#include "Pellucor/streaming/QBCSpotifyUser.h"

const platform::ClassInfo& QBCSpotifySession::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBCSpotifySession>("QBCSpotifySession", Object::staticClassInfo());
    return info;
}

QBCSpotifySession::QBCSpotifySession(std::string accessToken, std::string refreshToken, platform::Ref<QBCSpotifyUser> user)
    : _accessToken(std::move(accessToken)), _refreshToken(std::move(refreshToken)), _user(std::move(user))
{
}
