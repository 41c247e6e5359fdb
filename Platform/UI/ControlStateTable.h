#pragma once
#include <cstdint>
#include <map>
#include <optional>

namespace platform {

/// Values a control keeps per control state (title, image, colour, thumb): the value for the
/// exact state, falling back to the normal state's.
template <class T>
class ControlStateTable {
public:
    /// Stores `value` for `state`; an empty value removes the entry.
    void set(std::uint64_t state, std::optional<T> value)
    {
        if (value) _values[state] = std::move(*value);
        else _values.erase(state);
    }
    /// The value stored for exactly `state`.
    std::optional<T> exact(std::uint64_t state) const
    {
        const auto found = _values.find(state);
        if (found == _values.end()) return std::nullopt;
        return found->second;
    }
    /// The value for `state`, else the normal state's.
    std::optional<T> current(std::uint64_t state) const
    {
        if (auto value = exact(state)) return value;
        return exact(0);
    }

private:
    std::map<std::uint64_t, T> _values;
};

}  // namespace platform
