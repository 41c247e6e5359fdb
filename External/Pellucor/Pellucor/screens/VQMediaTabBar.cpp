/*
 * Draws a centred row of tab buttons over a background picture, with a hairline along the top
 * edge. Two parallel arrays carry the state: the button at an index shows the item at that index,
 * and appearance, selection and taps all rely on this pairing. New items rebuild both arrays, then
 * recolour, reselect and lay out the buttons. A tap travels the other way, from button to item to
 * delegate. Colours come from the current theme, with fixed fallbacks when there is none.
 */
#include "Pellucor/screens/VQMediaTabBar.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTImageExtensions.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

using platform::Ref;

namespace {

Ref<platform::Color> inactiveTint()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    return theme ? theme->inactiveTintColor() : platform::Color::rgb(0.5, 0.5, 0.5);
}

// A missing picture or colour passes the input through unchanged, so an item without a picture
// needs no check by the caller.
Ref<platform::Image> tinted(const Ref<platform::Image>& image, const Ref<platform::Color>& color)
{
    if (!image || !color) return image;
    return tintedImageWithColor(*image, *color);
}

}  // namespace

const platform::ClassInfo& VQMediaTabBar::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTabBar>("VQMediaTabBar", VQMediaThemeableView::staticClassInfo())
                                 .property(kBackgroundImage, &VQMediaTabBar::backgroundImage, &VQMediaTabBar::setBackgroundImage)
                                 .property(kBorderColor, &VQMediaTabBar::borderColor, &VQMediaTabBar::setBorderColor);
    return info;
}

QB_REGISTER_CLASS(VQMediaTabBar);

VQMediaTabBar::VQMediaTabBar(platform::Rect frame) : VQMediaThemeableView(frame)
{
    setClipsToBounds(true);
    setOpaque(false);
    // Added first so that the hairline and the buttons lie above it.
    _backgroundView = platform::make<platform::ImageView>(bounds());
    addSubview(_backgroundView);
    _borderView = platform::make<platform::View>();
    _borderView->setBackgroundColor(platform::Color::white(2.0 / 3.0));
    // Must be off, or constraints derived from the frame would clash with the two added below.
    _borderView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(_borderView);
    addConstraintsWithVisualFormat("V:|[borderView(==1.0)]", {{"borderView", _borderView}});
    addConstraintsWithVisualFormat("H:|[borderView]|", {{"borderView", _borderView}});
}

Ref<platform::Color> VQMediaTabBar::tintColor() const
{
    // A colour set on the bar wins over the theme's; setting null goes back to the theme.
    if (_tintColor) return _tintColor;
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    return theme ? theme->blueTintColor() : platform::Color::rgb(0.0, 0.48, 1.0);
}

void VQMediaTabBar::setTintColor(Ref<platform::Color> color)
{
    _tintColor = std::move(color);
    updateItemButtonsAppearance();
}

// Buttons are matched to items by identity and reused, so an animated change moves them from where
// they stand. Going from A, B, C to C, A, D keeps the buttons of C and A, makes one for D and
// removes B's. The selected item is left alone; if it is not in the new list, no button shows as
// selected.
void VQMediaTabBar::setItems(const Items& items, bool animated)
{
    std::vector<Ref<VQMediaTabBarItemButton>> buttons;
    for (const Ref<platform::TabBarItem>& item : items) {
        Ref<VQMediaTabBarItemButton> button;
        const auto known = std::find(_internalItems.begin(), _internalItems.end(), item);
        if (known != _internalItems.end()) {
            // The index is valid for the old pair of arrays, which is why both are replaced only
            // after this loop.
            button = _itemButtons[static_cast<std::size_t>(known - _internalItems.begin())];
        } else {
            button = platform::make<VQMediaTabBarItemButton>(platform::Rect{0.0, 0.0, 64.0, bounds().height});
            button->titleLabel()->setTextAlignment(platform::TextAlignment::center);
            button->titleLabel()->setFont(platform::Font::systemFont(10.0));
            button->addTarget(*this, &VQMediaTabBar::itemButtonSelected, platform::ControlEvent::touchDown);
            addSubview(button);
        }
        button->setHidden(items.size() == 1);  // a single tab shows no button
        buttons.push_back(button);
    }
    for (const Ref<VQMediaTabBarItemButton>& old : _itemButtons)
        if (std::find(buttons.begin(), buttons.end(), old) == buttons.end()) old->removeFromSuperview();
    // Both arrays change before the updates below, which read them with one shared index.
    _internalItems = items;
    _itemButtons = std::move(buttons);
    updateItemButtonsAppearance();
    updateItemButtonsSelectionState();
    layoutSubviews(animated);
    _items = items;
}

