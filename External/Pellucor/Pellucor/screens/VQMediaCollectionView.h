#pragma once
#include "Pellucor/look/VQMediaThemeableCollectionView.h"
#include "Pellucor/screens/VQMediaPullToReload.h"

#include "Platform/UI/EdgeInsets.h"

/// The grid of the library's list screens: a themeable collection view that can offer pull to
/// reload, laid out in the library's tiles. Main thread.
class VQMediaCollectionView : public VQMediaPullToReload<VQMediaThemeableCollectionView> {
    QB_OBJECT(VQMediaCollectionView)
public:
    /// The library's tiles and their least section insets, in points.
    static constexpr double kItemWidth = 226.0;
    static constexpr double kItemHeight = 284.0;
    static constexpr double kGridInsetTop = 5.0;
    static constexpr double kGridInsetSide = 11.0;

    using VQMediaPullToReload::VQMediaPullToReload;

    /// Lays the grid out in the library's tiles: 226 × 284 points, sections inset 5 points at
    /// the top and bottom and 11 at the sides.
    void useTileLayout();
    /// The section insets that centre whole columns of tiles in `width` with equal gaps: as
    /// many columns as fit between the least side insets (at least one), the spare width
    /// shared out among the gaps around them, rounded up to whole points; never below zero.
    static platform::EdgeInsets centredSectionInset(double width);
};
