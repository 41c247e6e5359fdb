/*
 * Keeps the main and alternate texts apart from the base label, and hands it whichever one the
 * flag selects.
 */
#include "Classes/iOS/kit/QBTAlternateLabel.h"

const platform::ClassInfo& QBTAlternateLabel::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTAlternateLabel>("QBTAlternateLabel", platform::Label::staticClassInfo())
                                 .property(kAlternateText, &QBTAlternateLabel::alternateText, &QBTAlternateLabel::setAlternateText)
                                 .property(kAlternate, &QBTAlternateLabel::alternate, &QBTAlternateLabel::setAlternate);
    return info;
}

QB_REGISTER_CLASS(QBTAlternateLabel);

void QBTAlternateLabel::awakeFromNib()
{
    Label::awakeFromNib();
    // Takes over the loaded text, so that switching to the alternate and back restores it.
    m_text = Label::text();
}

void QBTAlternateLabel::setText(std::string text)
{
    // Compared with the main text, as the base label may be showing the alternate.
    if (text == m_text) return;
    m_text = std::move(text);
    if (!m_alternate) show();
}

void QBTAlternateLabel::setAlternateText(std::string text)
{
    if (text == m_alternateText) return;
    m_alternateText = std::move(text);
    if (m_alternate) show();
}

void QBTAlternateLabel::setAlternate(bool alternate)
{
    if (alternate == m_alternate) return;
    m_alternate = alternate;
    show();
}

void QBTAlternateLabel::show()
{
    // The qualified call matters: the override would store the alternate text as the main one.
    Label::setText(m_alternate ? m_alternateText : m_text);
}
