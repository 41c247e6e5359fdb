#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Platform/UI/TableView.h"

/// A table view that the library's theme styles by its `themeStyleName`; a null value sets
/// nil at its key path. Main thread.
class VQMediaThemeableTableView : public VQMediaThemeable<platform::TableView, VQMediaThemeNullRule::nilAtPath> {
    QB_OBJECT(VQMediaThemeableTableView)
public:
    using VQMediaThemeable::VQMediaThemeable;
};
