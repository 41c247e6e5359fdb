#pragma once
#include "Platform/Foundation/Export.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace platform {

/// A small trivially copyable struct (a point, a range, a time range) carried inside a value
/// together with the identity of its type, so that unboxing as another type fails.
class PLATFORM_API Boxed {
public:
    static constexpr std::size_t kCapacity = 48;

    template <class T>
    static Boxed of(const T& value) noexcept
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kCapacity, "box small plain structs only");
        Boxed box;
        box._type = &typeid(T);
        box._size = sizeof(T);
        std::memcpy(box._bytes.data(), &value, sizeof(T));
        return box;
    }

    template <class T>
    std::optional<T> as() const noexcept
    {
        if (_type == nullptr || *_type != typeid(T)) return std::nullopt;
        T value;
        std::memcpy(&value, _bytes.data(), sizeof(T));
        return value;
    }

    template <class T>
    bool holds() const noexcept { return _type != nullptr && *_type == typeid(T); }

    const std::type_info* type() const noexcept { return _type; }

    friend bool operator==(const Boxed& a, const Boxed& b) noexcept
    {
        return a._type == b._type && a._size == b._size && std::memcmp(a._bytes.data(), b._bytes.data(), a._size) == 0;
    }

private:
    const std::type_info* _type = nullptr;
    std::size_t _size = 0;
    std::array<std::byte, kCapacity> _bytes{};
};

}  // namespace platform
