#include "Classes/iOS/kit/DJTButton.h"

// The accessors are not key-value properties: a skin's "image" dictionary must reach the
// per-state handling of the themeable button.
const platform::ClassInfo& DJTButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTButton>("DJTButton", DJTThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTButton);

void DJTButton::setTitle(const std::string& title)
{
    platform::Button::setTitle(title, platform::ControlState::normal);
    if (state() != platform::ControlState::normal) setNeedsLayout();
}
