#include "Pellucor/look/VQMediaLoadItemButton.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

const platform::ClassInfo& VQMediaLoadItemButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaLoadItemButton>("VQMediaLoadItemButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaLoadItemButton);

VQMediaLoadItemButton::VQMediaLoadItemButton()
{
    titleLabel()->setFont(platform::Font::systemFont(12.0));
    setTitle(platform::LocalizedStrings::main().localizedString("Load"), platform::ControlState::normal);
    setTitleColor(platform::Color::rgb(67.0 / 255.0, 67.0 / 255.0, 67.0 / 255.0), platform::ControlState::normal);
}
