/*
 * Spreads a style set over the button by control state. The theme's set and a set given directly
 * both pass through setStyles, which hands each entry to the base's key-path setting. A key the
 * button does not define comes back to takeStyleValue, which splits its dictionary into one
 * setStateValue call per state.
 */
#include "Pellucor/look/VQMediaThemeableButton.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"

const platform::ClassInfo& VQMediaThemeableButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaThemeableButton>("VQMediaThemeableButton", platform::Button::staticClassInfo())
                                 .property(themeStyleNameKey(), &VQMediaThemeableButton::themeStyleName, &VQMediaThemeableButton::setThemeStyleName)
                                 .property(platform::Key("styles"), &VQMediaThemeableButton::styles, &VQMediaThemeableButton::setStyles);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableButton);

void VQMediaThemeableButton::setStyles(const platform::Value& styles)
{
    _styles = styles;
    // Any value other than a dictionary is kept but leaves the button's look as it was.
    if (_styles.isDictionary()) applyStyleSet(_styles.asDictionary());
}

void VQMediaThemeableButton::applyThemeStyle()
{
    // Without a name nothing happens here, so a set given directly to the button is not replaced
    // by an empty one.
    if (!themeStyleName().isNoneOrNull()) setStyles(currentStyleSet());
}

void VQMediaThemeableButton::takeStyleValue(const platform::Value& value, const platform::Key& key)
{
    // A "titleColor" entry with the keys "0" and "1" becomes two calls, one for state 0 and one
    // for state 1.
    VQMediaThemeStyling::forEachState(value, [&](std::uint64_t state, const platform::Value& entry) { setStateValue(key.name(), state, entry); });
}

void VQMediaThemeableButton::setStateValue(const std::string& name, std::uint64_t state, const platform::Value& entry)
{
    if (name == "image") setImage(platform::Ref<platform::Image>(entry.as<platform::Image>()), state);
    else if (name == "backgroundImage") setBackgroundImage(platform::Ref<platform::Image>(entry.as<platform::Image>()), state);
    else if (name == "titleColor") setTitleColor(platform::Ref<platform::Color>(entry.as<platform::Color>()), state);
}
