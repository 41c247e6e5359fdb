#include "Pellucor/screens/VQMediaLibraryBarItems.h"

#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/UI/Control.h"
#include "Platform/Foundation/LocalizedStrings.h"

using platform::Ref;

namespace {

/// The title item the bar showed before the theme drew pictures; without a theme.
Ref<platform::BarButtonItem> titledItem(const char* title, const char* action)
{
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

Ref<platform::BarButtonItem> VQMediaLibraryBarItems::previewModeItem(VQMediaSectionViewController& screen, bool regularWidth, bool fullScreen,
                                                                   std::function<void()> pressed)
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (!theme) return nullptr;
    const Ref<platform::Button> button = theme->previewModeButton(regularWidth);
    if (fullScreen) {
        platform::Rect frame = button->frame();
        frame.width += 12.0;
        button->setFrame(frame);
    }
    button->addTarget(screen, [pressed = std::move(pressed)](platform::Object& target, platform::Control&, platform::Event*) {
        if (const Ref<VQPellucorViewController> library = static_cast<VQMediaSectionViewController&>(target).libraryViewController())
            library->togglePreviewMode();
        if (pressed) pressed();
    }, platform::ControlEvent::touchUpInside);
    return platform::make<platform::BarButtonItem>(button);
}

Ref<platform::BarButtonItem> VQMediaLibraryBarItems::chainedItem(platform::Responder& screen, Ref<platform::Button> button, std::string action)
{
    button->addTarget(screen, [action = std::move(action)](platform::Object& target, platform::Control& sender, platform::Event*) {
        const auto& from = static_cast<platform::Responder&>(target);
        if (const Ref<platform::Responder> receiver = from.targetForAction(action, &sender)) receiver->performAction(action, &sender);
    }, platform::ControlEvent::touchUpInside);
    return platform::make<platform::BarButtonItem>(std::move(button));
}
