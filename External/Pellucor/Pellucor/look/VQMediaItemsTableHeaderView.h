#pragma once
#include "Pellucor/look/VQMediaHeaderControls.h"
#include "Pellucor/look/VQMediaTableHeaderView.h"

/// The header above a song list: the song count at the left, 8 points in; the "More..."
/// button and the "Sort" button (active while the list is sorted) at the right, the last 35
/// points from the edge, 20 points apart in a full-screen header and 10 otherwise; all three
/// centred on the header's middle. The header's style name reaches its count label too.
/// Main thread.
class VQMediaItemsTableHeaderView : public VQMediaTableHeaderView {
    QB_OBJECT(VQMediaItemsTableHeaderView)
public:
    static constexpr double kHeight = 58.0;

    explicit VQMediaItemsTableHeaderView(platform::Rect frame = {0, 0, 320, kHeight});

    const platform::Ref<VQMediaThemeableLabel>& itemCountLabel() const noexcept { return _controls.itemCountLabel(); }
    const platform::Ref<VQMediaItemSortButton>& sortButton() const noexcept { return _controls.sortButton(); }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _controls.moreButton(); }
    /// Whether the sort button shows that a sort is in force.
    bool isSortActive() const noexcept { return sortButton()->isActive(); }
    void setSortActive(bool active) { sortButton()->setActive(active); }
    /// Names the header's set and its count label's (hides the base's setter).
    void setThemeStyleName(const platform::Value& name);
    /// The constraints the header placed its controls by; empty until its first layout.
    const platform::LayoutConstraints& layoutConstraints() const noexcept { return _layoutConstraints; }
    /// The gap between "More..." and "Sort" the constraints were built with.
    double spacing() const noexcept { return _spacing; }

    /// The header's set, and the "More..." button's colour of the current theme.
    void applyThemeStyle() override;
    void layoutSubviews() override;

protected:
    /// Whether the sort button stands in the chain at the right; always here.
    virtual bool sortTakesPart() const { return true; }
    /// Takes the installed constraints away: the next layout builds a new set.
    void dropConstraints();

private:
    void installConstraints();

    VQMediaHeaderControls _controls;
    platform::LayoutConstraints _layoutConstraints;
    double _spacing = 0;
};
