#pragma once
#include "Pellucor/look/VQMediaThemeableTableView.h"

#include "Platform/UI/RefreshControl.h"

/// The table of the library's list screens: a themeable table that can offer pull to reload.
/// Its refresh control is made on first use and shows only while pulling is allowed; the
/// screen adds its own action to it. Main thread.
class VQMediaTableView : public VQMediaThemeableTableView {
    QB_OBJECT(VQMediaTableView)
public:
    using VQMediaThemeableTableView::VQMediaThemeableTableView;

    const platform::Ref<platform::RefreshControl>& refreshControl();
    bool allowsPullToReload() const noexcept { return _allowsPullToReload; }
    /// Puts the refresh control on the table (true) or takes it off (false); the same value
    /// again changes nothing.
    void setAllowsPullToReload(bool allows);

private:
    platform::Ref<platform::RefreshControl> _refreshControl;
    bool _allowsPullToReload = false;
};
