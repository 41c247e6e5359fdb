#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"

/// A label that the library's theme styles by its `themeStyleName`. Its set names plain keys
/// (no key paths), a null among them becomes nil; the sets of its parents reach its colour and
/// font as "themeableTextColor" and "themeableFont". Main thread.
class VQMediaThemeableLabel : public VQMediaThemeable<platform::Label> {
    QB_OBJECT(VQMediaThemeableLabel)
public:
    using VQMediaThemeable::VQMediaThemeable;

    platform::Ref<platform::Color> themeableTextColor() const { return textColor(); }
    /// Sets the text colour and redraws.
    void setThemeableTextColor(platform::Ref<platform::Color> color);
    platform::Ref<platform::Font> themeableFont() const { return font(); }
    /// Sets the font and redraws.
    void setThemeableFont(platform::Ref<platform::Font> font);

protected:
    void applyStyleSet(const platform::ValueDictionary& set) override;
};
