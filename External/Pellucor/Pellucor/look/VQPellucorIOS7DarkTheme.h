#pragma once
#include "Pellucor/look/VQTTheme.h"

/// The dark library theme (theme style 1).
class VQPellucorIOS7DarkTheme : public VQTTheme {
    QB_OBJECT(VQPellucorIOS7DarkTheme)
public:
    /// Nearly black.
    platform::Ref<platform::Color> popoverBackgroundColor() const override;
    /// One colour object for the process.
    platform::Ref<platform::Color> barBackgroundColor() const override;
};
