#pragma once

#include "Platform/UI/Control.h"

#include <memory>

namespace platform {
class Timer;
}

/// A vertical control with no looks of its own and a value in 0..1 (0.5 at rest): dragging
/// up raises it, a double tap resets it. While a finger is down an indicator view shows
/// instead of an overlay view; it fades out a second after the last touch ended. Main thread.
class DJTInvisibleSlider : public platform::Control {
    QB_OBJECT(DJTInvisibleSlider)
public:
    static constexpr float kRestValue = 0.5f;
    static constexpr float kFactorAtRest = 0.5f;
    static constexpr float kFactor = 0.2f;
    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kHideDelaySeconds = 1.0;

    using platform::Control::Control;
    ~DJTInvisibleSlider() override;

    float value() const noexcept { return m_value; }
    /// Sets the value, limited to 0..1; sends no event.
    void setValue(float value);
    bool isReset() const;
    /// Goes back to 0.5 and tells the targets.
    void reset();

    const platform::Ref<platform::View>& indicatorView() const noexcept { return m_indicatorView; }
    void setIndicatorView(platform::Ref<platform::View> view) { m_indicatorView = std::move(view); }
    const platform::Ref<platform::View>& overlayView() const noexcept { return m_overlayView; }
    void setOverlayView(platform::Ref<platform::View> view) { m_overlayView = std::move(view); }
    /// Fades the indicator out and the overlay in.
    void hideIndicatorView();

    void willMoveToWindow(platform::Window* window) override;
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;

private:
    void cancelPendingHide();

    platform::Ref<platform::View> m_indicatorView;
    platform::Ref<platform::View> m_overlayView;
    float m_value = kRestValue;
    bool m_touchHasMoved = false;
    std::shared_ptr<platform::Timer> m_pendingHide;
};
