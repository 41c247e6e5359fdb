/*
 * Adds to the themeable button the per-state values that applyTo() hands over one key at a time.
 * Each dictionary is split by forEachState() into one setter call per state; no setter is called
 * for states the dictionary leaves out, and a value that is not a dictionary changes nothing.
 */
#include "Classes/iOS/kit/DJTThemeableButton.h"

const platform::ClassInfo& DJTThemeableButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTThemeableButton>("DJTThemeableButton", platform::Button::staticClassInfo())
                                 .property(themeStyleNameKey(), &DJTThemeableButton::themeStyleName, &DJTThemeableButton::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(DJTThemeableButton);

void DJTThemeableButton::takeStyleValue(const platform::Value& value, const platform::Key& key)
{
    // A key other than the three compared below is dropped without an error.
    const std::string& name = key.name();
    if (name == "image") {
        DJTThemeStyling::forEachState(value, [this](std::uint64_t state, const platform::Value& image) {
            setImage(platform::retained(image.as<platform::Image>()), state);
        });
    } else if (name == "backgroundImage") {
        DJTThemeStyling::forEachState(value, [this](std::uint64_t state, const platform::Value& image) {
            setBackgroundImage(platform::retained(image.as<platform::Image>()), state);
        });
    } else if (name == "titleColor") {
        DJTThemeStyling::forEachState(value, [this](std::uint64_t state, const platform::Value& color) {
            setTitleColor(platform::retained(color.as<platform::Color>()), state);
        });
    }
}
