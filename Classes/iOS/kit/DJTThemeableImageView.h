#pragma once

#include "Classes/iOS/kit/DJTThemeable.h"
#include "Platform/UI/ImageView.h"

/// A image view that the current skin styles by its `themeStyleName`. Main thread.
class DJTThemeableImageView : public DJTThemeable<platform::ImageView> {
    QB_OBJECT(DJTThemeableImageView)
public:
    using DJTThemeable<platform::ImageView>::DJTThemeable;
};
