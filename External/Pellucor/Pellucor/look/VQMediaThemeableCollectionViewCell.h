#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/CollectionViewCell.h"

/// A collection cell that the library's theme styles by its `themeStyleName`. A key path
/// whose first step the cell does not define resolves to nothing, and an entry that fails is
/// skipped while the others are still applied. Main thread.
class VQMediaThemeableCollectionViewCell : public VQMediaThemeable<platform::CollectionViewCell, VQMediaThemeNullRule::unchanged> {
    QB_OBJECT(VQMediaThemeableCollectionViewCell)
public:
    using VQMediaThemeable::VQMediaThemeable;
    /// Nothing for a key the cell does not define.
    platform::Value valueForUndefinedKey(const platform::Key& key) override { return {}; }

protected:
    void applyStyleSet(const platform::ValueDictionary& set) override { applyStyleSetSkippingFailures(set); }
};
