#pragma once
#include "Pellucor/look/VQMediaThemeableLabel.h"

/// The title line of a library screen's navigation title, a class of its own so that a
/// style set can tell it apart. Main thread.
class VQMediaNavigationTitleLabel : public VQMediaThemeableLabel {
    QB_OBJECT(VQMediaNavigationTitleLabel)
public:
    using VQMediaThemeableLabel::VQMediaThemeableLabel;
};
