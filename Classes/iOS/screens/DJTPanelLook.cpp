/*
 * Gives the list panels their shared colours, button styling, layout helper views and way of
 * closing. The two private view classes do their work in `layoutSubviews`, so the views handed out
 * by `buttonArea` and `viewWithLayout` follow later size changes without help from the panel.
 * Closing tries the current popover first and falls back to the modal presenter.
 */
#include "Classes/iOS/screens/DJTPanelLook.h"

#include "Classes/core/QBTModalPresenter.h"
#include "Classes/core/QBTPopoverPresenter.h"
#include "Pellucor/look/VQTThemeImages.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/HapticSink.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"

#include <algorithm>

using platform::Ref;

// The same values as `DJTPanelControls::panelBackgroundColor`; change both together to keep the
// panels alike.
platform::Ref<platform::Color> DJTPanelLook::backgroundColor()
{
    return platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0);
}

platform::Ref<platform::Color> DJTPanelLook::warningTitleColor()
{
    return platform::Color::hsb(1.0 / 72.0, 0.7, 1.0, 1.0);
}

platform::Ref<platform::Color> DJTPanelLook::tintColor()
{
    return platform::Color::hsb(211.0 / 360.0, 1.0, 0.9, 1.0);
}

namespace {

/// Keeps its one button inset by 10 points at every size.
class PanelButtonArea final : public platform::View {
public:
    using View::View;
    void layoutSubviews() override
    {
        const platform::Rect box = bounds();
        // A 320 by 64 area gives a button of 300 by 44. The clamp keeps the size from going
        // negative when the area is under 20 points.
        for (const Ref<platform::View>& button : subviews())
            button->setFrame({box.x + 10.0, box.y + 10.0, std::max(0.0, box.width - 20.0), std::max(0.0, box.height - 20.0)});
    }
};

/// Hands its layout to a function.
class PanelLayoutView final : public platform::View {
public:
    explicit PanelLayoutView(std::function<void(const platform::Rect&)> layout) : _layout(std::move(layout)) {}
    void layoutSubviews() override
    {
        if (_layout) _layout(bounds());
    }

private:
    // Lives as long as the view, so anything it captures by reference must last that long too, and
    // capturing a strong reference to this view would keep it alive for good.
    std::function<void(const platform::Rect&)> _layout;
};

}  // namespace

platform::Ref<platform::View> DJTPanelLook::viewWithLayout(std::function<void(const platform::Rect&)> layout)
{
    return platform::make<PanelLayoutView>(std::move(layout));
}

platform::Ref<platform::View> DJTPanelLook::buttonArea(const Ref<platform::Button>& button, double height)
{
    // The 320 points are a starting width; the button gets its frame at the area's layout pass.
    auto area = platform::make<PanelButtonArea>(platform::Rect{0.0, 0.0, 320.0, height});
    area->addSubview(button);
    return area;
}

void DJTPanelLook::styleMainButton(platform::Button& button, const Ref<platform::Color>& titleColor)
{
    button.setBackgroundColor(platform::Color::white(1.0, 1.0));
    button.layer()->setCornerRadius(5.0);
    button.layer()->setBorderWidth(1.0);
    button.layer()->setBorderColor(platform::Color::white(0.78, 1.0));
    const Ref<platform::Color> pressed = titleColor->withAlpha(0.3);
    button.setTitleColor(titleColor, platform::ControlState::normal);
    button.setTitleColor(pressed, platform::ControlState::highlighted);
    button.setTitleColor(titleColor, platform::ControlState::selected);
    // Selected and highlighted together is a state of its own, set here so that a selected button
    // dims under a press as well.
    button.setTitleColor(pressed, platform::ControlState::selected | platform::ControlState::highlighted);
    button.setTitleColor(platform::Color::white(0.6, 1.0), platform::ControlState::disabled);
}

std::string DJTPanelLook::localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

namespace {

// True for the content itself or for a controller anywhere on its navigation stack, not just the
// top one. A navigation controller inside another is not searched.
bool holds(const platform::ViewController& content, const platform::ViewController& controller)
{
    if (&content == &controller) return true;
    if (const auto* navigation = dynamic_cast<const platform::NavigationController*>(&content))
        for (const Ref<platform::ViewController>& shown : navigation->viewControllers())
            if (shown.get() == &controller) return true;
    return false;
}

}  // namespace

void DJTPanelLook::dismissAnimated(platform::ViewController& controller)
{
    if (const auto popovers = QBTPopoverPresenter::applicationPresenter().lock()) {
        const Ref<platform::PopoverController> popover = popovers->currentPopoverController();
        // The popover on screen may belong to another panel, so it is dismissed only if it holds
        // this controller.
        if (popover && popover->contentViewController() && holds(*popover->contentViewController(), controller))
            return popovers->dismissPopover(true);
    }
    const Ref<platform::NavigationController> navigation = controller.navigationController();
    // A panel inside a navigation controller is dismissed through that controller, taken to be
    // what was presented modally.
    platform::ViewController& presented = navigation ? static_cast<platform::ViewController&>(*navigation) : controller;
    if (const auto modal = QBTModalPresenter::applicationPresenter().lock()) modal->dismissModalViewController(presented, true);
}

void DJTPanelLook::notificationHaptic(std::int32_t type)
{
    platform::HapticSink::shared().notificationOccurred(type);
}

void DJTPanelLook::setPopoverContentSize(platform::ViewController& panel, platform::Size content)
{
    panel.setPreferredContentSize(content);
    // A panel not yet in a navigation controller gets just its own size, so call this once it has
    // been placed in one. For content of 320 by 400 the navigation controller asks for 320 by 400
    // plus the bar's height.
    if (const Ref<platform::NavigationController> navigation = panel.navigationController())
        navigation->setPreferredContentSize({content.width, content.height + platform::NavigationController::kBarHeight});
}

platform::Ref<platform::Image> DJTPanelLook::defaultArtwork()
{
    if (platform::Ref<platform::Image> resource = platform::Image::named("default-artwork.png")) return resource;
    return VQTThemeImages::imageNamed("placeholder-artwork-song-light");
}
