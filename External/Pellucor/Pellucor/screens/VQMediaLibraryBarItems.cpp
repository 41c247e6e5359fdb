/*
 * Builds the bar button items that the media library's screens put in their navigation bars, and
 * decides which of them a screen gets. Buttons are drawn by the shared theme manager's current
 * theme, which is looked up anew on each call; without a theme some builders fall back to a plain
 * titled item, while others give null or an empty list. A press is either sent by action name
 * along the responder chain from the screen or handled by a closure that finds the library through
 * the screen. appendLeadingItems combines these pieces into the left side of a bar.
 */
#include "Pellucor/screens/VQMediaLibraryBarItems.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/UI/Control.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/InterfaceOrientation.h"
#include "Platform/UI/UserInterfaceSizeClass.h"
#include "Platform/UI/Window.h"

using platform::Ref;

namespace {

/// The title item the bar showed before the theme drew pictures; without a theme.
Ref<platform::BarButtonItem> titledItem(const char* title, const char* action)
{
    // The English title doubles as the lookup key for the localized text. The target is null, so
    // the item carries only the action's name and is tied to no receiver here.
    return platform::make<platform::BarButtonItem>(platform::LocalizedStrings::main().localizedString(title), platform::BarButtonItem::Style::plain,
                                                   nullptr, action);
}

}  // namespace

Ref<platform::BarButtonItem> VQMediaLibraryBarItems::displayModeItem(platform::Responder& screen, bool fullScreen)
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme) return titledItem(fullScreen ? "Exit Full Screen" : "Full Screen", "toggleDisplayMode:");
    return chainedItem(screen, theme->displayModeButton(fullScreen), "toggleDisplayMode:");
}

Ref<platform::BarButtonItem> VQMediaLibraryBarItems::themeItem(platform::Responder& screen)
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme) return titledItem("Theme", "toggleTheme:");
    return chainedItem(screen, theme->themeButton(), "toggleTheme:");
}

// Gives null without a theme, as there is no titled fallback here, so a caller must check before
// adding the item to a bar.
Ref<platform::BarButtonItem> VQMediaLibraryBarItems::previewModeItem(VQMediaSectionViewController& screen, bool regularWidth, bool fullScreen,
                                                                   std::function<void()> pressed)
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme) return nullptr;
    const Ref<platform::Button> button = theme->previewModeButton(regularWidth);
    // Full screen widens the themed button by 12 points, keeping its origin and height.
    if (fullScreen) {
        platform::Rect frame = button->frame();
        frame.width += 12.0;
        button->setFrame(frame);
    }
    // The library toggles its mode before the caller's callback runs, so the callback can read the
    // new state. The callback runs even when the screen has no library.
    button->addTarget(screen, [pressed = std::move(pressed)](platform::Object& target, platform::Control&, platform::Event*) {
        if (const Ref<VQPellucorViewController> library = static_cast<VQMediaSectionViewController&>(target).libraryViewController())
            library->togglePreviewMode();
        if (pressed) pressed();
    }, platform::ControlEvent::touchUpInside);
    return platform::make<platform::BarButtonItem>(button);
}

// The receiver is looked up at each press, starting from the screen, not when the item is built. A
// press that finds no receiver for the action does nothing.
Ref<platform::BarButtonItem> VQMediaLibraryBarItems::chainedItem(platform::Responder& screen, Ref<platform::Button> button, std::string action)
{
    button->addTarget(screen, [action = std::move(action)](platform::Object& target, platform::Control& sender, platform::Event*) {
        // The cast holds because the target handed back is the screen registered above, which is a
        // Responder.
        const auto& from = static_cast<platform::Responder&>(target);
        if (const Ref<platform::Responder> receiver = from.targetForAction(action, &sender)) receiver->performAction(action, &sender);
    }, platform::ControlEvent::touchUpInside);
    return platform::make<platform::BarButtonItem>(std::move(button));
}

std::vector<Ref<platform::BarButtonItem>> VQMediaLibraryBarItems::contentLayoutItems(platform::Object& screen, platform::Control::Action toggle,
                                                                                     std::int64_t shown, bool regularWidth)
{
    std::vector<Ref<platform::BarButtonItem>> items;
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme) return items;
    // Layout 1 comes before layout 0 in the result. With shown 0, button 1 gets the inactive tint
    // and button 0 gets null, meaning no override.
    for (const std::int64_t layout : {std::int64_t{1}, std::int64_t{0}}) {
        const Ref<platform::Button> button = theme->contentLayoutButton(layout, regularWidth, layout == shown ? nullptr : theme->inactiveTintColor());
        button->addTarget(screen, toggle, platform::ControlEvent::touchUpInside);
        items.push_back(platform::make<platform::BarButtonItem>(button));
    }
    return items;
}

