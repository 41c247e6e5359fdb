#pragma once
#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform {

/// Facts about the running system that the program reports to its maker's services. Class
/// operations only; any thread but the render thread.
class PLATFORM_API SystemInfo {
public:
    SystemInfo() = delete;

    /// The kernel's release ("6.18.0").
    static std::string operatingSystemVersion();
    /// The language code of the user's locale ("de"): $LC_ALL, else $LC_MESSAGES, else
    /// $LANG; "en" for the C and POSIX locales and when none is set.
    static std::string languageCode();
    /// The language code of a locale name ("pt_BR.UTF-8" → "pt").
    static std::string languageCodeOfLocale(std::string_view locale);
};

}  // namespace platform
