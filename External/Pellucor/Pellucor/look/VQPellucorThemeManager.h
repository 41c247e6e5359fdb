#pragma once
#include "Pellucor/look/VQTTheme.h"

#include <cstdint>
#include <string_view>

/// Posted by the theme manager, as its object, after each change of theme.
inline constexpr std::string_view VQPellucorThemeDidChangeNotification = "VQPellucorThemeDidChangeNotification";

/// Holds the library's current theme for the whole framework and announces each change. No
/// theme until the library screen sets the first. Main thread.
class VQPellucorThemeManager : public platform::Object {
    QB_OBJECT(VQPellucorThemeManager)
public:
    static VQPellucorThemeManager& sharedManager();

    const platform::Ref<VQTTheme>& theme() const noexcept { return _theme; }
    /// Applies the theme, then posts the change notice, also for the same theme again or none.
    void setTheme(platform::Ref<VQTTheme> theme);
    /// A new theme of a style: 1 dark, any other light.
    static platform::Ref<VQTTheme> themeForStyle(std::int64_t style);

private:
    platform::Ref<VQTTheme> _theme;
};
