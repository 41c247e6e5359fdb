#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VQMediaSectionViewController;
class VQMediaSourceSwitchPresenter;
class VQMediaSourceViewController;
class VQPellucorViewController;

/// The bar items that the lists of every source show alike and whose actions belong to the
/// library: the display-mode and theme switches as the theme draws them, each sending its
/// action up the responder chain from the screen whose bar holds it, as an item without a
/// target does, and the preview-mode switch. Main thread.
class VQMediaLibraryBarItems {
public:
    /// "toggleDisplayMode:" on a press; the picture shows where a press goes (`fullScreen`:
    /// back to the popover).
    static platform::Ref<platform::BarButtonItem> displayModeItem(platform::Responder& screen, bool fullScreen);
    /// "toggleTheme:" on a press.
    static platform::Ref<platform::BarButtonItem> themeItem(platform::Responder& screen);
    /// The preview-mode switch of `screen`'s library, its picture showing the mode; 12 points
    /// wider in full screen. After a press `pressed` runs (to draw the bar anew).
    static platform::Ref<platform::BarButtonItem> previewModeItem(VQMediaSectionViewController& screen, bool regularWidth, bool fullScreen,
                                                                  std::function<void()> pressed);
    /// Whether the theme switch stands at the right of the bar: in a compact width, unless the
    /// preview-mode switch stands there too (the two pictures beside Edit would reach the
    /// title in a 320-point bar).
    static bool themeItemGoesRight(bool compactWidth, bool previewModeShown) { return compactWidth && !previewModeShown; }
    /// "Cancel" as text, sending "cancel:" up the chain to the library.
    static platform::Ref<platform::BarButtonItem> cancelItem();
    /// Whether the library offers a switch to another of its sources: the setting is on and at
    /// least two sources are active.
    static bool sourceSwitchOffered(const VQPellucorViewController* library);
    /// The theme's picture of source `tag`; a press opens `switcher`'s chooser of the sources of
    /// `screen`'s library over the picture. Null without a theme.
    static platform::Ref<platform::Button> sourceSwitchButton(VQMediaSectionViewController& screen, std::int64_t tag,
                                                              platform::Ref<VQMediaSourceSwitchPresenter> switcher);
    /// The source container `screen` is shown in, through its stack and the tab bar; null outside.
    static platform::Ref<VQMediaSourceViewController> sourceViewControllerOf(const platform::ViewController& screen);
    /// The items a list of a source's tabs leads its bar with, added to `left`: Cancel (full
    /// screen, or a popover on a phone), and unless the list was reached through the More list
    /// the source switch (where offered, `switcher` opening the chooser) and the display-mode
    /// switch (on a tablet in a regular width or a popover).
    static void appendLeadingItems(VQMediaSectionViewController& screen, const platform::Ref<VQMediaSourceSwitchPresenter>& switcher,
                                   std::vector<platform::Ref<platform::BarButtonItem>>& left);
    /// The theme's two layout buttons, the grid's (tag 1) and then the table's (tag 0), each
    /// running `toggle` with `screen` and itself when pressed: the button of the layout
    /// `shown` keeps the theme's tint, the other takes its inactive tint; 12 points wider in a
    /// regular width. None without a theme.
    static std::vector<platform::Ref<platform::BarButtonItem>> contentLayoutItems(platform::Object& screen, platform::Control::Action toggle,
                                                                                 std::int64_t shown, bool regularWidth);
    /// A small screen on its side, where a list's own bar offers the layout buttons: `screen`
    /// has a compact width in a window that is itself narrow and lies wider than tall (the
    /// window's shape stands for the device's orientation; a library kept compact inside a wide
    /// window, its popover, is no small screen).
    static bool isCompactLandscape(platform::ViewController& screen);
    /// `button` as a bar item that sends `action` up the chain from `screen` when pressed.
    static platform::Ref<platform::BarButtonItem> chainedItem(platform::Responder& screen, platform::Ref<platform::Button> button,
                                                              std::string action);
};
