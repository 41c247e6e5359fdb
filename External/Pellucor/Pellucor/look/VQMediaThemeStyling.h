#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <functional>

/// The part that every themeable view of the library shares: the style-set name, following
/// the library's theme changes while it has one, and looking its set up on the current theme.
/// Owned by its view; main thread.
class VQMediaThemeStyling {
public:
    VQMediaThemeStyling(platform::Object& owner, std::function<void()> onThemeChange);
    ~VQMediaThemeStyling();
    VQMediaThemeStyling(const VQMediaThemeStyling&) = delete;
    VQMediaThemeStyling& operator=(const VQMediaThemeStyling&) = delete;

    const platform::Value& name() const noexcept { return _name; }
    bool isStyled() const noexcept { return !_name.isNoneOrNull(); }
    /// Takes `name` unless it is the very text object held already (an equal text made anew
    /// counts as new); starts or stops following theme changes. True when the view should
    /// apply its set now.
    bool setName(const platform::Value& name);
    /// The current theme's set of the name: a dictionary, or none (no name, no theme, no set).
    platform::Value currentSet() const;

    /// Calls `each` with every state and value of a per-state dictionary (keys are the decimal
    /// texts of control states); false, calling nothing, for any other value.
    static bool forEachState(const platform::Value& value, const std::function<void(std::uint64_t, const platform::Value&)>& each);

private:
    platform::Object& _owner;
    std::function<void()> _onThemeChange;
    platform::Value _name;
};
