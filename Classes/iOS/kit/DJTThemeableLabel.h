#pragma once

#include "Classes/iOS/kit/DJTThemeable.h"
#include "Platform/UI/Label.h"

/// A label that the current skin styles by its `themeStyleName`. Main thread.
class DJTThemeableLabel : public DJTThemeable<platform::Label> {
    QB_OBJECT(DJTThemeableLabel)
public:
    using DJTThemeable<platform::Label>::DJTThemeable;
};
