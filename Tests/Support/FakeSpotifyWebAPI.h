#pragma once
#include "Pellucor/streaming/QBCSpotifySessionManager.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace qbtest {

/// A streaming web API inside the test: installed as the shared session manager's transport
/// with a signed-in user "dj" (country "DE"), it answers GET requests from the lists it was
/// given, in pages of the asked "limit" at the asked "offset", the way the service does. An
/// answer is held back until `deliver` while `holding` is set. The destructor signs out and
/// takes the transport away again.
class FakeSpotifyWebAPI {
public:
    struct Request {
        std::string path;
        QBCSpotifySessionManager::Parameters parameters;
    };

    FakeSpotifyWebAPI();
    ~FakeSpotifyWebAPI();
    FakeSpotifyWebAPI(const FakeSpotifyWebAPI&) = delete;
    FakeSpotifyWebAPI& operator=(const FakeSpotifyWebAPI&) = delete;

    /// Signs "dj" in, or everybody out.
    void signIn();
    void signOut();

    /// The items the list at `path` holds; a path without a list fails with HTTP status 404.
    void setList(const std::string& path, platform::ValueArray items) { _lists[path] = std::move(items); }
    /// Requests to `path` fail with status 500.
    void failPath(const std::string& path) { _failing.push_back(path); }
    bool holding = false;
    /// Answers the oldest held request; false when none is held.
    bool deliver();

    const std::vector<Request>& requests() const noexcept { return _requests; }

    /// The service's JSON objects.
    static platform::Value playlist(const std::string& id, const std::string& name, const std::string& owner = "dj");
    static platform::Value trackEntry(const std::string& id, const std::string& name);

private:
    platform::Result<platform::Value> answer(const Request& request) const;

    std::map<std::string, platform::ValueArray> _lists;
    std::vector<std::string> _failing;
    std::vector<Request> _requests;
    std::deque<std::pair<Request, QBCSpotifySessionManager::Completion>> _held;
};

}  // namespace qbtest
