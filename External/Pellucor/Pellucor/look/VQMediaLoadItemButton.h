#pragma once
#include "Pellucor/look/VQMediaThemeableButton.h"

/// The load button of the inline players.
class VQMediaLoadItemButton : public VQMediaThemeableButton {
    QB_OBJECT(VQMediaLoadItemButton)
public:
    VQMediaLoadItemButton();
};
