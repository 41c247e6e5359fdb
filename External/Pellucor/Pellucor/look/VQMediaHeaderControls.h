#pragma once
#include "Pellucor/look/VQMediaItemSortButton.h"
#include "Pellucor/look/VQMediaThemeableLabel.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/View.h"

/// The controls of the library's list and grid headers: the item count at the left, 8 points
/// in; the "More..." button and, when it takes part, the "Sort" button at the right, the last
/// 35 points from the edge, `spacing` apart; the count keeps at least 5 points to "More..."
/// where it can (a preference of priority 200). All three are centred on one view's middle.
/// Main thread.
class VQMediaHeaderControls {
public:
    VQMediaHeaderControls();

    const platform::Ref<VQMediaThemeableLabel>& itemCountLabel() const noexcept { return _count; }
    const platform::Ref<VQMediaItemSortButton>& sortButton() const noexcept { return _sort; }
    const platform::Ref<platform::Button>& moreButton() const noexcept { return _more; }

    /// Adds the sort button, the "More..." button and the count label to `host`, in that order.
    void addTo(platform::View& host) const;
    /// Installs the chain on `host`, centring the controls on `centre` (the host or a view in
    /// it), and answers the constraints it installed.
    platform::LayoutConstraints install(platform::View& host, platform::View& centre, bool withSort, double spacing) const;
    /// The "More..." button takes the current theme's tint (it was made by the theme of its day).
    void applyTheme() const;

private:
    platform::Ref<VQMediaItemSortButton> _sort;
    platform::Ref<platform::Button> _more;
    platform::Ref<VQMediaThemeableLabel> _count;
};
