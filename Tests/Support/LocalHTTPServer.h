#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qbtest {

/// An HTTP server on the loopback address for the test that makes it: each path answers with
/// its status, an optional redirect and a body; an unknown path answers 404. It serves on the
/// main thread while the main loop turns (inside the Qt application's loop). Keeps the paths
/// asked for, with each request's method and body. Test thread.
class LocalHTTPServer {
public:
    struct Answer {
        int status = 200;
        std::string location;   ///< the redirect target, sent as "Location" when not empty
        std::string body;
        std::string contentType = "text/plain";
        bool silent = false;    ///< holds the connection open and never answers
    };
    struct Request {
        std::string method;
        std::string path;       ///< with its query
        std::string contentType;
        std::string body;
    };

    LocalHTTPServer();
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    /// "http://127.0.0.1:<port>".
    std::string origin() const;
    void answer(const std::string& path, Answer answer) { _answers[path] = std::move(answer); }
    /// The paths (with their queries) of the requests so far.
    const std::vector<std::string>& requests() const noexcept { return _requests; }
    /// The requests so far, whole.
    const std::vector<Request>& received() const noexcept { return _received; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::map<std::string, Answer> _answers;
    std::vector<std::string> _requests;
    std::vector<Request> _received;
};

}  // namespace qbtest
