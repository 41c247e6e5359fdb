/*
 * Registers the image view under its class name as a platform image view, with no added
 * properties.
 */
#include "Classes/iOS/kit/QBPassthroughImageView.h"

const platform::ClassInfo& QBPassthroughImageView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBPassthroughImageView>("QBPassthroughImageView", platform::ImageView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBPassthroughImageView);
