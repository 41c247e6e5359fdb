#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Color.h"

/// The library's look as the host and the screens ask for it: the popover's and the bars'
/// background colours. The base gives none; the light and dark themes give theirs. A theme
/// never changes once made: another look is another theme. Main thread.
class VQTTheme : public platform::Object {
    QB_OBJECT(VQTTheme)
public:
    virtual platform::Ref<platform::Color> popoverBackgroundColor() const { return nullptr; }
    virtual platform::Ref<platform::Color> barBackgroundColor() const { return nullptr; }
    /// Called each time the theme becomes the current one.
    virtual void applyTheme() {}
};
