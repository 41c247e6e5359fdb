#pragma once
#include "Pellucor/look/VQMediaThemeableView.h"
#include "Pellucor/screens/VQMediaTabBarDelegate.h"
#include "Pellucor/screens/VQMediaTabBarItemButton.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ItemBar.h"
#include "Platform/UI/TabBarItem.h"

#include <vector>

/// The bar at the bottom of a source's tabs: one button per item in a centred row of places
/// (64 points wide in the compact width class, 80 in the regular), the selected one in the
/// bar's tint colour, an image ground and a 1-point line along the top. A touched button
/// selects its item and tells the delegate. Styled by its `themeStyleName`; its items' titles
/// can be localized as any bar's. Main thread.
class VQMediaTabBar : public VQMediaThemeableView, public platform::ItemBar {
    QB_OBJECT(VQMediaTabBar)
public:
    static inline const platform::Key kBackgroundImage{"backgroundImage"};
    static inline const platform::Key kBorderColor{"borderColor"};
    /// The bar's height when nothing else sets it.
    static constexpr double kHeight = 49.0;

    explicit VQMediaTabBar(platform::Rect frame = {});

    using Items = std::vector<platform::Ref<platform::TabBarItem>>;
    const Items& items() const noexcept { return _items; }
    void setItems(const Items& items, bool animated = false);
    const platform::Ref<platform::TabBarItem>& selectedItem() const noexcept { return _selectedItem; }
    /// Marks the button of `item`; nothing for the selected item again.
    void setSelectedItem(const platform::Ref<platform::TabBarItem>& item);

    bool isFullScreen() const noexcept { return _fullScreen; }
    void setFullScreen(bool fullScreen) { _fullScreen = fullScreen; }
    platform::Ref<platform::Image> backgroundImage() const { return _backgroundView->image(); }
    void setBackgroundImage(platform::Ref<platform::Image> image) { _backgroundView->setImage(std::move(image)); }
    platform::Ref<platform::Color> borderColor() const { return _borderView->backgroundColor(); }
    void setBorderColor(platform::Ref<platform::Color> color) { _borderView->setBackgroundColor(std::move(color)); }
    /// The colour of the selected item; the theme's blue without one.
    platform::Ref<platform::Color> tintColor() const;
    void setTintColor(platform::Ref<platform::Color> color);

    VQMediaTabBarDelegate* delegate() const noexcept { return _delegate; }
    void setDelegate(VQMediaTabBarDelegate* delegate) { _delegate = delegate; }

    /// The width of one place, by the width class of the screen the bar belongs to.
    double tabWidth() const;
    const std::vector<platform::Ref<VQMediaTabBarItemButton>>& itemButtons() const noexcept { return _itemButtons; }

    /// Titles (the short ones where given), fonts (12 points full screen, else 10) and colours.
    void updateItemButtonsAppearance();
    void updateItemButtonsSelectionState();
    void layoutSubviews() override;
    void layoutSubviews(bool animated);
    platform::Size sizeThatFits(platform::Size size) const override { return {size.width, kHeight}; }
    void didMoveToWindow() override;
    void itemButtonSelected(platform::Control& button);

    std::vector<platform::Ref<platform::Object>> barItems() const override { return {_items.begin(), _items.end()}; }
    /// Shows the items' titles anew.
    void barItemsDidChange() override { updateItemButtonsAppearance(); }

private:
    Items _items;
    Items _internalItems;
    std::vector<platform::Ref<VQMediaTabBarItemButton>> _itemButtons;
    platform::Ref<platform::TabBarItem> _selectedItem;
    platform::Ref<platform::ImageView> _backgroundView;
    platform::Ref<platform::View> _borderView;
    platform::Ref<platform::Color> _tintColor;
    VQMediaTabBarDelegate* _delegate = nullptr;
    bool _fullScreen = false;
};
