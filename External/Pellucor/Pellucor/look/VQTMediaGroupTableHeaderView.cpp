/*
 * Adds a switch for the sort button to the items table header.
 */
#include "Pellucor/look/VQTMediaGroupTableHeaderView.h"

const platform::ClassInfo& VQTMediaGroupTableHeaderView::staticClassInfo()
{
    using V = VQTMediaGroupTableHeaderView;
    static const auto info = platform::ClassInfo::describe<V>("VQTMediaGroupTableHeaderView", VQMediaItemsTableHeaderView::staticClassInfo())
                                 .property("sortEnabled", &V::sortEnabled, &V::setSortEnabled);
    return info;
}

QB_REGISTER_CLASS(VQTMediaGroupTableHeaderView);

VQTMediaGroupTableHeaderView::VQTMediaGroupTableHeaderView(platform::Rect frame) : VQMediaItemsTableHeaderView(frame) {}

void VQTMediaGroupTableHeaderView::setSortEnabled(bool enabled)
{
    _sortEnabled = enabled;
    sortButton()->setHidden(!enabled);
    // Hiding the button does not undo the constraints built around it, so they are dropped. The
    // flag is stored before that because sortTakesPart() answers from it.
    dropConstraints();
}
