#pragma once
#include "Platform/UI/Control.h"

/// An on/off switch of the list panels: a rounded track, green while on, with its knob at the
/// right; a tap flips it and sends `valueChanged`. Main thread.
class DJTPanelSwitch : public platform::Control {
    QB_OBJECT(DJTPanelSwitch)
public:
    static constexpr double kWidth = 51.0;
    static constexpr double kHeight = 31.0;

    DJTPanelSwitch();

    bool isOn() const noexcept { return _on; }
    void setOn(bool on, bool animated = false);

    void endTrackingWithTouch(platform::Touch* touch, platform::Event* event) override;
    void layoutSubviews() override;
    platform::Size sizeThatFits(platform::Size) const override { return {kWidth, kHeight}; }

private:
    bool _on = false;
    platform::Ref<platform::View> _knob;
};
