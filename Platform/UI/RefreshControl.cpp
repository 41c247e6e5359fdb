/*
 * Shows a spinner in a strip above a scroller's content and keeps the content's top inset in step
 * with it. A scroller calls placeAboveContent to position the strip and pullReleasedIn when a pull
 * ends; a long enough pull reaches beginRefreshing, then the targets. beginRefreshing adds kHeight
 * to the inset and endRefreshing takes the same amount off, so the _refreshing flag keeps either
 * from running twice in a row.
 */
#include "Platform/UI/RefreshControl.h"

#include "Platform/UI/VerticalScrolling.h"

#include <cmath>

namespace platform {

const ClassInfo& RefreshControl::staticClassInfo()
{
    static const auto info = ClassInfo::describe<RefreshControl>("RefreshControl", Control::staticClassInfo())
                                 .property("tintColor", &RefreshControl::tintColor, &RefreshControl::setTintColor);
    return info;
}

QB_REGISTER_CLASS(RefreshControl);

namespace {
Ref<Color> ownSpinnerColor() { return Color::white(0.5); }
}  // namespace

RefreshControl::RefreshControl() : _spinner(make<ActivityIndicatorView>())
{
    _spinner->setColor(ownSpinnerColor());
    addSubview(_spinner);
}

void RefreshControl::setTintColor(Ref<Color> color)
{
    _tintColor = std::move(color);
    _spinner->setColor(_tintColor ? _tintColor : ownSpinnerColor());
}

void RefreshControl::beginRefreshing()
{
    if (_refreshing) return;
    _refreshing = true;
    _spinner->startAnimating();
    if (const Ref<View> holder = superview())
        if (auto* scroller = dynamic_cast<VerticalScrolling*>(holder.get())) {
            EdgeInsets inset = scroller->contentInset();
            inset.top += kHeight;
            scroller->setContentInset(inset);
            // From a top inset of 0 this makes 60 and scrolls to -60, which brings the strip into
            // view.
            scroller->setContentOffset(-inset.top);
        }
}

void RefreshControl::endRefreshing()
{
    if (!_refreshing) return;
    _refreshing = false;
    _spinner->stopAnimating();
    if (const Ref<View> holder = superview())
        if (auto* scroller = dynamic_cast<VerticalScrolling*>(holder.get())) {
            // Read before the inset shrinks: at offset -60 with inset 60 the content returns to 0,
            // while a list scrolled to 100 stays put.
            const bool atTop = scroller->contentOffset() <= -scroller->contentInset().top;
            EdgeInsets inset = scroller->contentInset();
            inset.top -= kHeight;
            scroller->setContentInset(inset);
            if (atTop) scroller->setContentOffset(-inset.top);
        }
}

void RefreshControl::pullReleased(double distance)
{
    // The distance test is written as a negation so that NaN is refused too.
    if (_refreshing || !isEnabled() || !(distance >= kHeight)) return;
    // Starts before the targets are told, so one that ends the refresh at once finds it running.
    beginRefreshing();
    sendActionsForControlEvents(ControlEvent::valueChanged);
}

void RefreshControl::layoutSubviews()
{
    const Rect box = bounds();
    const double side = ActivityIndicatorView::kLargeSize;
    _spinner->setFrame({std::round((box.width - side) / 2.0), std::round((box.height - side) / 2.0), side, side});
}

void RefreshControl::placeAboveContent(View& scroller)
{
    const double width = scroller.bounds().width;
    for (const Ref<View>& child : scroller.subviews())
        if (dynamic_cast<RefreshControl*>(child.get())) child->setFrame({0.0, -kHeight, width, kHeight});
}

void RefreshControl::pullReleasedIn(View& scroller, double distance)
{
    if (!(distance > 0.0)) return;
    // A control's targets may change the subviews: tell the ones held now.
    const std::vector<Ref<View>> children = scroller.subviews();
    for (const Ref<View>& child : children)
        if (const auto refresh = dynamicRefCast<RefreshControl>(child)) refresh->pullReleased(distance);
}

}  // namespace platform
