#pragma once
#include "Platform/Foundation/Ref.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Rect.h"
#include "Platform/UI/Size.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Button;
class Color;
class View;
class ViewController;
}  // namespace platform

/// What the list panels share: their background, their main buttons, their texts and how they
/// close. Class operations only; main thread.
class DJTPanelLook {
public:
    /// The notification haptics of a finished action.
    static constexpr std::int32_t kHapticSuccess = 0;
    static constexpr std::int32_t kHapticError = 2;

    DJTPanelLook() = delete;

    /// Hue 2/3, saturation 0.02, brightness 0.96.
    static platform::Ref<platform::Color> backgroundColor();
    /// A light rounded button with a border, its title in `titleColor` (and in that colour at
    /// 0.3 alpha while pressed).
    static void styleMainButton(platform::Button& button, const platform::Ref<platform::Color>& titleColor);
    /// Hue 1/72, saturation 0.7, brightness 1: the record and delete buttons' red.
    static platform::Ref<platform::Color> warningTitleColor();
    /// A strip `height` points high across its superview's width with `button` inset by 10
    /// points in it: the place of a panel's main button above its rows.
    static platform::Ref<platform::View> buttonArea(const platform::Ref<platform::Button>& button, double height);
    /// A plain view that hands each layout pass its bounds to `layout`.
    static platform::Ref<platform::View> viewWithLayout(std::function<void(const platform::Rect&)> layout);
    /// The view tint the panels' other buttons use.
    static platform::Ref<platform::Color> tintColor();
    static std::string localized(std::string_view key);
    /// The picture of a track without artwork: "default-artwork.png" among the resources, else
    /// the library's drawn record.
    static platform::Ref<platform::Image> defaultArtwork();
    /// Closes the panel `controller` belongs to: the popover it shows in, else its modal
    /// presentation.
    static void dismissAnimated(platform::ViewController& controller);
    static void notificationHaptic(std::int32_t type);
    /// The size a panel asks its popover for: `content` for the panel, with the navigation
    /// bar above it for the navigation controller that holds it.
    static void setPopoverContentSize(platform::ViewController& panel, platform::Size content);
};
