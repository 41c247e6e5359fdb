#include "Platform/UI/RefreshControl.h"

#include "Platform/UI/TableView.h"

#include <cmath>

namespace platform {

const ClassInfo& RefreshControl::staticClassInfo()
{
    static const auto info = ClassInfo::describe<RefreshControl>("RefreshControl", Control::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(RefreshControl);

RefreshControl::RefreshControl() : _spinner(make<ActivityIndicatorView>())
{
    _spinner->setColor(Color::white(0.5));
    addSubview(_spinner);
}

void RefreshControl::beginRefreshing()
{
    if (_refreshing) return;
    _refreshing = true;
    _spinner->startAnimating();
    if (const auto table = dynamicRefCast<TableView>(superview())) {
        EdgeInsets inset = table->contentInset();
        inset.top += kHeight;
        table->setContentInset(inset);
        table->setContentOffset(-inset.top);
    }
}

void RefreshControl::endRefreshing()
{
    if (!_refreshing) return;
    _refreshing = false;
    _spinner->stopAnimating();
    if (const auto table = dynamicRefCast<TableView>(superview())) {
        const bool atTop = table->contentOffset() <= -table->contentInset().top;
        EdgeInsets inset = table->contentInset();
        inset.top -= kHeight;
        table->setContentInset(inset);
        if (atTop) table->setContentOffset(-inset.top);
    }
}

void RefreshControl::pullReleased(double distance)
{
    if (_refreshing || !isEnabled() || !(distance >= kHeight)) return;
    beginRefreshing();
    sendActionsForControlEvents(ControlEvent::valueChanged);
}

void RefreshControl::layoutSubviews()
{
    const Rect box = bounds();
    const double side = ActivityIndicatorView::kLargeSize;
    _spinner->setFrame({std::round((box.width - side) / 2.0), std::round((box.height - side) / 2.0), side, side});
}

}  // namespace platform
