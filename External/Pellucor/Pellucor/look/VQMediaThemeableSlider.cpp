/*
 * Describes the slider for access by key and turns per-state style entries into track and thumb
 * images. An entry whose key the slider does not define arrives in takeStyleValue, which sets one
 * image for each state in the entry's dictionary.
 */
#include "Pellucor/look/VQMediaThemeableSlider.h"

#include "Platform/UI/Image.h"

const platform::ClassInfo& VQMediaThemeableSlider::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaThemeableSlider>("VQMediaThemeableSlider", platform::Slider::staticClassInfo())
                                 .property(themeStyleNameKey(), &VQMediaThemeableSlider::themeStyleName, &VQMediaThemeableSlider::setThemeStyleName);
    return info;
}

QB_REGISTER_CLASS(VQMediaThemeableSlider);

void VQMediaThemeableSlider::takeStyleValue(const platform::Value& value, const platform::Key& key)
{
    const std::string& name = key.name();
    VQMediaThemeStyling::forEachState(value, [&](std::uint64_t state, const platform::Value& entry) {
        const platform::Ref<platform::Image> image(entry.as<platform::Image>());
        // A "thumbImage" entry with the keys "0" and "1" sets two thumb images; a name outside
        // these three changes nothing.
        if (name == "minimumTrackImage") setMinimumTrackImage(image, state);
        else if (name == "maximumTrackImage") setMaximumTrackImage(image, state);
        else if (name == "thumbImage") setThumbImage(image, state);
    });
}
