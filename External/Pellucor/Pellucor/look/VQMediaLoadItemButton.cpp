/*
 * Gives the button a picture for its normal state as soon as it is made, tinted with an even grey
 * of 67/255, about 0.26 per channel; an image set later for that state replaces it.
 */
#include "Pellucor/look/VQMediaLoadItemButton.h"

#include "Pellucor/look/VQTThemeImages.h"

#include "Platform/UI/Color.h"

const platform::ClassInfo& VQMediaLoadItemButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaLoadItemButton>("VQMediaLoadItemButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaLoadItemButton);

VQMediaLoadItemButton::VQMediaLoadItemButton()
{
    // Without a theme's images: the drawn load picture in the controls' grey.
    setImage(VQTThemeImages::templateImageNamed("icon-load-song", *platform::Color::rgb(67.0 / 255.0, 67.0 / 255.0, 67.0 / 255.0)),
             platform::ControlState::normal);
}
