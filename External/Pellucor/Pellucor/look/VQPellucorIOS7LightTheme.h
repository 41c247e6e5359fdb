#pragma once
#include "Pellucor/look/VQTTheme.h"

/// The light library theme (theme style 0).
class VQPellucorIOS7LightTheme : public VQTTheme {
    QB_OBJECT(VQPellucorIOS7LightTheme)
public:
    /// White.
    platform::Ref<platform::Color> popoverBackgroundColor() const override;
    /// One colour object for the process.
    platform::Ref<platform::Color> barBackgroundColor() const override;
};
