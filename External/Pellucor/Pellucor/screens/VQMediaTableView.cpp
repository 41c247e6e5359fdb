/*
 * Registers the table class under VQMediaThemeableTableView and publishes its refresh control as
 * an object property, read through refreshControlOf.
 */
#include "Pellucor/screens/VQMediaTableView.h"

const platform::ClassInfo& VQMediaTableView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaTableView>("VQMediaTableView", VQMediaThemeableTableView::staticClassInfo())
            .property(refreshControlKey(), platform::ValueKind::object, &refreshControlOf);
    return info;
}

QB_REGISTER_CLASS(VQMediaTableView);
