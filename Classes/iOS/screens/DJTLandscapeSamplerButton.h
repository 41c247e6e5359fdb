#pragma once
#include "Classes/iOS/kit/DJTStyledStateButton.h"

#include "Platform/Foundation/Weak.h"

class DJTLandscapeViewController;

/// The landscape screen's sampler button: a tap opens or closes the sampler on both sides, a
/// drag sideways from it pushes one deck aside (the screen follows the finger and settles the
/// side when it lifts). A drag is no tap: the button's own action stays out of it. Main thread.
class DJTLandscapeSamplerButton final : public DJTStyledStateButton {
    QB_OBJECT(DJTLandscapeSamplerButton)
public:
    using DJTStyledStateButton::DJTStyledStateButton;

    /// The screen whose decks a drag pushes aside.
    void setScreen(platform::Weak<DJTLandscapeViewController> screen) { _screen = std::move(screen); }

    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;

private:
    platform::Weak<DJTLandscapeViewController> _screen;
    double _start = 0.0, _last = 0.0, _lastTime = 0.0, _velocity = 0.0;
    bool _dragged = false;
};
