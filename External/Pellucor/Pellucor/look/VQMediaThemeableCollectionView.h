#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/CollectionView.h"

/// A collection view that the library's theme styles by its `themeStyleName`; a null value
/// sets nil at its key path, and a key path whose first step the view does not define
/// resolves to nothing. Main thread.
class VQMediaThemeableCollectionView : public VQMediaThemeable<platform::CollectionView, VQMediaThemeNullRule::nilAtPath> {
    QB_OBJECT(VQMediaThemeableCollectionView)
public:
    using VQMediaThemeable::VQMediaThemeable;
    /// Nothing for a key the view does not define.
    platform::Value valueForUndefinedKey(const platform::Key& key) override { return {}; }
};
