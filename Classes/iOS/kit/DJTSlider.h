#pragma once

#include "Classes/iOS/kit/DJTThemeableSlider.h"

/// The DJ screens' slider: it never jumps to a tap, and with `moveAnywhere` a finger that
/// landed off the thumb still moves it while the finger stays within 0.4 value units of the
/// value. Main thread.
class DJTSlider : public DJTThemeableSlider {
    QB_OBJECT(DJTSlider)
public:
    /// How far from the value a finger off the thumb may be and still move it.
    static constexpr float kMoveAnywhereReach = 0.4f;

    using DJTThemeableSlider::DJTThemeableSlider;

    bool moveAnywhere() const noexcept { return m_moveAnywhere; }
    void setMoveAnywhere(bool moveAnywhere) { m_moveAnywhere = moveAnywhere; }
    /// Whether the last touch landed on the thumb.
    bool touchBeganHighlighted() const noexcept { return m_touchBeganHighlighted; }
    /// The value the touch is over: the minimum plus its distance from the left edge in value
    /// units.
    float valueForTouch(const platform::Touch& touch) const;

    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;

protected:
    /// Records whether the touch that just began is on the thumb (the slider is highlighted).
    void noteTouchBegan() { m_touchBeganHighlighted = isHighlighted(); }
    /// Sets `value` and tells the targets.
    void changeValue(float value, platform::Event* event, bool animated = false);

private:
    bool m_moveAnywhere = true;
    bool m_touchBeganHighlighted = false;
};
