/*
 * Shows a label that passes a finished tap inside its bounds to a handler, with touch input
 * switched on and off by whether a link is set.
 */
#include "Platform/UI/LinkLabel.h"

#include "Platform/Net/URLOpener.h"
#include "Platform/UI/Touch.h"

namespace platform {

const ClassInfo& LinkLabel::staticClassInfo()
{
    static const auto info = ClassInfo::describe<LinkLabel>("LinkLabel", Label::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(LinkLabel);

LinkLabel::LinkLabel() : LinkLabel(Rect{}) {}

LinkLabel::LinkLabel(Rect frame) : Label(frame)
{
    _linkHandler = [](const URL& url) { URLOpener::open(url, URLOpener::LinkKind::web); };
}

void LinkLabel::setLink(std::optional<URL> link)
{
    _link = std::move(link);
    setUserInteractionEnabled(_link.has_value());
}

void LinkLabel::touchesEnded(const TouchSet& touches, Event&)
{
    if (!_link || !_linkHandler || !pointInside(touches.front()->locationInView(this), nullptr)) return;
    // The handler may drop the last other reference to the label; this one keeps it alive until
    // the call returns.
    const Ref<LinkLabel> keep = retained(this);
    _linkHandler(*_link);
}

}  // namespace platform
