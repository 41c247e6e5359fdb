#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <string>

namespace platform {

/// Why an operation on outside input failed: a domain, a code and a description that names
/// the input and the fault.
class PLATFORM_API Error {
public:
    Error() = default;
    Error(std::string domain, std::int64_t code, std::string description)
        : _domain(std::move(domain)), _code(code), _description(std::move(description)) {}
    explicit Error(std::string description) : Error("quib", 1, std::move(description)) {}

    const std::string& domain() const noexcept { return _domain; }
    std::int64_t code() const noexcept { return _code; }
    const std::string& description() const noexcept { return _description; }

private:
    std::string _domain;
    std::int64_t _code = 0;
    std::string _description;
};

}  // namespace platform
