#pragma once
#include "Pellucor/look/VQMediaThemeableCollectionView.h"
#include "Pellucor/screens/VQMediaPullToReload.h"

/// The grid of the library's list screens: a themeable collection view that can offer pull to
/// reload. Main thread.
class VQMediaCollectionView : public VQMediaPullToReload<VQMediaThemeableCollectionView> {
    QB_OBJECT(VQMediaCollectionView)
public:
    using VQMediaPullToReload::VQMediaPullToReload;
};
