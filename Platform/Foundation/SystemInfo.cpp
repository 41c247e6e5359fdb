/*
 * Reads the kernel release from uname() and the user's language from the environment.
 */
#include "Platform/Foundation/SystemInfo.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace platform {

std::string SystemInfo::operatingSystemVersion()
{
    utsname names{};
    // A failed call gives an empty string.
    if (uname(&names) != 0) return {};
    return names.release;
}

std::string SystemInfo::languageCode()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides, even when it names the C locale.
        if (value && *value) return languageCodeOfLocale(value);
    }
    return "en";
}

std::string SystemInfo::languageCodeOfLocale(std::string_view locale)
{
    // Cuts at the first separator, so "C.UTF-8" becomes "C" and then "en"; without one the whole
    // name stays.
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    if (code.empty() || code == "C" || code == "POSIX") return "en";
    return std::string(code);
}

}  // namespace platform
