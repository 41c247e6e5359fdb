#pragma once

#include "Classes/iOS/kit/DJTSlider.h"

/// A two-position switch drawn as a slider from 0 (off) to 1 (on): a tap flips it, a drag
/// snaps to the nearer end. Main thread.
class DJTSwitchSlider : public DJTSlider {
    QB_OBJECT(DJTSwitchSlider)
public:
    DJTSwitchSlider() : DJTSwitchSlider(platform::Rect{}) {}
    explicit DJTSwitchSlider(platform::Rect frame);

    bool isOn() const { return value() > 0.5f; }
    /// Moves to 1 or 0; sends no event.
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated) { setValueAnimated(on ? 1.0f : 0.0f, animated); }

    bool beginTrackingWithTouch(platform::Touch& touch, platform::Event* event) override;
    bool continueTrackingWithTouch(platform::Touch& touch, platform::Event* event) override;
    // The switch settles after the plain slider's end of a touch, which would undo a change
    // made during it.
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;

private:
    bool m_wasOnWhenTouchBegan = false;
    bool m_touchDidMove = false;
    bool m_tracking = false;
};
