/*
 * Holds the current session and forwards requests to a replaceable transport. Code that depends on
 * the sign-in observes kSessionValid, which setSession() announces together with kSession. GET()
 * needs both a session and a transport, and reports a missing one through the completion before it
 * returns.
 */
#include "Pellucor/streaming/QBCSpotifySessionManager.h"

#include "Pellucor/streaming/QBCSpotifySession.h"

const platform::ClassInfo& QBCSpotifySessionManager::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBCSpotifySessionManager>("QBCSpotifySessionManager", Object::staticClassInfo())
                                 .readOnly(kSessionValid, &QBCSpotifySessionManager::isSessionValid);
    return info;
}

platform::Ref<QBCSpotifySessionManager> QBCSpotifySessionManager::sharedManager()
{
    static const platform::Ref<QBCSpotifySessionManager> shared = platform::make<QBCSpotifySessionManager>();
    return shared;
}

void QBCSpotifySessionManager::setSession(platform::Ref<QBCSpotifySession> session)
{
    // Both notices span the assignment and, as locals, end in reverse order, kSession first. They
    // are made without comparing the old and new session, so replacing one valid session by
    // another passes through them too.
    const platform::ChangeNotice valid(*this, kSessionValid);
    const platform::ChangeNotice notice(*this, kSession);
    _session = std::move(session);
}

bool QBCSpotifySessionManager::isSessionValid() const noexcept
{
    return _session && !_session->refreshToken().empty() && _session->user();
}

void QBCSpotifySessionManager::GET(const std::string& path, const Parameters& parameters, Completion completion)
{
    // Asks for less than isSessionValid(): a session without a user or a refresh token may still
    // send requests.
    if (!_session)
        return completion(platform::Error(std::string(QBCSpotifyErrorDomain), kErrorNotAuthorized, "The session has not been authorized"));
    if (!_transport)
        return completion(platform::Error(std::string(QBCSpotifyErrorDomain), kErrorNoTransport,
                                          "The streaming service's web API cannot be reached from this build"));
    _transport("GET", path, parameters, std::move(completion));
}
