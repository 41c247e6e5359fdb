/*
 * Applies a style set to the label by whole keys and leads the two themeable properties into the
 * label's own colour and font. Only the walk over the set differs from the base here; following
 * theme changes and looking the set up stay with the base.
 */
#include "Pellucor/look/VQMediaThemeableLabel.h"

const platform::ClassInfo& VQMediaThemeableLabel::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaThemeableLabel>("VQMediaThemeableLabel", platform::Label::staticClassInfo())
                                 .property(themeStyleNameKey(), &VQMediaThemeableLabel::themeStyleName, &VQMediaThemeableLabel::setThemeStyleName)
                                 .property(platform::Key("themeableTextColor"), &VQMediaThemeableLabel::themeableTextColor,
                                           &VQMediaThemeableLabel::setThemeableTextColor)
                                 .property(platform::Key("themeableFont"), &VQMediaThemeableLabel::themeableFont,
                                           &VQMediaThemeableLabel::setThemeableFont);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableLabel);

void VQMediaThemeableLabel::setThemeableTextColor(platform::Ref<platform::Color> color)
{
    setTextColor(std::move(color));
    setNeedsDisplay();
}

void VQMediaThemeableLabel::setThemeableFont(platform::Ref<platform::Font> font)
{
    setFont(std::move(font));
    setNeedsDisplay();
}

void VQMediaThemeableLabel::applyStyleSet(const platform::ValueDictionary& set)
{
    // A key such as "a.b" is looked up as one key, not walked as a path; a null is swapped for an
    // empty value first.
    for (const auto& [key, value] : set) setValueForKey(value.isNull() ? platform::Value() : value, platform::Key(key));
}
