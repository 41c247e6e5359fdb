/*
 * Describes and registers the accessory view class under its name, adding no behaviour to the
 * image view.
 */
#include "Pellucor/look/VQMediaTableAccessoryView.h"

const platform::ClassInfo& VQMediaTableAccessoryView::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTableAccessoryView>("VQMediaTableAccessoryView", platform::ImageView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTableAccessoryView);
