#pragma once
#include "Pellucor/look/VQMediaThemeable.h"
#include "Pellucor/screens/VQMediaPullToReload.h"

#include "Platform/UI/EditableTableView.h"

/// The library's table whose rows can be moved (and deleted) in editing mode: styled by the
/// theme through its `themeStyleName` and able to offer pull to reload, as the library's other
/// tables are. Main thread.
class VQMediaEditableTableView
    : public VQMediaPullToReload<VQMediaThemeable<platform::EditableTableView, VQMediaThemeNullRule::nilAtPath>> {
    QB_OBJECT(VQMediaEditableTableView)
public:
    using VQMediaPullToReload::VQMediaPullToReload;
};
