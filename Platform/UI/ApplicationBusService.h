#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

/// The program's place on the session bus as the desktop's `org.freedesktop.Application`,
/// under the application's identifier: the first instance holds the name and answers Activate
/// (brings its window up), Open (files handed over) and ActivateAction (an action of the
/// desktop entry); a later instance finds the name taken and hands its request over instead
/// (`handOver`). Only processes of the user the service belongs to are answered. Main thread.
class PLATFORM_API ApplicationBusService {
public:
    static inline const std::string kInterface = "org.freedesktop.Application";

    struct Handlers {
        std::function<void()> activate;
        /// One URL of an Open call, as the caller gave it.
        std::function<void(const URL&)> open;
        /// True when the action was carried out.
        std::function<bool(const std::string& action)> activateAction;
    };
    /// What a later instance asks of the first: Open with the URLs, else ActivateAction with
    /// the action, else Activate.
    struct Request {
        std::vector<URL> urls;
        std::string action;
    };
    enum class Claim { owner, taken, noBus };

    /// The object path of `applicationId`: "com.example.App" gives "/com/example/App".
    static std::string objectPathFor(const std::string& applicationId);
    /// Hands `request` to the instance that holds `applicationId`; true once it answered
    /// without an error within `bound` (else one log line).
    static bool handOver(const std::string& applicationId, const Request& request,
                         std::chrono::milliseconds bound = std::chrono::seconds(10));

    /// `applicationId` is the bus name (the desktop entry's name without ".desktop"); calls
    /// from processes of any user but `user` are refused.
    ApplicationBusService(std::string applicationId, Handlers handlers, uid_t user = ::getuid());
    ~ApplicationBusService();
    ApplicationBusService(const ApplicationBusService&) = delete;
    ApplicationBusService& operator=(const ApplicationBusService&) = delete;

    /// Takes the name unless another process holds it (then `taken`); `noBus` without a
    /// session bus, after one log line.
    Claim claim();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
