#pragma once
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// Writes dates as a locale writes them, in the styles of the platform's date formatter, through
/// ICU. One formatter per locale, styles and time zone; any thread, one thread at a time.
class PLATFORM_API DateFormatter {
public:
    enum class Style : std::uint8_t { none, shortStyle, medium, longStyle, full };

    /// For `locale` ("en_US", "de_DE.UTF-8"; empty: the process's, from $LC_ALL, $LC_TIME or
    /// $LANG) in `timeZone` (an Olson name such as "UTC"; empty: the system's).
    DateFormatter(Style dateStyle, Style timeStyle, std::string_view locale = {}, std::string_view timeZone = {});
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    /// The date as UTF-8; empty when the locale gives no formatter.
    std::string stringFromDate(Date date) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
