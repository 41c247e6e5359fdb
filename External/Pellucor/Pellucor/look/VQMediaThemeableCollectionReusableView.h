#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/CollectionReusableView.h"

/// A header or footer of a collection view that the library's theme styles by its
/// `themeStyleName`; values go on by key path as they are. Main thread.
class VQMediaThemeableCollectionReusableView
    : public VQMediaThemeable<platform::CollectionReusableView, VQMediaThemeNullRule::unchanged> {
    QB_OBJECT(VQMediaThemeableCollectionReusableView)
public:
    using VQMediaThemeable::VQMediaThemeable;
};
