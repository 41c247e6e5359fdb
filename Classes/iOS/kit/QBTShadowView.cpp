/*
 * Publishes the layer's shadow settings as keyed properties of the view and renews the shadow's
 * outline at each layout pass. The settings are kept in the layer alone, so there is no second
 * copy to keep in step.
 */
#include "Classes/iOS/kit/QBTShadowView.h"

#include "Platform/UI/Color.h"
#include "Platform/UI/Path.h"

const platform::ClassInfo& QBTShadowView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTShadowView>("QBTShadowView", platform::View::staticClassInfo())
                                 .property(kShadowColor, &QBTShadowView::shadowColor, &QBTShadowView::setShadowColor)
                                 .property(kShadowOpacity, &QBTShadowView::shadowOpacity, &QBTShadowView::setShadowOpacity)
                                 .property(kShadowOffset, &QBTShadowView::shadowOffset, &QBTShadowView::setShadowOffset)
                                 .property(kShadowRadius, &QBTShadowView::shadowRadius, &QBTShadowView::setShadowRadius);
    return info;
}

QB_REGISTER_CLASS(QBTShadowView);

QBTShadowView::QBTShadowView(platform::Rect frame) : View(frame) {}

// The outline is a plain rectangle, so the shadow follows neither rounded corners nor transparent
// parts of the content.
void QBTShadowView::layoutSubviews()
{
    View::layoutSubviews();
    // A new size always brings a layout pass, whether the frame or the bounds changed.
    layer()->setShadowPath(platform::Path::rect(bounds()));
}
