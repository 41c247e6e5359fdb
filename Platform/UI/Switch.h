#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Control.h"

namespace platform {

/// An on/off switch of 51 × 31 points: a rounded track, green while on, with a white knob at
/// the end it stands for. A tap (touch up inside) turns it over and sends value changed;
/// setting it from code sends nothing. Main thread.
class PLATFORM_API Switch : public Control {
    QB_OBJECT(Switch)
public:
    static inline const Key kOn{"on"};
    static constexpr Size kSize{51.0, 31.0};

    Switch();
    explicit Switch(Rect frame);

    bool isOn() const noexcept { return _on; }
    void setOn(bool on, bool animated = false);

    Size sizeThatFits(Size size) const override { return kSize; }
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    void stateDidChange() override { setNeedsDisplay(); }

private:
    bool _on = false;
};

}  // namespace platform
