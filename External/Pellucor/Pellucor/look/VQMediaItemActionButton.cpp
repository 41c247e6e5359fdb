/*
 * Registers the button's class under its name as a child of Button, adding no properties.
 */
#include "Pellucor/look/VQMediaItemActionButton.h"

const platform::ClassInfo& VQMediaItemActionButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemActionButton>("VQMediaItemActionButton", platform::Button::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaItemActionButton);
