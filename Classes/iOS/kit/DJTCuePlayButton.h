#pragma once

#include "Classes/iOS/kit/DJTThemeableButton.h"

/// The cue button of a deck, which plays when the finger that held it lifts over the deck's
/// play button: that button then gets touch down and touch up inside, as if tapped. Main thread.
class DJTCuePlayButton : public DJTThemeableButton {
    QB_OBJECT(DJTCuePlayButton)
public:
    using DJTThemeableButton::DJTThemeableButton;

    platform::Ref<platform::Button> playButton() const { return m_playButton; }
    void setPlayButton(platform::Ref<platform::Button> button) { m_playButton = std::move(button); }

    void endTrackingWithTouch(platform::Touch* touch, platform::Event* event) override;

private:
    platform::Ref<platform::Button> m_playButton;
};
