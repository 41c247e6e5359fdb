#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// One entry of the edit menu: its title and the action it sends along the responder chain.
struct MenuItem {
    std::string title;
    std::string action;
};

/// Where the edit menu's arrow points.
enum class MenuArrowDirection : std::int64_t { automatic = 0, up = 1, down = 2, left = 3, right = 4 };

/// The edit menu: a bar of items above (or, with the arrow up, below) a target rectangle of a
/// view. It offers the standard editing actions and the items it was given, each only while a
/// responder from the window's first responder on can perform it; choosing one sends that
/// action to that responder and closes the menu, and so does a tap elsewhere. One for the
/// process; main thread.
class PLATFORM_API MenuController final : public Object {
    QB_OBJECT(MenuController)
public:
    /// Posted, with the menu as sender, right before a visible menu goes away.
    static constexpr std::string_view kWillHideMenuNotification = "UIMenuControllerWillHideMenuNotification";

    /// The standard actions, in the order they appear.
    static const std::vector<MenuItem>& standardItems();

    static MenuController& shared();

    const std::vector<MenuItem>& menuItems() const noexcept { return _items; }
    void setMenuItems(std::vector<MenuItem> items) { _items = std::move(items); }
    MenuArrowDirection arrowDirection() const noexcept { return _arrow; }
    void setArrowDirection(MenuArrowDirection direction) { _arrow = direction; }
    void setTargetRect(const Rect& rect, View& view);
    bool isMenuVisible() const noexcept { return static_cast<bool>(_overlay); }
    void setMenuVisible(bool visible, bool animated);
    /// The titles shown while visible, in order.
    std::vector<std::string> visibleTitles() const;
    /// Chooses the shown item titled `title`, as a tap on it would; false when none is shown.
    bool chooseItem(const std::string& title);
    /// The menu bar's frame in the window while visible.
    Rect menuFrame() const;

private:
    void show(bool animated);
    void hide();

    std::vector<MenuItem> _items;
    MenuArrowDirection _arrow = MenuArrowDirection::automatic;
    Rect _targetRect;
    Weak<View> _targetView;
    Ref<View> _overlay;
    Ref<View> _bar;
    std::vector<MenuItem> _shown;
};

}  // namespace platform
