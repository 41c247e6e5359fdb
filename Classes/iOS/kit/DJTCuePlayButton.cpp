/*
 * Lets a finger slide from the cue button to the play button and start it by lifting there.
 */
#include "Classes/iOS/kit/DJTCuePlayButton.h"

const platform::ClassInfo& DJTCuePlayButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTCuePlayButton>("DJTCuePlayButton", DJTThemeableButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTCuePlayButton);

void DJTCuePlayButton::endTrackingWithTouch(platform::Touch* touch, platform::Event* event)
{
    if (touch != nullptr && m_playButton && m_playButton->hitTest(touch->locationInView(m_playButton.get()), event)) {
        // A second reference keeps the button alive even if one of its actions sets another play
        // button.
        const platform::Ref<platform::Button> play = m_playButton;
        play->sendActionsForControlEvents(platform::ControlEvent::touchDown, event);
        play->sendActionsForControlEvents(platform::ControlEvent::touchUpInside, event);
    }
    DJTThemeableButton::endTrackingWithTouch(touch, event);
}
