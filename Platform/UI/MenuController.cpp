/*
 * Shows a bar of edit commands near a target rectangle and sends the chosen one to a responder.
 * The target must be set before the menu is shown; show() then keeps the items whose action finds
 * a target from the window's first responder, and lays an overlay with one button each over the
 * window. A button leads to chooseItem(), which looks the target up again, hides the menu and
 * performs the action. A null `_overlay` marks the menu as hidden.
 */
#include "Platform/UI/MenuController.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/detail/TapCatcher.h"

#include <algorithm>

namespace platform {

namespace {

constexpr double kBarHeight = 36.0;
constexpr double kGap = 8.0;

}  // namespace

const ClassInfo& MenuController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<MenuController>("MenuController", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(MenuController);

const std::vector<MenuItem>& MenuController::standardItems()
{
    static const std::vector<MenuItem> items{{"Cut", "cut:"},       {"Copy", "copy:"},           {"Paste", "paste:"},
                                             {"Select", "select:"}, {"Select All", "selectAll:"}, {"Delete", "delete:"}};
    return items;
}

MenuController& MenuController::shared()
{
    static const Ref<MenuController> controller = make<MenuController>();
    return *controller;
}

void MenuController::setTargetRect(const Rect& rect, View& view)
{
    _targetRect = rect;
    _targetView = Weak<View>(&view);
}

void MenuController::setMenuVisible(bool visible, bool animated)
{
    if (visible) show(animated);
    else hide();
}

void MenuController::show(bool animated)
{
    hide();
    const Ref<View> view = _targetView.lock();
    const Ref<Window> window = view ? view->window() : nullptr;
    if (!window) return;
    const Ref<Responder> first = window->firstResponder();
    _shown.clear();
    std::vector<MenuItem> candidates = standardItems();
    candidates.insert(candidates.end(), _items.begin(), _items.end());
    // With no first responder nothing passes, and the empty list ends show() without a bar.
    for (const MenuItem& item : candidates)
        if (first && first->targetForAction(item.action, this)) _shown.push_back(item);
    if (_shown.empty()) return;

    _bar = make<View>();
    _bar->setBackgroundColor(Color::white(0.1, 0.92));
    _bar->layer()->setCornerRadius(8.0);
    double x = 0.0;
    for (const MenuItem& item : _shown) {
        auto button = make<Button>();
        button->setTitle(item.title, ControlState::normal);
        button->setTitleColor(Color::whiteColor(), ControlState::normal);
        button->setTitleColor(Color::white(1.0, 0.5), ControlState::highlighted);
        // At least 56 wide: a title of 20 gives 44 and is widened to 56, one of 60 gives 84.
        const double width = std::max(56.0, button->titleLabel()->sizeThatFits({}).width + 24.0);
        button->setFrame({x, 0.0, width, kBarHeight});
        const std::string title = item.title;
        button->addTarget(*this, [title](Object& menu, Control&, Event*) { static_cast<MenuController&>(menu).chooseItem(title); },
                          ControlEvent::touchUpInside);
        _bar->addSubview(button);
        x += width;
    }
    const Rect anchor = view->convertRectToView(_targetRect, window.get());
    const Rect area = window->bounds().insetBy(kGap, kGap);
    // Automatic puts the bar above unless it would leave the area: an anchor at y 50 gives 50 - 8
    // - 36 = 6, less than an area top of 8, so it goes below.
    const bool below = _arrow == MenuArrowDirection::up || (_arrow == MenuArrowDirection::automatic && anchor.y - kGap - kBarHeight < area.y);
    const double top = below ? anchor.maxY() + kGap : anchor.y - kGap - kBarHeight;
    // Centred on the anchor but kept inside the area: a bar of 200 over a midpoint of 50 would
    // start at -50 and is moved to 8. The inner max matters when the bar is wider than the area,
    // since std::clamp needs an upper bound no less than the lower.
    const double left = std::clamp(anchor.midX() - x / 2.0, area.x, std::max(area.x, area.maxX() - x));
    _bar->setFrame({left, std::clamp(top, area.y, std::max(area.y, area.maxY() - kBarHeight)), x, kBarHeight});
    auto catcher = make<detail::TapCatcher>([] { MenuController::shared().setMenuVisible(false, true); });
    // A touch on the control the menu belongs to reaches it; that control closes the menu.
    catcher->setPassthroughRect(anchor);
    _overlay = catcher;
    _overlay->setFrame(window->bounds());
    _overlay->addSubview(_bar);
    window->addSubview(_overlay);
    if (animated) {
        _bar->setAlpha(0.0);
        View::animate(0.15, [bar = _bar] { bar->setAlpha(1.0); });
    }
}

void MenuController::hide()
{
    if (!_overlay) return;
    NotificationCenter::defaultCenter().post(kWillHideMenuNotification, this);
    // Emptying `_overlay` before the removal makes the menu count as hidden while the views go;
    // the local reference keeps the overlay alive until the end.
    const Ref<View> overlay = std::move(_overlay);
    _bar = nullptr;
    overlay->removeFromSuperview();
}

std::vector<std::string> MenuController::visibleTitles() const
{
    std::vector<std::string> titles;
    if (!_overlay) return titles;
    for (const MenuItem& item : _shown) titles.push_back(item.title);
    return titles;
}

bool MenuController::chooseItem(const std::string& title)
{
    if (!_overlay) return false;
    // Titles identify items: among equal ones the first shown is taken, a standard one ahead of an
    // added one.
    const auto found = std::find_if(_shown.begin(), _shown.end(), [&](const MenuItem& item) { return item.title == title; });
    if (found == _shown.end()) return false;
    // Copied, as the action may show the menu again, which refills `_shown` and would leave
    // `found` dangling.
    const std::string action = found->action;
    const Ref<View> view = _targetView.lock();
    const Ref<Window> window = view ? view->window() : nullptr;
    // The target is found before the menu goes: a responder may resign as it hears it go.
    const Ref<Responder> first = window ? window->firstResponder() : nullptr;
    const Ref<Responder> target = first ? first->targetForAction(action, this) : nullptr;
    hide();
    if (target) target->performAction(action, this);
    return static_cast<bool>(target);
}

Rect MenuController::menuFrame() const
{
    return _bar ? _bar->frame() : Rect{};
}

}  // namespace platform
