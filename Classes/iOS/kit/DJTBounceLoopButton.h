#pragma once

#include "Classes/iOS/kit/DJTStyledStateButton.h"

/// A pad of a row of sibling pads that one finger slides across: every pad the finger reaches
/// is highlighted and gets touch down, every pad it leaves or lifts from gets touch up
/// outside. Main thread.
class DJTBounceLoopButton : public DJTStyledStateButton {
    QB_OBJECT(DJTBounceLoopButton)
public:
    using DJTStyledStateButton::DJTStyledStateButton;

    /// Releases the pad the finger is on: no highlight, touch up outside, forgotten.
    void untouchCurrentButton();

    bool continueTrackingWithTouch(platform::Touch& touch, platform::Event* event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;

private:
    platform::Weak<platform::Button> m_currentButton;
};
