#pragma once

#include "Classes/iOS/kit/DJTResettingSlider.h"

/// The crossfader. A finger that lands well away from the thumb cuts: the hidden cut control
/// is pressed until the finger lifts (a fader in the middle first moves a step towards the
/// other side); if that finger then moves 30 points sideways before 60 up or down, the fader
/// follows it, and the value it reached is set again after the cut. Main thread.
class DJTMixerSlider : public DJTResettingSlider {
    QB_OBJECT(DJTMixerSlider)
public:
    /// How far from the value (in value units) a landing finger cuts.
    static constexpr float kCutDistance = 0.3f;
    static constexpr double kHorizontalMove = 30.0;
    static constexpr double kVerticalMove = 60.0;

    DJTMixerSlider() : DJTMixerSlider(platform::Rect{}) {}
    explicit DJTMixerSlider(platform::Rect frame);

    /// Carries the cut's touch down and touch up events; never shown.
    const platform::Ref<platform::Control>& cutControl() const noexcept { return m_cutControl; }

    void awakeFromNib() override;
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesCancelled(const platform::TouchSet& touches, platform::Event& event) override;
    void willMoveToWindow(platform::Window* window) override;

private:
    void endCut(std::uint64_t controlEvent, platform::Event* event);

    platform::Ref<platform::Control> m_cutControl;
    bool m_touchMovedHorizontal = false;
    bool m_touchMovedVertical = false;
    platform::Point m_touchMovedDelta;
};
