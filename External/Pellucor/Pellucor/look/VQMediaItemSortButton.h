#pragma once
#include "Pellucor/look/VQMediaThemeableButton.h"

#include <map>
#include <string>

/// The "Sort" button of the library's headers: "active" while a sort order is applied. The
/// theme's per-state values given for the active states (the state bit 0x10000 added) stand
/// in for the plain states' while it is; a picture, when it has one, follows its title at 3
/// points. Main thread.
class VQMediaItemSortButton : public VQMediaThemeableButton {
    QB_OBJECT(VQMediaItemSortButton)
public:
    /// The state bit of an active button in the theme's per-state values.
    static constexpr std::uint64_t kStateActive = 0x10000;

    using VQMediaThemeableButton::VQMediaThemeableButton;

    bool isActive() const noexcept { return _active; }
    void setActive(bool active);
    /// The state a per-state value is looked up by: the button's, with kStateActive while active.
    std::uint64_t themeState() const noexcept { return state() | (_active ? kStateActive : 0); }
    platform::Ref<platform::Font> titleFont() const;
    void setTitleFont(platform::Ref<platform::Font> font);

    void layoutSubviews() override;

protected:
    void takeStyleValue(const platform::Value& value, const platform::Key& key) override;

private:
    /// Puts the values of the present activity on the button's plain states.
    void showStateValues(const std::string& name);

    bool _active = false;
    std::map<std::string, std::map<std::uint64_t, platform::Value>> _stateValues;
};
