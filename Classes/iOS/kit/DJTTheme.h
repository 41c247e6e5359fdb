#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"

#include <optional>

#include <string>

/// One skin: a resource bundle of images, and the style sets made from them once the skin is
/// first chosen. Key-value lookup of a key that is not one of its own properties answers the
/// style set of that name (none when there is no such set): this is how views read sets.
/// The default, red and gold skins are subclasses that add their colours. Owned by the skin
/// manager's list; main thread.
class DJTTheme : public platform::Object {
    QB_OBJECT(DJTTheme)
public:
    static inline const platform::Key kName{"name"};
    static inline const platform::Key kIconName{"iconName"};
    static inline const platform::Key kAttributedName{"attributedName"};
    static inline const platform::Key kLoaded{"loaded"};

    /// The skin of `bundle`; loads no image yet.
    explicit DJTTheme(platform::Bundle bundle);

    const platform::Bundle& bundle() const noexcept { return _bundle; }
    /// The bundle's "DJTThemeName": the skin's identity for saving and lookup; empty without.
    std::string name() const;
    /// The bundle's "DJTThemeAttributedName" read as HTML, cached once read; null without one.
    platform::Ref<platform::AttributedString> attributedName();
    /// The icon's image name: the bundle folder's name, "/", and the bundle's "DJTThemeIconName".
    std::string iconName() const;

    bool isLoaded() const noexcept { return _loaded; }
    void setLoaded(bool loaded) { _loaded = loaded; }
    /// The style sets by name.
    const platform::ValueDictionary& styles() const noexcept { return _styles; }
    /// Stores every style set: the shared sets first, then (in the skin classes) their colours.
    virtual void loadTheme();

    platform::Value valueForUndefinedKey(const platform::Key& key) override;

protected:
    /// The colours a skin class gives its six colour sets.
    struct Palette {
        platform::Ref<platform::Color> toolsBackground;
        platform::Ref<platform::Color> toolBarBackground;
        platform::Ref<platform::Color> toolBarTitleSelected;
        platform::Ref<platform::Color> toolBarTitleSelectedPressed;
        platform::Ref<platform::Color> autoLoopSelected;
        platform::Ref<platform::Color> autoLoopSelectedPressed;
        platform::Ref<platform::Color> samplePackText;
        platform::Ref<platform::Color> slipModeShadow;
        platform::Ref<platform::Color> slipModeTitle;
        platform::Ref<platform::Color> slipModeTitleActive;
    };
    /// Stores `set` under `name`, replacing a set of that name.
    void storeSet(const std::string& name, platform::ValueDictionary set);
    /// Stores the colour sets of `palette` (after the shared sets).
    void storeColorSets(const Palette& palette);

private:
    platform::Value info(const std::string& key) const;
    platform::Value imageOf(const std::string& file, bool fourInch, bool resizable) const;

    platform::Bundle _bundle;
    mutable std::optional<platform::ValueDictionary> _info;
    platform::ValueDictionary _styles;
    platform::Ref<platform::AttributedString> _attributedName;
    bool _loaded = false;
};
