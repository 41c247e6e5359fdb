/*
 * Draws an on/off switch from a coloured track and a knob view, with `_on` as the state that both
 * colour and knob position follow. A touch released inside flips it with animation and then
 * reports the change; setting it from code reports nothing.
 */
#include "Classes/iOS/screens/DJTPanelSwitch.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Layer.h"

const platform::ClassInfo& DJTPanelSwitch::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTPanelSwitch>("DJTPanelSwitch", platform::Control::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTPanelSwitch);

DJTPanelSwitch::DJTPanelSwitch()
{
    setFrame({0.0, 0.0, kWidth, kHeight});
    layer()->setCornerRadius(kHeight / 2.0);
    layer()->setBorderWidth(1.0);
    layer()->setBorderColor(platform::Color::white(0.85));
    _knob = platform::make<platform::View>();
    _knob->setBackgroundColor(platform::Color::whiteColor());
    _knob->layer()->setCornerRadius((kHeight - 4.0) / 2.0);
    _knob->layer()->setBorderWidth(0.5);
    _knob->layer()->setBorderColor(platform::Color::white(0.7));
    _knob->setUserInteractionEnabled(false);
    addSubview(_knob);
    // Needs the knob to exist already, since `setOn` lays it out.
    setOn(false);
}

void DJTPanelSwitch::setOn(bool on, bool animated)
{
    // Stored before the animation, so the new value can be read at once.
    _on = on;
    const auto show = [this] {
        setBackgroundColor(_on ? platform::Color::hsb(135.0 / 360.0, 0.75, 0.85) : platform::Color::white(0.93));
        layoutSubviews();
    };
    if (animated) platform::View::animate(0.2, show);
    else show();
}

void DJTPanelSwitch::endTrackingWithTouch(platform::Touch* /*touch*/, platform::Event* event)
{
    // Releasing outside cancels: no flip and no event.
    if (!isTouchInside()) return;
    setOn(!_on, true);
    sendActionsForControlEvents(platform::ControlEvent::valueChanged, event);
}

void DJTPanelSwitch::layoutSubviews()
{
    const platform::Rect box = bounds();
    const double side = box.height - 4.0;
    // In a 50 by 30 box the knob is 26 wide, at x 2 when off and 22 when on.
    _knob->setFrame({_on ? box.width - side - 2.0 : 2.0, 2.0, side, side});
}
