#pragma once

#include "Platform/UI/View.h"

/// A view that takes a touch only where one of its subviews would: elsewhere touches reach
/// the views behind it. Main thread.
class QBPassthroughView : public platform::View {
    QB_OBJECT(QBPassthroughView)
public:
    using View::View;

    /// Inside when a visible subview that takes touches (or an image view) has the point inside.
    bool pointInside(platform::Point point, const platform::Event* event) const override;
};
