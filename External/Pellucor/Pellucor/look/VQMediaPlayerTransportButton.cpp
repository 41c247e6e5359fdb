#include "Pellucor/look/VQMediaPlayerTransportButton.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

const platform::ClassInfo& VQMediaPlayerTransportButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPlayerTransportButton>("VQMediaPlayerTransportButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaPlayerTransportButton);

VQMediaPlayerTransportButton::VQMediaPlayerTransportButton()
{
    titleLabel()->setFont(platform::Font::systemFont(12.0));
    setTitle(platform::LocalizedStrings::main().localizedString("Play"), platform::ControlState::normal);
    setTitleColor(platform::Color::rgb(67.0 / 255.0, 67.0 / 255.0, 67.0 / 255.0), platform::ControlState::normal);
    setTitleColor(platform::Color::white(0.75), platform::ControlState::disabled);
}

void VQMediaPlayerTransportButton::setPlaying(bool playing)
{
    willChangeValueForKey("playing");
    _playing = playing;
    didChangeValueForKey("playing");
    setTitle(platform::LocalizedStrings::main().localizedString(playing ? "Pause" : "Play"), platform::ControlState::normal);
    setNeedsLayout();
}

void VQMediaPlayerTransportButton::setBackgroundFillColor(platform::Ref<platform::Color> color)
{
    willChangeValueForKey("backgroundFillColor");
    _fill = std::move(color);
    didChangeValueForKey("backgroundFillColor");
    setBackgroundColor(_fill);
    setNeedsDisplay();
}
