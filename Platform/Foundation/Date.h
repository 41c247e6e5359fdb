#pragma once
#include "Platform/Foundation/Export.h"

#include <compare>

namespace platform {

/// A point in time, kept as seconds since the 2001 reference date (1 January 2001, UTC),
/// the reference of property lists and archives.
class PLATFORM_API Date {
public:
    /// Seconds between the 1970 and the 2001 reference dates.
    static constexpr double kSecondsFrom1970To2001 = 978307200.0;

    constexpr Date() noexcept = default;
    static constexpr Date fromReferenceDate(double seconds) noexcept { return Date(seconds); }
    static constexpr Date from1970(double seconds) noexcept { return Date(seconds - kSecondsFrom1970To2001); }
    /// The wall clock now.
    static Date now() noexcept;

    constexpr double timeIntervalSinceReferenceDate() const noexcept { return _seconds; }
    constexpr double timeIntervalSince1970() const noexcept { return _seconds + kSecondsFrom1970To2001; }
    constexpr double timeIntervalSince(Date other) const noexcept { return _seconds - other._seconds; }
    constexpr Date addingTimeInterval(double seconds) const noexcept { return Date(_seconds + seconds); }

    friend constexpr auto operator<=>(Date, Date) noexcept = default;

private:
    constexpr explicit Date(double seconds) noexcept : _seconds(seconds) {}
    double _seconds = 0.0;
};

}  // namespace platform
