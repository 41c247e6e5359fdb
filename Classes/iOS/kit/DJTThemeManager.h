#pragma once

#include "Classes/iOS/kit/DJTTheme.h"
#include "Platform/Foundation/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Bundle;
class Defaults;
}  // namespace platform

/// Posted (object: the manager) when a skin was made current; themeable views re-apply.
inline const std::string DJTThemeManagerThemeDidChangeNotification = "DJTThemeManagerThemeDidChangeNotification";
/// Posted right after, for what style sets do not cover.
inline const std::string DJTThemeManagerThemeWasAppliedNotification = "DJTThemeManagerThemeWasAppliedNotification";

/// The skins and which one is current: registers the default, red and gold skins from their
/// bundles, loads a skin's sets when it is first chosen, keeps the choice in the settings
/// under "DJTTheme" and announces every choice. One for the process (others for tests);
/// main thread.
class DJTThemeManager : public platform::Object {
    QB_OBJECT(DJTThemeManager)
public:
    /// The settings key of the current skin's name.
    static constexpr std::string_view kThemeDefaultsKey = "DJTTheme";

    /// Makes a skin of its class from a bundle.
    using ThemeMaker = platform::Ref<DJTTheme> (*)(platform::Bundle bundle);
    template <class T>
    static platform::Ref<DJTTheme> themeClass(platform::Bundle bundle)
    {
        return platform::make<T>(std::move(bundle));
    }

    static DJTThemeManager& sharedManager();
    /// A manager over the main bundle's skins and `defaults` (the standard settings when null).
    explicit DJTThemeManager(platform::Defaults* defaults = nullptr);

    /// Registers the three skins in their order.
    void setupThemes();
    /// Registers the skin in the main bundle's "<name>.bundle" as a skin of `maker`'s class;
    /// null (with "Error: <name>.bundle not found") when there is no such bundle.
    platform::Ref<DJTTheme> registerThemeWithBundleNameThemeClass(const std::string& bundleName, ThemeMaker maker);
    /// Makes the saved skin current, else the default skin.
    void restoreTheme();
    /// The first registered skin of that name, or null.
    platform::Ref<DJTTheme> themeForName(std::string_view name) const;

    const std::vector<platform::Ref<DJTTheme>>& themes() const noexcept { return _themes; }
    platform::Ref<DJTTheme> theme() const { return _theme; }
    /// Makes `theme` current: loads it when not loaded, saves its name, posts the change and
    /// then the application. Null only clears the current skin.
    void setTheme(platform::Ref<DJTTheme> theme);
    platform::Ref<DJTTheme> defaultTheme() const { return _defaultTheme; }
    platform::Ref<DJTTheme> redTheme() const { return _redTheme; }
    platform::Ref<DJTTheme> goldTheme() const { return _goldTheme; }

private:
    platform::Defaults& _defaults;
    std::vector<platform::Ref<DJTTheme>> _themes;
    platform::Ref<DJTTheme> _theme;
    platform::Ref<DJTTheme> _defaultTheme;
    platform::Ref<DJTTheme> _redTheme;
    platform::Ref<DJTTheme> _goldTheme;
};
