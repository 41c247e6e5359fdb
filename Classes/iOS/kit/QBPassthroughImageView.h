#pragma once

#include "Platform/UI/ImageView.h"

/// An image view that never takes a touch: touches reach the views behind it. Main thread.
class QBPassthroughImageView : public platform::ImageView {
    QB_OBJECT(QBPassthroughImageView)
public:
    using ImageView::ImageView;

    bool pointInside(platform::Point, const platform::Event*) const override { return false; }
};
