#pragma once
#include "Pellucor/look/VQMediaThemeableButton.h"

/// The load button of the inline players; without a theme image it shows the drawn load picture.
class VQMediaLoadItemButton : public VQMediaThemeableButton {
    QB_OBJECT(VQMediaLoadItemButton)
public:
    VQMediaLoadItemButton();
};
