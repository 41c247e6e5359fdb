/*
 * Converts between dotted text and a list of keys, keeping both forms.
 */
#include "Platform/Foundation/KeyPath.h"

namespace platform {

KeyPath::KeyPath(std::string_view path) : _string(path)
{
    // Empty parts become empty keys: "a..b" gives "a", "", "b", and "a." gives "a", "". Empty text
    // gives no keys.
    std::size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        const std::size_t dot = path.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? path.size() : dot;
        _keys.emplace_back(path.substr(start, end - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

KeyPath::KeyPath(std::vector<Key> keys) : _keys(std::move(keys))
{
    for (const Key& key : _keys) {
        if (!_string.empty()) _string += '.';
        _string += key.name();
    }
}

KeyPath KeyPath::rest() const
{
    // An empty path yields an empty path.
    return KeyPath(std::vector<Key>(_keys.begin() + (_keys.empty() ? 0 : 1), _keys.end()));
}

}  // namespace platform
