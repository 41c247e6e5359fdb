#pragma once

#include "Classes/iOS/kit/DJTSlider.h"

#include <cmath>

/// A slider that a double tap puts back to its reset value (the value it had when it was
/// made or loaded, unless set). Main thread.
class DJTResettingSlider : public DJTSlider {
    QB_OBJECT(DJTResettingSlider)
public:
    DJTResettingSlider() : DJTResettingSlider(platform::Rect{}) {}
    explicit DJTResettingSlider(platform::Rect frame) : DJTSlider(frame), m_resetValue(value()) {}

    float resetValue() const noexcept { return m_resetValue; }
    void setResetValue(float value) { m_resetValue = value; }
    bool isReset() const { return std::fabs(value() - m_resetValue) < 0.001f; }
    /// Animates to the reset value and tells the targets.
    void reset();
    /// Resets when `touches` is one touch that ended as the second (or later) tap.
    void detectResetTouches(const platform::TouchSet& touches);

    void awakeFromNib() override;
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;

protected:
    /// A fine adjustment moved the value: this touch is no tap.
    void noteTouchesMoved() { m_touchesMoved = true; }

private:
    float m_resetValue;
    bool m_touchesMoved = false;
};
