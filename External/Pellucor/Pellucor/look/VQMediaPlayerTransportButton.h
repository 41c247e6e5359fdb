#pragma once
#include "Pellucor/look/VQMediaThemeableButton.h"

/// The play/pause button of the inline players: its playing look while `isPlaying`, given by
/// the control state bit 0x10000 in the theme's per-state values and, without them, by the
/// drawn play and pause pictures in the controls' grey.
class VQMediaPlayerTransportButton : public VQMediaThemeableButton {
    QB_OBJECT(VQMediaPlayerTransportButton)
public:
    static constexpr std::uint64_t kPlayingState = 0x10000;

    VQMediaPlayerTransportButton();

    bool isPlaying() const noexcept { return _playing; }
    /// Announces "playing" and asks for layout.
    void setPlaying(bool playing);
    const platform::Ref<platform::Color>& backgroundFillColor() const noexcept { return _fill; }
    void setBackgroundFillColor(platform::Ref<platform::Color> color);
    /// The control state with the playing bit added while playing.
    std::uint64_t controlState() const noexcept { return state() | (_playing ? kPlayingState : 0); }

private:
    bool _playing = false;
    platform::Ref<platform::Color> _fill;
};
