/*
 * A button that remembers up to four neighbours weakly and, once localized, passes its old frame
 * to the label class's shared layout routine, with button widening switched on.
 */
#include "Classes/core/QBTLocalizedAdjustingButton.h"

const platform::ClassInfo& QBTLocalizedAdjustingButton::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTLocalizedAdjustingButton>("QBTLocalizedAdjustingButton", Button::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBTLocalizedAdjustingButton);

void QBTLocalizedAdjustingButton::setTitledElement(std::size_t index, const platform::Ref<platform::View>& element)
{
    if (index < QBTLocalizedAdjustingLabel::kTitledElementCount) _titledElements[index] = element;
}

platform::Ref<platform::View> QBTLocalizedAdjustingButton::titledElement(std::size_t index) const
{
    // The bounds test comes first; an index past the end and a neighbour that no longer exists
    // both give null.
    return index < QBTLocalizedAdjustingLabel::kTitledElementCount ? _titledElements[index].lock() : nullptr;
}

void QBTLocalizedAdjustingButton::wasLocalizedWithOldFrame(platform::Rect oldFrame)
{
    QBTLocalizedAdjustingLabel::followWidthChange(*this, oldFrame, _titledElements, true);
}
