/*
 * Registers the label's class under its own name as a child of VQMediaThemeableLabel, adding no
 * properties or behaviour.
 */
#include "Pellucor/look/VQMediaNavigationTitleLabel.h"

const platform::ClassInfo& VQMediaNavigationTitleLabel::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaNavigationTitleLabel>("VQMediaNavigationTitleLabel",
                                                                                        VQMediaThemeableLabel::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaNavigationTitleLabel);
