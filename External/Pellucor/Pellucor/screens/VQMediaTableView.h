#pragma once
#include "Pellucor/look/VQMediaThemeableTableView.h"
#include "Pellucor/screens/VQMediaPullToReload.h"

/// The table of the library's list screens: a themeable table that can offer pull to reload.
/// Main thread.
class VQMediaTableView : public VQMediaPullToReload<VQMediaThemeableTableView> {
    QB_OBJECT(VQMediaTableView)
public:
    using VQMediaPullToReload::VQMediaPullToReload;
};
