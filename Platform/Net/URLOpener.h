#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"

#include <functional>

namespace platform {

/// Hands URLs to the desktop, which opens them with the user's programs (browser, mail
/// client, or the program registered for the scheme). Only web and mail URLs, and URLs of
/// schemes the desktop's associations name a program for, are opened; anything else (file
/// URLs among them) is refused with a log line, so outside input cannot launch arbitrary
/// programs. Class operations only; `open` on the main thread, `canOpen` on any thread but
/// the render thread.
class PLATFORM_API URLOpener {
public:
    /// Opens one URL that passed the checks; says whether the desktop took it.
    using Launcher = std::function<bool(const URL& url)>;

    URLOpener() = delete;

    /// Whether `url` would be opened: http, https and mailto always, "file" never, any other
    /// scheme when the desktop has a program for it (see SchemeHandlers). Reads the desktop's
    /// association files.
    static bool canOpen(const URL& url);
    /// Opens `url` when `canOpen` allows it and says whether the desktop took it; a refusal
    /// or a failure logs one "Warning: " line naming the scheme (never the whole URL, which
    /// may carry private arguments). Main thread.
    static bool open(const URL& url);

    /// Replaces what opens checked URLs (tests install a recording fake); an empty launcher
    /// restores the desktop's. Gives the launcher that was installed.
    static Launcher setLauncher(Launcher launcher);
};

}  // namespace platform
