/*
 * Gives a section's header or footer a content view that is built on first request, so one that
 * never asks for it carries no extra subview.
 */
#include "Platform/UI/TableViewHeaderFooterView.h"

#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/Color.h"

namespace platform {

const ClassInfo& TableViewHeaderFooterView::staticClassInfo()
{
    static const auto info = ClassInfo::describe<TableViewHeaderFooterView>("TableViewHeaderFooterView", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(TableViewHeaderFooterView);

TableViewHeaderFooterView::TableViewHeaderFooterView() : TableViewHeaderFooterView(Rect{}) {}

TableViewHeaderFooterView::TableViewHeaderFooterView(Rect frame) : View(frame) {}

Ref<View> TableViewHeaderFooterView::contentView()
{
    // It starts at the current bounds, and the flexible width and height let it follow later
    // resizing. Index 0 puts it behind subviews that were added before the first call.
    if (!_contentView) {
        _contentView = make<View>(bounds());
        _contentView->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        _contentView->setBackgroundColor(Color::clearColor());
        _contentView->setOpaque(false);
        insertSubview(_contentView, 0);
    }
    return _contentView;
}

}  // namespace platform
