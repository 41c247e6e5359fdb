#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <string>

namespace platform {

/// A 32-bit status code of a platform call; zero is success. The description names the
/// status domain and code as the log lines print it.
class PLATFORM_API Status {
public:
    constexpr Status() noexcept = default;
    constexpr explicit Status(std::int32_t code) noexcept : _code(code) {}

    constexpr std::int32_t code() const noexcept { return _code; }
    constexpr bool ok() const noexcept { return _code == 0; }
    std::string description() const;

    friend constexpr bool operator==(Status, Status) noexcept = default;

private:
    std::int32_t _code = 0;
};

}  // namespace platform
