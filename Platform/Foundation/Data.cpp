#include "Platform/Foundation/Data.h"

namespace platform {

Data::Data() : _bytes(std::make_shared<const std::vector<std::uint8_t>>()) {}

Data::Data(std::vector<std::uint8_t> bytes) : _bytes(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}

Data::Data(const void* bytes, std::size_t length)
    : Data(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(bytes),
                                     static_cast<const std::uint8_t*>(bytes) + length))
{
}

}  // namespace platform
