#pragma once
#include "Pellucor/look/VQMediaThemeableButton.h"

/// The button of one tab: the picture at the top, the title 2 points above the bottom edge.
class VQMediaTabBarItemButton : public VQMediaThemeableButton {
    QB_OBJECT(VQMediaTabBarItemButton)
public:
    using VQMediaThemeableButton::VQMediaThemeableButton;
    void layoutSubviews() override;
};
