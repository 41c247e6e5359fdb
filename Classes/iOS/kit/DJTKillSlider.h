#pragma once

#include "Classes/iOS/kit/DJTSlider.h"

#include <optional>

/// An EQ fader with a kill: a finger more than a thumb's width from the thumb, within the
/// three quarters of the track at its minimum end, holds the hidden kill control down until
/// it lifts. With `supportsUnkill`, a quick tap (at most 0.2 s) on the thumb of a fader at its
/// minimum presses the kill control once. Main thread.
class DJTKillSlider : public DJTSlider {
    QB_OBJECT(DJTKillSlider)
public:
    /// The share of the track at its maximum end where fingers always move the fader.
    static constexpr double kPlainShare = 0.25;
    static constexpr double kUnkillTapSeconds = 0.2;

    DJTKillSlider() : DJTKillSlider(platform::Rect{}) {}
    explicit DJTKillSlider(platform::Rect frame);

    const platform::Ref<platform::Control>& killControl() const noexcept { return m_killControl; }
    bool supportsUnkill() const noexcept { return m_supportsUnkill; }
    void setSupportsUnkill(bool supports) { m_supportsUnkill = supports; }

    void setThumbImage(platform::Ref<platform::Image> image, std::uint64_t state) override;
    void awakeFromNib() override;
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;
    void willMoveToWindow(platform::Window* window) override;

private:
    void endKill(platform::Event* event);

    platform::Ref<platform::Control> m_killControl;
    double m_knobSize = 0.0;
    std::optional<double> m_unkillEventTimestamp;
    bool m_killMouseDown = false;
    bool m_supportsUnkill = false;
};
