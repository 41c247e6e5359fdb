#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>

/// What every themeable view does with its style name: keeps the name (the very object it
/// was given), hears skin changes while it has one, and applies the current skin's set of that
/// name to its view by key paths. Owned by the view; main thread.
class DJTThemeStyling {
public:
    /// `onThemeChange` runs for every skin change while a name is set.
    DJTThemeStyling(platform::Object& owner, std::function<void()> onThemeChange);
    ~DJTThemeStyling();
    DJTThemeStyling(const DJTThemeStyling&) = delete;
    DJTThemeStyling& operator=(const DJTThemeStyling&) = delete;

    const platform::Value& name() const noexcept { return _name; }
    bool isStyled() const noexcept { return !_name.isNoneOrNull(); }
    /// Stores `name` unless it is the very object held already (an equal text that is another
    /// object counts as new); true when the view should apply its style now.
    bool setName(const platform::Value& name);
    /// Sets every entry of the current skin's set of that name on `view`, the entry's key
    /// taken as a key path; nothing without a current skin or such a set.
    void applyTo(platform::Object& view) const;

    /// Calls `each` with every (state, value) of a per-state dictionary; false, calling
    /// nothing, for a value that is not a dictionary.
    static bool forEachState(const platform::Value& value, const std::function<void(std::uint64_t, const platform::Value&)>& each);

private:
    static bool isSameObject(const platform::Value& a, const platform::Value& b);

    platform::Object& _owner;
    std::function<void()> _onThemeChange;
    platform::Value _name;
};
