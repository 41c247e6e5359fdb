#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class QBCSpotifySession;

/// The error domain of the streaming client.
inline constexpr std::string_view QBCSpotifyErrorDomain = "com.corvandine.spotify";

/// The one way the framework reaches the streaming service's web API: it keeps the signed-in
/// session and sends every request in its name. The requests travel through a transport that
/// decodes the service's JSON answers into values; the HTTP transport and the sign-in screens
/// that make a session come with the streaming source's own screens. Until a session exists
/// nothing is asked and every request fails with code 1001. Main thread.
class QBCSpotifySessionManager : public platform::Object {
    QB_OBJECT(QBCSpotifySessionManager)
public:
    static inline const platform::Key kSession{"session"};
    static inline const platform::Key kSessionValid{"sessionValid"};

    static constexpr std::int64_t kErrorNotAuthorized = 1001;
    static constexpr std::int64_t kErrorUnexpectedResponse = 1004;
    static constexpr std::int64_t kErrorNoTransport = 1005;

    using Parameters = std::map<std::string, std::string, std::less<>>;
    /// Called on the main thread with the decoded answer (JSON objects as dictionaries, arrays
    /// as arrays, null as the null value) or the error that ended the request.
    using Completion = std::function<void(platform::Result<platform::Value>)>;
    /// Sends one request ("GET", "PUT" or "POST"; a path below the web API's host) and calls
    /// back once, on the main thread.
    using Transport = std::function<void(const std::string& method, const std::string& path, const Parameters& parameters,
                                         Completion completion)>;

    static platform::Ref<QBCSpotifySessionManager> sharedManager();

    const platform::Ref<QBCSpotifySession>& session() const noexcept { return _session; }
    /// Announces "session" and "sessionValid".
    void setSession(platform::Ref<QBCSpotifySession> session);
    /// A session with a refresh token and a user.
    bool isSessionValid() const noexcept;

    void setTransport(Transport transport) { _transport = std::move(transport); }
    void GET(const std::string& path, const Parameters& parameters, Completion completion);

private:
    platform::Ref<QBCSpotifySession> _session;
    Transport _transport;
};
