#pragma once

#include "Classes/iOS/kit/DJTThemeable.h"
#include "Platform/UI/View.h"

/// A view that the current skin styles by its `themeStyleName`. Main thread.
class DJTThemeableView : public DJTThemeable<platform::View> {
    QB_OBJECT(DJTThemeableView)
public:
    using DJTThemeable<platform::View>::DJTThemeable;
};
