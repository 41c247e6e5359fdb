/*
 * Builds the shared byte vector behind Data and hashes by content, so equal bytes hash alike
 * whether or not they share storage.
 */
#include "Platform/Foundation/Data.h"

#include <functional>
#include <string_view>

namespace platform {

// Even empty data gets a vector, because the accessors dereference _bytes without a check.
Data::Data() : _bytes(std::make_shared<const std::vector<std::uint8_t>>()) {}

Data::Data(std::vector<std::uint8_t> bytes) : _bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}

std::size_t Data::hash() const noexcept
{
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes()), length()));
}

Data::Data(const void* bytes, std::size_t length)
    : Data(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(bytes),
                                     static_cast<const std::uint8_t*>(bytes) + length))
{
}

}  // namespace platform
