/*
 * Keeps one shared current theme and makes fresh light or dark ones on request. A theme handed to
 * setTheme is stored first, then applies itself, and then the change notice goes out, so an
 * observer that reads theme() on the notice gets the new one.
 */
#include "Pellucor/look/VQPellucorThemeManager.h"

#include "Pellucor/look/VQPellucorIOS7DarkTheme.h"
#include "Pellucor/look/VQPellucorIOS7LightTheme.h"
#include "Platform/Foundation/NotificationCenter.h"

const platform::ClassInfo& VQPellucorThemeManager::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQPellucorThemeManager>("VQPellucorThemeManager", Object::staticClassInfo());
    return info;
}

VQPellucorThemeManager& VQPellucorThemeManager::sharedManager()
{
    static const platform::Ref<VQPellucorThemeManager> shared = platform::make<VQPellucorThemeManager>();
    return *shared;
}

void VQPellucorThemeManager::setTheme(platform::Ref<VQTTheme> theme)
{
    _theme = std::move(theme);
    if (_theme) _theme->applyTheme();
    platform::NotificationCenter::defaultCenter().post(VQPellucorThemeDidChangeNotification, this);
}

platform::Ref<VQTTheme> VQPellucorThemeManager::themeForStyle(std::int64_t style)
{
    // Just 1 gives dark; 0, 2 or a negative style falls through to light.
    if (style == 1) return platform::make<VQPellucorIOS7DarkTheme>();
    return platform::make<VQPellucorIOS7LightTheme>();
}
