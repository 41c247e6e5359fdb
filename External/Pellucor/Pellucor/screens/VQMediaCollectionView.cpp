#include "Pellucor/screens/VQMediaCollectionView.h"

const platform::ClassInfo& VQMediaCollectionView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaCollectionView>("VQMediaCollectionView",
                                                                                  VQMediaThemeableCollectionView::staticClassInfo())
            .property(refreshControlKey(), platform::ValueKind::object, &refreshControlOf);
    return info;
}

QB_REGISTER_CLASS(VQMediaCollectionView);
