/*
 * Shows a deck's BPM text with an optional suffix and opens that deck's BPM panel when a touch
 * lifts inside the label. The deck number comes from the view's tag or the setter and is read only
 * at the lift, so it has to be set before the first tap. The arrow direction is likewise handed
 * over as it stands at that moment.
 */
#include "Classes/iOS/kit/DJTBPMLabel.h"

#include "Classes/core/QBTPopoverPresenter.h"
#include "Classes/iOS/screens/DJTBPMPanelViewController.h"
#include "Platform/UI/Touch.h"

const platform::ClassInfo& DJTBPMLabel::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTBPMLabel>("DJTBPMLabel", QBTStyledLabel::staticClassInfo())
            .property(kTextSuffix, &DJTBPMLabel::textSuffix, &DJTBPMLabel::setTextSuffix)
            .property(kPopoverArrowDirection, &DJTBPMLabel::popoverArrowDirection, &DJTBPMLabel::setPopoverArrowDirection);
    return info;
}

QB_REGISTER_CLASS(DJTBPMLabel);

void DJTBPMLabel::awakeFromNib()
{
    QBTStyledLabel::awakeFromNib();
    // Other tags leave the number as it was, 0 unless it was set.
    if (tag() == 1 || tag() == 2) m_turntableNumber = static_cast<std::int32_t>(tag());
    // Replaces a direction set earlier, so another one has to be set after this call.
    m_popoverArrowDirection = kArrowDown;
    setTextContentMode(platform::ContentMode::center);
}

platform::Ref<platform::AttributedString> DJTBPMLabel::formatTextIsAlternate(const platform::Value& text, bool isAlternate) const
{
    auto formatted = QBTStyledLabel::formatTextIsAlternate(text, isAlternate);
    if (!formatted || isAlternate || !m_textSuffix) return formatted;
    return formatted->appending(*m_textSuffix);
}

void DJTBPMLabel::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    QBTStyledLabel::touchesEnded(touches, event);
    if (touches.empty() || !bounds().contains(touches.front()->locationInView(this))) return;
    const auto presenter = QBTPopoverPresenter::applicationPresenter().lock();
    if (!presenter) return;
    // Copied so that the factory holds a number and not the label.
    const std::int32_t deck = m_turntableNumber;
    presenter->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(
        [deck]() -> platform::Ref<platform::ViewController> { return platform::make<DJTBPMPanelViewController>(deck); },
        bounds().insetBy(12.0, 9.0), *this, m_popoverArrowDirection, /*customPopover=*/true);
}
