/*
 * Finds the skin bundles, keeps the resulting skins in a list and switches between them.
 * Construction registers the skins but makes none current; restoreTheme or setTheme does that.
 * Both end in setTheme, which loads, saves and then announces the choice.
 */
#include "Classes/iOS/kit/DJTThemeManager.h"

#include "Classes/iOS/kit/DJTDefaultTheme.h"
#include "Classes/iOS/kit/DJTGoldTheme.h"
#include "Classes/iOS/kit/DJTRedTheme.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"

const platform::ClassInfo& DJTThemeManager::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTThemeManager>("DJTThemeManager", platform::Object::staticClassInfo())
                                 .readOnly("theme", &DJTThemeManager::theme);
    return info;
}

QB_REGISTER_CLASS(DJTThemeManager);

DJTThemeManager& DJTThemeManager::sharedManager()
{
    static const platform::Ref<DJTThemeManager> manager = platform::make<DJTThemeManager>();
    return *manager;
}

// The settings are held by reference, so an object passed in must outlive the manager.
DJTThemeManager::DJTThemeManager(platform::Defaults* defaults)
    : _defaults(defaults != nullptr ? *defaults : platform::Defaults::standard())
{
    setupThemes();
}

void DJTThemeManager::setupThemes()
{
    _defaultTheme = registerThemeWithBundleNameThemeClass("quibDefaultTheme", &themeClass<DJTDefaultTheme>);
    _redTheme = registerThemeWithBundleNameThemeClass("quibRedTheme", &themeClass<DJTRedTheme>);
    _goldTheme = registerThemeWithBundleNameThemeClass("quibGoldTheme", &themeClass<DJTGoldTheme>);
}

platform::Ref<DJTTheme> DJTThemeManager::registerThemeWithBundleNameThemeClass(const std::string& bundleName, ThemeMaker maker)
{
    const std::optional<std::string> path = platform::Bundle::main().pathForExactResource(bundleName, "bundle");
    // A missing bundle is logged and skipped: the list is shorter and the matching member, such as
    // _redTheme, stays null.
    if (!path || !platform::FileManager::isFolder(*path)) {
        platform::log("Error: %@ not found", bundleName + ".bundle");
        return nullptr;
    }
    platform::Ref<DJTTheme> theme = maker(platform::Bundle(*path));
    if (theme) _themes.push_back(theme);
    return theme;
}

void DJTThemeManager::restoreTheme()
{
    platform::Ref<DJTTheme> saved = themeForName(_defaults.stringForKey(kThemeDefaultsKey));
    // With nothing saved, or a name no registered skin has, the default skin is used. If that is
    // null too, no skin is current.
    setTheme(saved ? saved : _defaultTheme);
}

platform::Ref<DJTTheme> DJTThemeManager::themeForName(std::string_view name) const
{
    // A skin without a name in its bundle reports an empty one, and an empty search must not match
    // it.
    if (name.empty()) return nullptr;
    for (const auto& theme : _themes)
        if (theme->name() == name) return theme;
    return nullptr;
}

void DJTThemeManager::setTheme(platform::Ref<DJTTheme> theme)
{
    QB_ASSERT_MAIN_THREAD();
    _theme = std::move(theme);
    // Clearing the skin saves and posts nothing, so the previously saved name remains for
    // restoreTheme.
    if (!_theme) return;
    // A reference of its own keeps the skin alive through loading and saving, even if _theme is
    // replaced meanwhile.
    const platform::Ref<DJTTheme> chosen = _theme;
    // Loading has to come before the posts, because views read the style sets in response.
    // Choosing the current skin again skips the load but still saves and posts.
    if (!chosen->isLoaded()) chosen->loadTheme();
    _defaults.setObjectForKey(platform::Value(chosen->name()), kThemeDefaultsKey);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.post(DJTThemeManagerThemeDidChangeNotification, this);
    center.post(DJTThemeManagerThemeWasAppliedNotification, this);
}
