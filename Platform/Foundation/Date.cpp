/*
 * Reads the system clock as fractional seconds since 1970 and rebases them to 2001.
 */
#include "Platform/Foundation/Date.h"

#include <chrono>

namespace platform {

Date Date::now() noexcept
{
    using namespace std::chrono;
    const auto since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
    return from1970(since1970);
}

}  // namespace platform
