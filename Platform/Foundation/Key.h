#pragma once
#include "Platform/Foundation/Export.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// An interned property name: two keys with the same spelling share one string, so keys
/// compare and hash by pointer. Interning takes a lock; make keys once (class constants).
class PLATFORM_API Key {
public:
    Key() noexcept;
    Key(std::string_view name);               // NOLINT: implicit so that a text can name a key
    Key(const char* name) : Key(std::string_view(name)) {}
    Key(const std::string& name) : Key(std::string_view(name)) {}

    const std::string& name() const noexcept { return *_name; }
    const char* c_str() const noexcept { return _name->c_str(); }
    bool empty() const noexcept { return _name->empty(); }

    friend bool operator==(const Key& a, const Key& b) noexcept { return a._name == b._name; }
    friend bool operator<(const Key& a, const Key& b) noexcept { return *a._name < *b._name; }
    std::size_t hash() const noexcept { return std::hash<const void*>{}(_name); }

private:
    const std::string* _name;
};

}  // namespace platform

template <>
struct std::hash<platform::Key> {
    std::size_t operator()(const platform::Key& key) const noexcept { return key.hash(); }
};
