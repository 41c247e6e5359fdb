#pragma once
#include "Platform/Foundation/Export.h"

namespace platform {

/// The version number of the system the program behaves as. The desktop is a current system;
/// on an older one some work is done differently (a music-library item is exported into a
/// file before it plays). Any thread.
class PLATFORM_API SystemVersion {
public:
    /// The desktop's version.
    static constexpr double kDesktop = 1600.0;

    SystemVersion() = delete;

    static double current() noexcept;
    static void setCurrent(double version) noexcept;

    /// Makes `version` the current one for the length of a scope (tests).
    class PLATFORM_API Override {
    public:
        explicit Override(double version) noexcept;
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        double _previous;
    };
};

}  // namespace platform
