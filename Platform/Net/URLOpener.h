#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <functional>

namespace platform {

/// Hands URLs to the desktop, which opens them with the user's programs (browser, mail
/// client). Each feature names the kind of link it opens and only that kind's schemes pass
/// (web links: http and https; mail: mailto), so a URL from outside data cannot reach
/// whatever other program the desktop registers for a scheme; a refused URL gets a log line.
/// Class operations only; `open` on the main thread, `canOpen` on any thread but the render
/// thread.
class PLATFORM_API URLOpener {
public:
    /// Opens one URL that passed the checks; says whether the desktop took it.
    using Launcher = std::function<bool(const URL& url)>;

    /// What a feature opens, and so which schemes it may open.
    enum class LinkKind : std::uint8_t {
        web,           ///< http and https
        mail,          ///< mailto
        otherProgram,  ///< a scheme another program registers (not file, web or mail): for the
                       ///< program's own fixed links into other programs, never outside data
    };

    URLOpener() = delete;

    /// Whether the desktop has a program for `url`: http, https and mailto always, "file"
    /// never, any other scheme when the desktop's associations name a program for it (see
    /// SchemeHandlers). Reads the desktop's association files; opens nothing.
    static bool canOpen(const URL& url);
    /// Opens `url` when its scheme is one of `kind`'s and says whether the desktop took it; a
    /// refusal or a failure logs one "Warning: " line naming the scheme (never the whole URL,
    /// which may carry private arguments). Main thread.
    static bool open(const URL& url, LinkKind kind);

    /// Replaces what opens checked URLs (tests install a recording fake); an empty launcher
    /// restores the desktop's. Gives the launcher that was installed.
    static Launcher setLauncher(Launcher launcher);
};

}  // namespace platform
