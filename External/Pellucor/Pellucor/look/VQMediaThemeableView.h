#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/View.h"

/// A view that the library's theme styles by its `themeStyleName`; a null value is set under
/// the whole key, so only the view's own keys take it. Main thread.
class VQMediaThemeableView : public VQMediaThemeable<platform::View, VQMediaThemeNullRule::wholeKey> {
    QB_OBJECT(VQMediaThemeableView)
public:
    using VQMediaThemeable::VQMediaThemeable;
};
