#pragma once
#include "Pellucor/look/VQMediaThemeableCollectionReusableView.h"
#include "Pellucor/look/VQMediaThemeableLabel.h"

/// The strip under a grid header's controls that names the section below: its title in a
/// label 8 points in and 5 short of the right edge, centred up and down. The strip's style
/// name reaches its label too. Main thread.
class VQTMediaGroupCollectionViewSectionHeaderView : public VQMediaThemeableCollectionReusableView {
    QB_OBJECT(VQTMediaGroupCollectionViewSectionHeaderView)
public:
    explicit VQTMediaGroupCollectionViewSectionHeaderView(platform::Rect frame = {});

    const platform::Ref<VQMediaThemeableLabel>& label() const noexcept { return _label; }
    /// Names the strip's set and its label's (hides the base's setter).
    void setThemeStyleName(const platform::Value& name);

private:
    platform::Ref<VQMediaThemeableLabel> _label;
};
