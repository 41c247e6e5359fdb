/*
 * Swaps the button's picture between play and pause as the playing flag changes. The constructor
 * and setPlaying take their pictures from transportImage, one for the normal and one for the
 * disabled state.
 */
#include "Pellucor/look/VQMediaPlayerTransportButton.h"

#include "Pellucor/look/VQTThemeImages.h"

#include "Platform/UI/Color.h"

namespace {

/// The picture of the playing or the stopped look, in the controls' grey (lighter when off).
platform::Ref<platform::Image> transportImage(bool playing, bool enabled = true)
{
    // Enabled is 67/255, about 0.26 on each channel; disabled is the much lighter 0.78.
    const platform::Ref<platform::Color> grey = enabled ? platform::Color::rgb(67.0 / 255.0, 67.0 / 255.0, 67.0 / 255.0) : platform::Color::white(0.78);
    return VQTThemeImages::templateImageNamed(playing ? "icon-pause" : "icon-play", *grey);
}

}  // namespace

const platform::ClassInfo& VQMediaPlayerTransportButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaPlayerTransportButton>("VQMediaPlayerTransportButton", VQMediaThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaPlayerTransportButton);

VQMediaPlayerTransportButton::VQMediaPlayerTransportButton()
{
    // Matches the initial `_playing` of false, so the play icon shows before setPlaying is first
    // called.
    setImage(transportImage(false), platform::ControlState::normal);
    setImage(transportImage(false, false), platform::ControlState::disabled);
}

void VQMediaPlayerTransportButton::setPlaying(bool playing)
{
    willChangeValueForKey("playing");
    _playing = playing;
    didChangeValueForKey("playing");
    setImage(transportImage(playing), platform::ControlState::normal);
    // Replaced together with the normal picture; otherwise a button disabled during playback would
    // show the earlier icon.
    setImage(transportImage(playing, false), platform::ControlState::disabled);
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
