/*
 * Flips a stored flag when a touch ends inside the control, and draws the track and knob from that
 * flag and the control's state. `setOn` stores and redraws without sending an event; the touch
 * handler sends it.
 */
#include "Platform/UI/Switch.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/Path.h"
#include "Platform/UI/Touch.h"

#include <algorithm>

namespace platform {

const ClassInfo& Switch::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Switch>("Switch", Control::staticClassInfo())
                                 .readOnly(kOn, &Switch::isOn);
    return info;
}

QB_REGISTER_CLASS(Switch);

Switch::Switch() : Switch(Rect{0.0, 0.0, kSize.width, kSize.height}) {}

Switch::Switch(Rect frame) : Control(frame)
{
    setOpaque(false);
    setDrawsContent(true);
}

void Switch::setOn(bool on, bool)
{
    if (_on == on) return;
    const ChangeNotice notice(*this, kOn);
    _on = on;
    setNeedsDisplay();
}

void Switch::endTrackingWithTouch(Touch* touch, Event*)
{
    // A missing touch, a disabled switch or a finger lifted outside leaves the flag as it was.
    if (touch == nullptr || !isEnabled() || !pointInside(touch->locationInView(this), nullptr)) return;
    setOn(!_on, true);
    sendActionsForControlEvents(ControlEvent::valueChanged);
}

void Switch::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect box = bounds();
    const double height = std::min(box.height, kSize.height);
    // The track is centred vertically, starts at the left and never outgrows `kSize`: bounds of 51
    // by 31 give 49 by 29 at (1, 1).
    const Rect track{box.x + 1.0, box.midY() - height / 2.0 + 1.0, std::max(0.0, std::min(box.width, kSize.width) - 2.0),
                     height - 2.0};
    context.setAlpha(isEnabled() ? 1.0 : 0.5);
    context.setFillColor(_on ? *Color::rgb(0.3, 0.85, 0.39) : *Color::white(isHighlighted() ? 0.82 : 0.88));
    context.fillPath(Path::roundedRect(track, track.height / 2.0));
    const double knob = track.height - 4.0;
    // A gap of 2 points surrounds the knob: in that track it is 25 wide, at x = 23 when on and 3
    // when off.
    const Rect knobRect{_on ? track.maxX() - knob - 2.0 : track.x + 2.0, track.y + 2.0, knob, knob};
    context.setFillColor(*Color::whiteColor());
    context.fillEllipse(knobRect);
}

}  // namespace platform