bool VQMediaLibraryBarItems::isCompactLandscape(platform::ViewController& screen)
{
    // Checking that the view is loaded comes first, so that asking for it below can't trigger
    // loading.
    if (!screen.isViewLoaded() || screen.horizontalSizeClass() != platform::UserInterfaceSizeClass::compact) return false;
    const platform::View& view = *screen.view();
    const Ref<platform::Window> window = view.window();
    // The view's own size class must be compact as well as the controller's, and a view outside a
    // window counts as false. Orientation is taken from the window's size, so a window of 800 by
    // 400 is landscape.
    if (!window || platform::horizontalSizeClassOf(view) != platform::UserInterfaceSizeClass::compact) return false;
    return platform::isLandscape(platform::interfaceOrientationForSize(window->bounds().size()));
}

Ref<platform::BarButtonItem> VQMediaLibraryBarItems::cancelItem()
{
    return titledItem("Cancel", "cancel:");
}

bool VQMediaLibraryBarItems::sourceSwitchOffered(const VQPellucorViewController* library)
{
    // A null library gives false; otherwise at least two active sources and the stored setting are
    // both needed.
    return library && library->activeSources().size() >= 2 &&
           platform::Defaults::standard().boolForKey(VQPellucorViewController::kMultipleSourcesEnabledKey);
}

Ref<platform::Button> VQMediaLibraryBarItems::sourceSwitchButton(VQMediaSectionViewController& screen, std::int64_t tag,
                                                                 Ref<VQMediaSourceSwitchPresenter> switcher)
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme || !switcher) return nullptr;
    Ref<platform::Button> button = theme->sourceButton(tag);
    // The closure holds its own reference to the switcher, which keeps it alive for as long as the
    // button can be pressed.
    button->addTarget(screen, [switcher = std::move(switcher)](platform::Object& target, platform::Control& sender, platform::Event*) {
        switcher->present(static_cast<VQMediaSectionViewController&>(target).libraryViewController().get(), sender);
    }, platform::ControlEvent::touchUpInside);
    return button;
}

Ref<VQMediaSourceViewController> VQMediaLibraryBarItems::sourceViewControllerOf(const platform::ViewController& screen)
{
    // The walk starts at the parent, so the screen itself is never the answer, and the nearest
    // enclosing source controller wins.
    for (Ref<platform::ViewController> holder = screen.parentViewController(); holder; holder = holder->parentViewController())
        if (Ref<VQMediaSourceViewController> source = platform::dynamicRefCast<VQMediaSourceViewController>(holder)) return source;
    return nullptr;
}

// Appends to what the caller already has in left. Outside the More list, a tablet in full screen
// at regular width gets Cancel, the source switch if offered, then the display mode button; at
// compact width it loses the last. A tablet out of full screen gets no Cancel, and a non-tablet
// gets no display mode button.
void VQMediaLibraryBarItems::appendLeadingItems(VQMediaSectionViewController& screen, const Ref<VQMediaSourceSwitchPresenter>& switcher,
                                                std::vector<Ref<platform::BarButtonItem>>& left)
{
    const bool tablet = platform::DeviceProfile::current().isTablet();
    const bool fullScreen = screen.displayMode() == 1;
    const bool compact = screen.horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
    const bool inMore = screen.isInTabBarMoreViewController();
    if (!inMore && (fullScreen || !tablet)) left.push_back(cancelItem());
    if (inMore) return;
    if (sourceSwitchOffered(screen.libraryViewController().get())) {
        const Ref<VQMediaSourceViewController> source = sourceViewControllerOf(screen);
        // A screen outside a source controller, or one whose controller has no item yet, shows the
        // music library's button.
        const std::int64_t tag = source && source->sourceItem() ? source->sourceItem()->tag() : VQPellucorViewController::kSourceMusicLibrary;
        // The button is null without a theme or switcher, and the switch is then left out.
        if (const Ref<platform::Button> button = sourceSwitchButton(screen, tag, switcher)) left.push_back(platform::make<platform::BarButtonItem>(button));
    }
    if (tablet && (!compact || !fullScreen)) left.push_back(displayModeItem(screen, fullScreen));
}
