#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

/// One HTTP GET (or a POST of a form) that ignores cached data, asks before each redirect and
/// hands over the final answer: its status and body, or the transfer's error (a refused
/// redirect ends it with one).
/// Made, answered and destroyed on the main thread, which runs inside the Qt application's
/// loop; destroying it cancels it and its completion never runs.
class PLATFORM_API HTTPRequest {
public:
    struct Response {
        int status = 0;
        Data body;
    };
    /// Whether to follow a redirect to `target`.
    using RedirectCheck = std::function<bool(const URL& target)>;
    using Completion = std::function<void(Result<Response> response)>;
    /// What a POST sends: its body and the body's "Content-type".
    struct Post {
        Data body;
        std::string contentType = "application/x-www-form-urlencoded";
    };

    /// A GET of `url`, or, with `post`, a POST of its body.
    HTTPRequest(const URL& url, std::chrono::milliseconds timeout, RedirectCheck redirect, Completion completion,
                std::optional<Post> post = std::nullopt);
    ~HTTPRequest();
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
