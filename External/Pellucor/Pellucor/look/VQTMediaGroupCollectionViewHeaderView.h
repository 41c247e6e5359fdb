#pragma once
#include "Pellucor/look/VQMediaHeaderControls.h"
#include "Pellucor/look/VQTCollectionViewHeaderView.h"
#include "Pellucor/look/VQTMediaGroupCollectionViewSectionHeaderView.h"

/// The header above a grid of a group's objects: in its top 58 points (a spacer view) the
/// count, "More..." and "Sort" buttons of the list headers, where the sort button can be
/// switched off (it hides and the chain ends at "More...", 35 points from the edge); below
/// them, when asked, a 58-point strip that names the section. The flags and the full-screen
/// test take effect when the constraints are built: setting a flag drops them, the next
/// layout builds them anew. The header's style name reaches its count label too. Main thread.
class VQTMediaGroupCollectionViewHeaderView : public VQTCollectionViewHeaderView {
    QB_OBJECT(VQTMediaGroupCollectionViewHeaderView)
public:
    /// The height of the controls' band and of the section strip.
    static constexpr double kBandHeight = 58.0;

    explicit VQTMediaGroupCollectionViewHeaderView(platform::Rect frame = {0, 0, 320, kBandHeight});

    /// YES at first.
    bool sortEnabled() const noexcept { return _sortEnabled; }
    void setSortEnabled(bool enabled);
    /// NO at first.
    bool showSectionHeaderView() const noexcept { return _showSectionHeaderView; }
    void setShowSectionHeaderView(bool show);

    const platform::Ref<VQMediaThemeableLabel>& itemCountLabel() const noexcept { return _controls.itemCountLabel(); }
    const platform::Ref<VQMediaItemSortButton>& sortButton() const noexcept { return _controls.sortButton(); }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _controls.moreButton(); }
    const platform::Ref<VQTMediaGroupCollectionViewSectionHeaderView>& sectionHeaderView() const noexcept { return _sectionHeaderView; }
    const platform::Ref<platform::View>& controlsSpacerView() const noexcept { return _controlsSpacerView; }
    /// The constraints the header placed its views by; empty until its next layout.
    const platform::LayoutConstraints& layoutConstraints() const noexcept { return _layoutConstraints; }
    /// The gap between "More..." and "Sort" the constraints were built with.
    double spacing() const noexcept { return _spacing; }

    /// Names the header's set and its count label's (hides the base's setter).
    void setThemeStyleName(const platform::Value& name);
    void applyThemeStyle() override;
    void layoutSubviews() override;

private:
    void dropConstraints();
    void installConstraints();

    VQMediaHeaderControls _controls;
    platform::Ref<platform::View> _controlsSpacerView;
    platform::Ref<VQTMediaGroupCollectionViewSectionHeaderView> _sectionHeaderView;
    platform::LayoutConstraints _layoutConstraints;
    double _spacing = 0;
    bool _sortEnabled = true;
    bool _showSectionHeaderView = false;
};
