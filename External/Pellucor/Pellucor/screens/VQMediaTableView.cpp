#include "Pellucor/screens/VQMediaTableView.h"

const platform::ClassInfo& VQMediaTableView::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaTableView>("VQMediaTableView", VQMediaThemeableTableView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTableView);

const platform::Ref<platform::RefreshControl>& VQMediaTableView::refreshControl()
{
    if (!_refreshControl) _refreshControl = platform::make<platform::RefreshControl>();
    return _refreshControl;
}

void VQMediaTableView::setAllowsPullToReload(bool allows)
{
    if (allows == _allowsPullToReload) return;
    _allowsPullToReload = allows;
    if (allows) {
        addSubview(refreshControl());
        setNeedsLayout();
    } else {
        refreshControl()->removeFromSuperview();
    }
}
