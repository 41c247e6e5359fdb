#pragma once
#include "Pellucor/look/VQMediaThemeableButton.h"

#include "Platform/UI/Color.h"

/// The queue drawer's toggle in a source's tab bar: a themeable button whose pictures (given
/// by the theme as templates) are drawn quiet at rest and in the source's tint when selected,
/// as the tabs' pictures are. Main thread.
class VQMediaQueueButton : public VQMediaThemeableButton {
    QB_OBJECT(VQMediaQueueButton)
public:
    using VQMediaThemeableButton::VQMediaThemeableButton;

    /// The colours of the pictures at rest and selected; the pictures take them at once.
    void setTintColors(platform::Ref<platform::Color> rest, platform::Ref<platform::Color> selected);
    void applyThemeStyle() override;

private:
    void tintImages();

    platform::Ref<platform::Color> _rest;
    platform::Ref<platform::Color> _selected;
};
