/*
 * A label that holds its neighbours weakly and shifts them after the localizer has changed its
 * text. The localizer calls wasLocalizedWithOldFrame last, and that leads to followWidthChange,
 * which is static so that the adjusting button can share it.
 */
#include "Classes/core/QBTLocalizedAdjustingLabel.h"

#include "Platform/UI/Button.h"

const platform::ClassInfo& QBTLocalizedAdjustingLabel::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTLocalizedAdjustingLabel>("QBTLocalizedAdjustingLabel", Label::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTLocalizedAdjustingLabel);

void QBTLocalizedAdjustingLabel::setTitledElement(std::size_t index, const platform::Ref<platform::View>& element)
{
    if (index < kTitledElementCount) _titledElements[index] = element;
}

platform::Ref<platform::View> QBTLocalizedAdjustingLabel::titledElement(std::size_t index) const
{
    return index < kTitledElementCount ? _titledElements[index].lock() : nullptr;
}

void QBTLocalizedAdjustingLabel::wasLocalizedWithOldFrame(platform::Rect oldFrame)
{
    followWidthChange(*this, oldFrame, _titledElements, false);
}

void QBTLocalizedAdjustingLabel::followWidthChange(platform::View& view, platform::Rect oldFrame, const TitledElements& elements,
                                                   bool widenButtons)
{
    // An unchanged frame means the localizer did not resize the view, as with a text that has no
    // alignment character, so the fitting is done here.
    if (view.frame() == oldFrame) view.sizeToFit();
    const platform::Rect now = view.frame();
    // A positive shift means that edge moved left. From x 100, width 50 to x 100, width 80 the
    // shifts are 0 and -30: a neighbour at 160 goes to 190, one at 20 stays.
    const float leftShift = static_cast<float>(oldFrame.x - now.x);
    const float rightShift = static_cast<float>((oldFrame.x + oldFrame.width) - (now.x + now.width));
    // With both edges in place no button is widened either, even a narrower one.
    if (leftShift == 0 && rightShift == 0) return;
    const double oldRight = oldFrame.x + oldFrame.width;
    for (const auto& weak : elements) {
        const auto element = weak.lock();
        if (!element) continue;
        platform::Rect frame = element->frame();
        const bool besideLeftEdge = frame.x < oldRight;
        frame.x -= besideLeftEdge ? leftShift : rightShift;
        if (widenButtons && dynamic_cast<platform::Button*>(element.get()) && frame.width < now.width) {
            const double gained = now.width - frame.width;
            frame.width = now.width;
            // Growing happens to the right, so a button on the left is moved back by the gain: at
            // x 20, width 60, widened to 80, it goes to x 0 and still ends at 80.
            if (frame.x < oldRight) frame.x -= gained;
        }
        element->setFrame(frame);
    }
}