void VQMediaTabBar::setSelectedItem(const Ref<platform::TabBarItem>& item)
{
    // Choosing the current item again changes nothing, and setting the selection from code does
    // not call the delegate.
    if (item == _selectedItem) return;
    _selectedItem = item;
    updateItemButtonsSelectionState();
}

// Walks up the superviews to the nearest view that has a controller and uses its width class: 64
// points a tab in compact, 80 otherwise. A bar with no such ancestor gets 64.
double VQMediaTabBar::tabWidth() const
{
    for (Ref<platform::View> view = superview(); view; view = view->superview())
        if (const Ref<platform::ViewController> controller = view->viewController())
            return controller->horizontalSizeClass() == platform::UserInterfaceSizeClass::compact ? 64.0 : 80.0;
    return 64.0;
}

void VQMediaTabBar::updateItemButtonsAppearance()
{
    const Ref<platform::Color> quiet = inactiveTint();
    const Ref<platform::Color> tint = tintColor();
    for (std::size_t i = 0; i < _itemButtons.size(); ++i) {
        const Ref<platform::TabBarItem>& item = _internalItems[i];
        VQMediaTabBarItemButton& button = *_itemButtons[i];
        // The items' pictures are templates: at rest in the quiet tint, selected in the bar's.
        button.setImage(tinted(item->image(), quiet), platform::ControlState::normal);
        const Ref<platform::Image> selected = tinted(item->selectedImage(), tint);
        button.setImage(selected, platform::ControlState::selected);
        // Selected and highlighted together is a separate control state, so it gets the same
        // picture to keep the tint while the selected tab is pressed.
        button.setImage(selected, platform::ControlState::selected | platform::ControlState::highlighted);
        button.setTitle(item->shortTitle().value_or(item->title()), platform::ControlState::normal);
        // Replaces the size of 10 given at creation, so a change of full screen shows once this
        // method runs again.
        button.titleLabel()->setFont(platform::Font::systemFont(_fullScreen ? 12.0 : 10.0));
        button.setTitleColor(quiet, platform::ControlState::normal);
        button.setTitleColor(tint, platform::ControlState::selected);
        button.setTitleColor(tint, platform::ControlState::selected | platform::ControlState::highlighted);
    }
}

void VQMediaTabBar::updateItemButtonsSelectionState()
{
    for (std::size_t i = 0; i < _itemButtons.size(); ++i) _itemButtons[i]->setSelected(_internalItems[i] == _selectedItem);
}

void VQMediaTabBar::layoutSubviews()
{
    VQMediaThemeableView::layoutSubviews();
    _backgroundView->setFrame(bounds());
    layoutSubviews(false);
}

void VQMediaTabBar::layoutSubviews(bool animated)
{
    const double width = tabWidth();
    const double height = bounds().height;
    const auto place = [&] {
        // Five tabs of 80 in a bar 768 wide start at (768 - 400) / 2 = 184. Ten tabs need 800, so
        // the row starts at -16 and the bar clips 16 points at either end.
        double x = std::floor((bounds().width - static_cast<double>(_itemButtons.size()) * width) * 0.5);
        for (const Ref<VQMediaTabBarItemButton>& button : _itemButtons) {
            // Only x, width and height are set anew; y stays the button's own, rounded.
            const platform::Rect frame{std::round(x), std::round(button->frame().y), width, std::round(height)};
            button->setFrame(frame);
            x += width;
        }
    };
    if (animated) platform::View::animate(0.2, place);
    else place();
}

void VQMediaTabBar::didMoveToWindow()
{
    VQMediaThemeableView::didMoveToWindow();
    if (!window()) return;
    // The recolouring waits for a later turn of the main queue, and the weak reference keeps that
    // wait from prolonging the bar's life.
    const platform::Weak<VQMediaTabBar> bar(this);
    platform::DispatchQueue::main().async([bar] {
        if (const Ref<VQMediaTabBar> shown = bar.lock()) shown->updateItemButtonsAppearance();
    });
}

void VQMediaTabBar::itemButtonSelected(platform::Control& sender)
{
    const auto found = std::find_if(_itemButtons.begin(), _itemButtons.end(),
                                    [&](const Ref<VQMediaTabBarItemButton>& button) { return button.get() == &sender; });
    if (found == _itemButtons.end()) return;
    // The selection is updated before the delegate is called, so the delegate finds the new item
    // already in place. Touching the selected tab again still reaches the delegate, although the
    // selection does not change.
    setSelectedItem(_internalItems[static_cast<std::size_t>(found - _itemButtons.begin())]);
    if (_delegate) _delegate->tabBarDidSelectItem(*this, _selectedItem);
}
