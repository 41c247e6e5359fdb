#pragma once
#include "Classes/iOS/kit/DJTStyledStateButton.h"

/// A momentary effect button of the instant page: held, it sounds; a finger that slides off
/// it onto a sibling of its row hands the effect over, so exactly one is held at a time and
/// lifting anywhere releases the last. Main thread.
class DJTInstantEffectButton : public DJTStyledStateButton {
    QB_OBJECT(DJTInstantEffectButton)
public:
    using DJTStyledStateButton::DJTStyledStateButton;

    /// Releases the button the sliding finger holds: un-highlights it with a touch up outside.
    void untouchCurrentButton();
    platform::Button* currentButton() const noexcept { return m_currentButton.lock().get(); }

    bool continueTrackingWithTouch(platform::Touch& touch, platform::Event* event) override;
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;

private:
    platform::Weak<platform::Button> m_currentButton;
};
