/*
 * Shows one message label centred on a white view and passes a finished touch to the delegate when
 * tapping away is switched on. Both constructors build the label through setupSubViews(), since
 * layoutSubviews() relies on it.
 */
#include "Pellucor/look/VQMessageView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <cmath>

const platform::ClassInfo& VQMessageView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMessageView>("VQMessageView", platform::View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMessageView);

VQMessageView::VQMessageView()
{
    setupSubViews();
}

VQMessageView::VQMessageView(platform::Rect frame)
{
    setFrame(frame);
    setupSubViews();
}

void VQMessageView::setupSubViews()
{
    setBackgroundColor(platform::Color::whiteColor());
    _messageLabel = platform::make<platform::Label>();
    _messageLabel->setNumberOfLines(0);
    _messageLabel->setTextAlignment(platform::TextAlignment::center);
    _messageLabel->setFont(platform::Font::boldSystemFont(18));
    _messageLabel->setTextColor(platform::Color::white(1.0 / 3.0));
    _messageLabel->setBackgroundColor(platform::Color::clearColor());
    _messageLabel->setOpaque(false);
    addSubview(_messageLabel);
}

void VQMessageView::layoutSubviews()
{
    const platform::Rect area = bounds();
    // Rounding down keeps the origin on whole points: in an area of 320 × 480 the label lands at x
    // 20 and y 178, from 178.5.
    _messageLabel->setFrame({std::floor((area.width - 280) / 2), std::floor((area.height - 123) / 2), 280, 123});
}

void VQMessageView::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    if (!_tapToDismiss) return;
    // The view stays up after the tap; with the delegate gone nothing happens.
    if (const auto delegate = _delegate.lock()) delegate->messageViewWasDismissed(*this);
}
