/*
 * Describes the grid's class, with its refresh control as a readable property, and does the tile
 * arithmetic.
 */
#include "Pellucor/screens/VQMediaCollectionView.h"

#include <algorithm>
#include <cmath>

const platform::ClassInfo& VQMediaCollectionView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaCollectionView>("VQMediaCollectionView",
                                                                                  VQMediaThemeableCollectionView::staticClassInfo())
            .property(refreshControlKey(), platform::ValueKind::object, &refreshControlOf);
    return info;
}

void VQMediaCollectionView::useTileLayout()
{
    platform::CollectionViewFlowLayout& layout = collectionViewLayout();
    layout.setItemSize({kItemWidth, kItemHeight});
    layout.setSectionInset({kGridInsetTop, kGridInsetSide, kGridInsetTop, kGridInsetSide});
}

platform::EdgeInsets VQMediaCollectionView::centredSectionInset(double width)
{
    const double columns = std::max(1.0, std::floor((width - 2.0 * kGridInsetSide) / kItemWidth));
    // At width 768, floor(746 / 226) gives 3 columns, and the spare 90 points over 4 gaps is 22.5,
    // rounded up to 23. At width 200 the one forced column leaves −26 points, so the gap becomes
    // 0.
    const double gap = std::max(0.0, std::ceil((width - columns * kItemWidth) / (columns + 1.0)));
    return {kGridInsetTop, gap, kGridInsetTop, gap};
}

QB_REGISTER_CLASS(VQMediaCollectionView);
