/*
 * Registers the view and decides, from its subviews alone, whether a point belongs to it.
 */
#include "Classes/iOS/kit/QBPassthroughView.h"

#include "Platform/UI/ImageView.h"

const platform::ClassInfo& QBPassthroughView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBPassthroughView>("QBPassthroughView", platform::View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBPassthroughView);

bool QBPassthroughView::pointInside(platform::Point point, const platform::Event* event) const
{
    for (const auto& subview : subviews()) {
        if (subview->isHidden()) continue;
        // Image views count even with interaction off, so a visible picture still holds the touch
        // unless its own pointInside refuses the point.
        if (!subview->isUserInteractionEnabled() && !dynamic_cast<const platform::ImageView*>(subview.get())) continue;
        if (subview->pointInside(convertPointToView(point, subview.get()), event)) return true;
    }
    return false;
}
