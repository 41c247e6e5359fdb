/*
 * Registers the slider with its theme style name as a property set by key, and turns a skin's
 * per-state thumb images into one thumb call per state.
 */
#include "Classes/iOS/kit/DJTThemeableSlider.h"

const platform::ClassInfo& DJTThemeableSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTThemeableSlider>("DJTThemeableSlider", platform::Slider::staticClassInfo())
                                 .property(themeStyleNameKey(), &DJTThemeableSlider::themeStyleName, &DJTThemeableSlider::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(DJTThemeableSlider);

void DJTThemeableSlider::takeStyleValue(const platform::Value& value, const platform::Key& key)
{
    // Style values under other keys end here without effect.
    if (key.name() != "thumbImage") return;
    DJTThemeStyling::forEachState(value, [this](std::uint64_t state, const platform::Value& image) {
        setThumbImage(platform::retained(image.as<platform::Image>()), state);
    });
}
