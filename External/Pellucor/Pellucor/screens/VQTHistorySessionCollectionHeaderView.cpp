/*
 * Puts the shared session controls into a grid section header and lays them out again with the
 * view, in the style its isFullScreen() asks for.
 */
#include "Pellucor/screens/VQTHistorySessionCollectionHeaderView.h"

const platform::ClassInfo& VQTHistorySessionCollectionHeaderView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTHistorySessionCollectionHeaderView>("VQTHistorySessionCollectionHeaderView",
                                                                                                   VQTCollectionViewHeaderView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySessionCollectionHeaderView);

// The base view is complete before `_controls` is built, so the controls can add themselves to it.
VQTHistorySessionCollectionHeaderView::VQTHistorySessionCollectionHeaderView(platform::Rect frame)
    : VQTCollectionViewHeaderView(frame), _controls(*this)
{
}

void VQTHistorySessionCollectionHeaderView::layoutSubviews() { _controls.layout(bounds(), isFullScreen()); }
