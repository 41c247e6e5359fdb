#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/View.h"

/// The bar across the top of the library's navigation stacks, which the library's theme styles
/// by its `themeStyleName`; every value of the style set goes on as it is. Main thread.
class VQMediaThemeableNavigationBar : public VQMediaThemeable<platform::View, VQMediaThemeNullRule::unchanged> {
    QB_OBJECT(VQMediaThemeableNavigationBar)
public:
    using VQMediaThemeable::VQMediaThemeable;
};
