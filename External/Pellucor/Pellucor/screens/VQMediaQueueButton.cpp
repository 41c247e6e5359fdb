/*
 * Keeps a button's pictures in a resting and a selected colour by redrawing the images it holds
 * for its states. New colours and a newly applied theme style, which may bring new pictures, both
 * end in the same tinting pass.
 */
#include "Pellucor/screens/VQMediaQueueButton.h"

#include "Pellucor/look/VQTImageExtensions.h"

const platform::ClassInfo& VQMediaQueueButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaQueueButton>("VQMediaQueueButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaQueueButton);

void VQMediaQueueButton::setTintColors(platform::Ref<platform::Color> rest, platform::Ref<platform::Color> selected)
{
    _rest = std::move(rest);
    _selected = std::move(selected);
    tintImages();
}

void VQMediaQueueButton::applyThemeStyle()
{
    VQMediaThemeableButton::applyThemeStyle();
    tintImages();
}

void VQMediaQueueButton::tintImages()
{
    // Tinting keeps a picture's coverage, so a picture tinted before takes the new colour.
    const auto tint = [this](std::uint64_t state, const platform::Ref<platform::Color>& color) {
        const platform::Ref<platform::Image> image = imageForState(state);
        // A state without a picture or a colour is left alone, so a theme may be applied before
        // any colours are set.
        if (image && color) setImage(tintedImageWithColor(*image, *color), state);
    };
    tint(platform::ControlState::normal, _rest);
    tint(platform::ControlState::selected, _selected);
    tint(platform::ControlState::selected | platform::ControlState::highlighted, _selected);
}
