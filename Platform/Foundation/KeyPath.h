#pragma once
#include "Platform/Foundation/Key.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A dotted key path ("turntable1.song.loadingSuccess"), split into keys once.
class PLATFORM_API KeyPath {
public:
    KeyPath() = default;
    KeyPath(std::string_view path);  // NOLINT: implicit so that a text can name a path
    KeyPath(const char* path) : KeyPath(std::string_view(path)) {}
    KeyPath(const std::string& path) : KeyPath(std::string_view(path)) {}
    explicit KeyPath(std::vector<Key> keys);

    const std::vector<Key>& keys() const noexcept { return _keys; }
    std::size_t size() const noexcept { return _keys.size(); }
    bool empty() const noexcept { return _keys.empty(); }
    const Key& first() const noexcept { return _keys.front(); }
    /// The path without its first key.
    KeyPath rest() const;
    const std::string& string() const noexcept { return _string; }

    friend bool operator==(const KeyPath& a, const KeyPath& b) noexcept { return a._keys == b._keys; }

private:
    std::vector<Key> _keys;
    std::string _string;
};

}  // namespace platform
