/*
 * Holds bytes behind a shared pointer to a const vector, so that copying costs a reference count,
 * and the pointers and spans it hands out stay valid while a Data sharing that vector lives.
 */
#pragma once
#include "Platform/Foundation/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

/// An immutable run of bytes; copies share the bytes.
class PLATFORM_API Data {
public:
    Data();
    explicit Data(std::vector<std::uint8_t> bytes);
    Data(const void* bytes, std::size_t length);
    static Data fromString(std::string_view text) { return Data(text.data(), text.size()); }

    const std::uint8_t* bytes() const noexcept { return _bytes->data(); }
    std::size_t length() const noexcept { return _bytes->size(); }
    bool empty() const noexcept { return _bytes->empty(); }
    std::span<const std::uint8_t> span() const noexcept { return {_bytes->data(), _bytes->size()}; }
    const std::vector<std::uint8_t>& vector() const noexcept { return *_bytes; }

    std::size_t hash() const noexcept;

    friend bool operator==(const Data& a, const Data& b) noexcept
    {
        // Sharing one vector settles equality without reading a byte; otherwise the contents
        // decide.
        return a._bytes == b._bytes || *a._bytes == *b._bytes;
    }

private:
    // Null after a move, when the accessors must not be called.
    std::shared_ptr<const std::vector<std::uint8_t>> _bytes;
};

}  // namespace platform
