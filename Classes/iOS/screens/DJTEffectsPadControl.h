#pragma once
#include "Platform/UI/EdgeInsets.h"
#include "Platform/UI/ImageView.h"

namespace platform {
class Button;
class Layer;
class Slider;
class Touch;
}  // namespace platform

/// The XY pad of the effect and loop pages: a finger on it presses the hidden touch control,
/// its horizontal place moves the hidden x control (0 at the left, 1 at the right of the
/// value area inside the touch insets) and its vertical place the hidden y control (1 at the
/// top, 0 at the bottom). An indicator shows the finger. When the last finger lifts, the pad
/// leaves its window or the touch is cancelled, the touch control is released, x goes back
/// to its value before the touch and y to the middle. The hidden controls are never on
/// screen: bindings are attached to them. Main thread.
class DJTEffectsPadControl : public platform::ImageView {
    QB_OBJECT(DJTEffectsPadControl)
public:
    DJTEffectsPadControl() : DJTEffectsPadControl(platform::Rect{}) {}
    explicit DJTEffectsPadControl(platform::Rect frame);
    ~DJTEffectsPadControl() override;

    const platform::Ref<platform::Button>& touchEventControl() const noexcept { return m_touchEventControl; }
    const platform::Ref<platform::Slider>& xEventControl() const noexcept { return m_xEventControl; }
    const platform::Ref<platform::Slider>& yEventControl() const noexcept { return m_yEventControl; }
    const platform::EdgeInsets& touchInsets() const noexcept { return m_touchInsets; }
    void setTouchInsets(platform::EdgeInsets insets) { m_touchInsets = insets; }
    const platform::Ref<platform::Layer>& touchIndicator() const noexcept { return m_touchIndicator; }
    bool isTouched() const noexcept { return static_cast<bool>(m_activeTouch.lock()); }

    /// A point of the pad as (x, y) values, each clamped to 0…1; and back, unclamped.
    platform::Point valueForLocation(platform::Point location) const;
    platform::Point locationForValue(platform::Point value) const;
    void updatePositionForcingUpdate(bool force);
    void resetControls();

    void awakeFromNib() override;
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;
    void willMoveToWindow(platform::Window* window) override;

private:
    bool holdsActiveTouch(const platform::TouchSet& touches) const;

    float m_xStartValue = 0.0f;
    platform::Ref<platform::Layer> m_touchIndicator;
    platform::Weak<platform::Touch> m_activeTouch;
    platform::Ref<platform::Button> m_touchEventControl;
    platform::Ref<platform::Slider> m_xEventControl;
    platform::Ref<platform::Slider> m_yEventControl;
    platform::EdgeInsets m_touchInsets;
};
