/*
 * Keeps a stack of view controllers and shows the last one's view under a bar. Push, pop and set
 * change the stack first and then, once the view is loaded, call showTop, which swaps the page and
 * updates title, items and back button. Before loading only the stack changes, and loadView
 * catches up by calling showTop at its end. A private view class holds the bar and the content and
 * does the geometry in its layout pass, asking the controller for the hidden flag, the back button
 * and the title label.
 */
#include "Platform/UI/NavigationController.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBarButton.h"
#include "Platform/UI/NavigationItem.h"

#include <algorithm>
#include <cmath>
#include "Platform/UI/View.h"

namespace platform {

namespace {

/// The navigation controller's own view: bar on top, content below.
class NavigationView final : public View {
public:
    // The controller is held weakly, so layoutSubviews has to cope with it being gone; it then
    // lays out as if the bar were shown.
    NavigationView(NavigationController& owner, Ref<View> bar, Ref<View> content)
        : _owner(&owner), _bar(std::move(bar)), _content(std::move(content))
    {
        addSubview(_content);
        addSubview(_bar);
    }

    /// The views of the top screen's bar items, replacing those of the screen before.
    void setItemViews(std::vector<Ref<View>> left, std::vector<Ref<View>> right)
    {
        // The old views go before the new ones come: a refresh can hand in the same custom view
        // again, and removing afterwards would take it off the bar.
        for (const Ref<View>& old : _left) old->removeFromSuperview();
        for (const Ref<View>& old : _right) old->removeFromSuperview();
        _left = std::move(left);
        _right = std::move(right);
        for (const Ref<View>& item : _left) _bar->addSubview(item);
        for (const Ref<View>& item : _right) _bar->addSubview(item);
        setNeedsLayout();
    }

    /// The top screen's own title view, shown in the middle of the bar in place of its title.
    void setTitleView(Ref<View> titleView, Label& title)
    {
        // Setting the same view again must not reach the width test below. After a first layout
        // the view has a width, so a fitted one would be mistaken for one that brought its own
        // size.
        if (_titleView == titleView) return;
        if (_titleView) _titleView->removeFromSuperview();
        _titleView = std::move(titleView);
        // One without a width of its own is as wide as its content, within the bar's middle.
        _titleViewFitted = _titleView && _titleView->bounds().width <= 0.0;
        title.setHidden(static_cast<bool>(_titleView));
        if (_titleView) _bar->addSubview(_titleView);
        setNeedsLayout();
    }

    /// Fits a page to the content area once that has a size. A page is never squeezed to
    /// nothing first: its subviews' autoresizing would not bring them back.
    void placePage(View& page) const
    {
        const Rect content = _content->bounds();
        if (content.width > 0.0 && content.height > 0.0) page.setFrame(content);
    }

    // Works from the outside in: bar and content frames first, then the pages, the title and the
    // items, since each step reads sizes set by the one before. In a view 480 points high the
    // content starts at 44 and is 436 high; with the bar hidden it starts at 0 and is 480 high.
    void layoutSubviews() override
    {
        const Rect box = bounds();
        const Ref<NavigationController> owner = _owner.lock();
        const double barHeight = owner && owner->isNavigationBarHidden() ? 0.0 : NavigationController::kBarHeight;
        _bar->setHidden(barHeight == 0.0);
        // The bar keeps its full height while hidden, so its parts are never laid out against a
        // height of zero.
        _bar->setFrame({box.x, box.y, box.width, NavigationController::kBarHeight});
        _content->setFrame({box.x, box.y + barHeight, box.width, std::max(0.0, box.height - barHeight)});
        for (const Ref<View>& page : _content->subviews()) placePage(*page);
        const Rect bar = _bar->bounds();
        const auto isItem = [this](const Ref<View>& part) {
            return std::find(_left.begin(), _left.end(), part) != _left.end() ||
                   std::find(_right.begin(), _right.end(), part) != _right.end();
        };
        // The title keeps clear of the back button and the items only where there are any.
        bool sideParts = !_left.empty() || !_right.empty();
        // The back button is found here as a visible Button in the bar; a button that a custom bar
        // brought along counts the same way.
        for (const Ref<View>& part : _bar->subviews())
            if (!isItem(part) && part != _titleView && dynamic_cast<Button*>(part.get()) && !part->isHidden()) sideParts = true;
        // The margin applies to both sides, which keeps the title centred even with parts on one
        // side only. A 320-point bar leaves 320 - 176 = 144 points for it.
        const double titleMargin = sideParts ? 88.0 : 8.0;
        for (const Ref<View>& part : _bar->subviews()) {
            if (isItem(part)) continue;
            if (part == _titleView) {
                Size size = part->bounds().size();
                if (_titleViewFitted) {
                    // With 144 points of room, content 100.3 wide gives 101 and content 200 wide
                    // is cut to 144. The width is measured anew in each layout, so it follows
                    // changes in content and bar; a height of its own is kept.
                    const double room = std::max(0.0, bar.width - 2 * titleMargin);
                    size = {std::min(room, std::ceil(part->sizeThatFits({room, bar.height}).width)), size.height > 0.0 ? size.height : bar.height};
                }
                // Rounding puts the origin on whole points: 101 wide in a 320-point bar gives
                // 109.5, which becomes 110.
                part->setFrame({std::round((bar.width - size.width) / 2.0), std::round((bar.height - size.height) / 2.0), size.width,
                                size.height});
                continue;
            }
            // The bar's own views (a line of its own, say) are the bar's to place.
            if (owner && part == owner->backButton()) part->setFrame({8.0, 0.0, kBackButtonWidth, bar.height});
            else if (owner && part == owner->titleLabel()) part->setFrame({titleMargin, 0.0, std::max(0.0, bar.width - 2 * titleMargin), bar.height});
        }
        // Items keep their width when they have one (a custom view), a title gets 70 points;
        // left items beside the back button follow it.
        const bool backShown = owner && owner->backButton() && !owner->backButton()->isHidden();
        // With the back button shown the first left item starts at 8 + 80 + 4 = 92.
        double x = backShown ? 8.0 + kBackButtonWidth + 4.0 : 8.0;
        for (const Ref<View>& item : _left) {
            const double width = item->bounds().width > 0.0 ? item->bounds().width : kItemWidth;
            item->setFrame({x, (bar.height - kItemHeight) / 2.0, width, kItemHeight});
            x += width + 4.0;
        }
        // Right items are placed from the edge inwards, so the first in the list is the outermost.
        // In a 320-point bar two items 70 wide land at x = 242 and x = 168.
        x = bar.width - 8.0;
        for (const Ref<View>& item : _right) {
            const double width = item->bounds().width > 0.0 ? item->bounds().width : kItemWidth;
            x -= width;
            item->setFrame({x, (bar.height - kItemHeight) / 2.0, width, kItemHeight});
            x -= 4.0;
        }
    }

    static constexpr double kItemWidth = 70.0;
    // The wide title margin in layoutSubviews is this width plus the 8-point inset, so the two
    // have to change together.
    static constexpr double kBackButtonWidth = 80.0;
    static constexpr double kItemHeight = 30.0;
    std::vector<Ref<View>> _left;
    std::vector<Ref<View>> _right;
    Ref<View> _titleView;
    bool _titleViewFitted = false;

private:
    Weak<NavigationController> _owner;
    Ref<View> _bar;
    Ref<View> _content;
};

}  // namespace

const ClassInfo& NavigationController::staticClassInfo()
{
    static const auto info = ClassInfo::describe<NavigationController>("NavigationController", ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(NavigationController);

NavigationController::NavigationController(const Ref<ViewController>& root)
{
    // The view is not loaded yet, so this only records the root; a null root leaves the stack
    // empty.
    if (root) pushViewController(root, false);
}

void NavigationController::setNavigationBar(Ref<View> bar)
{
    // loadView puts the title label and back button into the stored bar, so one swapped in later
    // would have neither. A null bar is ignored and an earlier one stays.
    if (!isViewLoaded() && bar) _bar = std::move(bar);
}

// The order matters: showTop uses the label, the button and the content and goes through view(),
// so all of them must be in place and setView called before it runs.
void NavigationController::loadView()
{
    Ref<View> bar = _bar ? _bar : make<View>();
    // A bar given through setNavigationBar gets this colour too, so a caller's own colour has to
    // be set after loading.
    bar->setBackgroundColor(Color::white(0.97));
    _titleLabel = make<Label>();
    _titleLabel->setFont(Font::boldSystemFont(17.0));
    _titleLabel->setTextAlignment(TextAlignment::center);
    _backButton = make<Button>();
    _backButton->setTitle("\u2039 Back", ControlState::normal);
    _backButton->setTitleColor(Color::rgb(0.0, 0.48, 1.0), ControlState::normal);
    _backButton->setTitleColor(Color::rgb(0.0, 0.48, 1.0, 0.4), ControlState::highlighted);
    _backButton->addTarget(*this, &NavigationController::backTapped, ControlEvent::touchUpInside);
    bar->addSubview(_titleLabel);
    bar->addSubview(_backButton);
    _content = make<View>();
    _content->setClipsToBounds(true);
    _bar = bar;
    setView(make<NavigationView>(*this, bar, _content));
    // Shows what was pushed before loading; no screen is leaving, since none was on display.
    showTop(nullptr, false);
}

void NavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The temporary Ref lasts until the call returns, so the top controller stays alive even if
    // its callback pops it. An empty stack passes a null pointer.
    _topAppearance.willAppear(topViewController().get(), animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    _topAppearance.didAppear(topViewController().get(), animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    _topAppearance.willDisappear(topViewController().get(), animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    _topAppearance.didDisappear(topViewController().get(), animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == _barHidden) return;
    _barHidden = hidden;
    // Before loading the flag alone is enough, because the first layout reads it.
    if (!isViewLoaded()) return;
    const Ref<View> root = view();
    root->setNeedsLayout();
    // Running the pending layout inside the block makes the frame changes happen there, which is
    // what animates them. The block holds its own reference to the view.
    if (animated) View::animate(0.25, [root] { root->layoutIfNeeded(); });
}

Ref<View> NavigationController::navigationBar()
{
    // Called for its effect: loading the view is what settles which bar is used and fills it.
    view();
    return _bar;
}

void NavigationController::pushViewController(const Ref<ViewController>& controller, bool animated)
{
    if (!controller) return;
    // Read before the push, since afterwards the new controller is the top.
    const Ref<ViewController> leaving = topViewController();
    addChildViewController(controller);
    _stack.push_back(controller);
    if (isViewLoaded()) showTop(leaving, animated);
}

Ref<ViewController> NavigationController::popViewController(bool animated)
{
    if (_stack.size() < 2) return nullptr;
    // This reference keeps the controller alive once stack and parent have let go of it, until its
    // view is off the screen and the caller has it.
    const Ref<ViewController> leaving = _stack.back();
    _stack.pop_back();
    leaving->removeFromParentViewController();
    if (isViewLoaded()) showTop(leaving, animated);
    return leaving;
}

void NavigationController::popToRootViewController(bool animated)
{
    if (_stack.size() < 2) return;
    // Only the top's view is on show, so it alone is passed on as leaving. From A, B, C the loop
    // drops C and then B, and showTop swaps C's page for A's.
    const Ref<ViewController> leaving = _stack.back();
    while (_stack.size() > 1) {
        _stack.back()->removeFromParentViewController();
        _stack.pop_back();
    }
    if (isViewLoaded()) showTop(leaving, animated);
}

// Brings page and bar in line with the stack, which the caller has already changed. `leaving` is
// the top from before the change, or null; if it is still the top, its view stays where it is. One
// whose view was never loaded is skipped, so no view is created just to be removed.
void NavigationController::showTop(const Ref<ViewController>& leaving, bool animated)
{
    const Ref<ViewController> top = topViewController();
    // Only a stack on screen tells its screens they come and go; one off screen (its view
    // merely loaded, say) tells its top when it appears itself.
    if (leaving && leaving != top && leaving->isViewLoaded())
        takeChildOffScreen(*leaving, animated, [&leaving] { leaving->view()->removeFromSuperview(); });
    // The handler runs before the new screen's view is asked for and before its title and items
    // are read, so changes it makes to them show up at once.
    if (top && _willShow) _willShow(*top, animated);
    if (top) {
        const Ref<View> page = top->view();
        // The page gets its frame before it joins the content, so it arrives at its final size.
        // The block captures `page` by reference and must therefore run before this call returns.
        putChildOnScreen(*top, animated, [this, &page] {
            if (auto* navigationView = dynamic_cast<NavigationView*>(view().get())) navigationView->placePage(*page);
            _content->addSubview(page);
        });
        const Ref<NavigationItem> item = top->navigationItem();
        _titleLabel->setText(item->title());
        showBarItems(*top);
    } else {
        _titleLabel->setText({});
        if (auto* navigationView = dynamic_cast<NavigationView*>(view().get())) navigationView->setItemViews({}, {});
    }
    _backButton->setHidden(_stack.size() < 2);
    // The title margin and the place of the first left item depend on whether the back button is
    // hidden, so a layout has to follow.
    view()->setNeedsLayout();
}

void NavigationController::setViewControllers(std::vector<Ref<ViewController>> controllers, bool animated)
{
    const Ref<ViewController> leaving = topViewController();
    // Walks a copy, so the loop stays valid should a removal change the stack. Going from A, B to
    // A, C takes only B from its parent; A is in both lists and stays a child.
    for (const Ref<ViewController>& old : std::vector<Ref<ViewController>>(_stack))
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) old->removeFromParentViewController();
    _stack.clear();
    for (const Ref<ViewController>& controller : controllers) {
        if (!controller) continue;
        addChildViewController(controller);
        _stack.push_back(controller);
    }
    if (isViewLoaded()) showTop(leaving, animated);
}

void NavigationController::refreshBarItems()
{
    // Nothing to refresh yet: loadView reads the current title and items itself.
    if (!isViewLoaded()) return;
    if (const Ref<ViewController> top = topViewController()) {
        _titleLabel->setText(top->navigationItem()->title());
        showBarItems(*top);
    }
}

// Items with a custom view contribute that view; the others get a new button on each call, so a
// changed title or style takes effect only through another call.
void NavigationController::showBarItems(ViewController& top)
{
    auto* navigationView = dynamic_cast<NavigationView*>(view().get());
    if (!navigationView) return;
    const Ref<NavigationItem> item = top.navigationItem();
    const auto viewsOf = [&top](const NavigationItem::Items& items) {
        std::vector<Ref<View>> views;
        for (const Ref<BarButtonItem>& barItem : items) {
            if (barItem->customView()) {
                views.push_back(barItem->customView());
                continue;
            }
            auto button = make<NavigationBarButton>(barItem->title(), barItem->style());
            // Held weakly, so the button keeps neither the item nor the screen alive; a tap after
            // either has gone does nothing.
            const Weak<BarButtonItem> weakItem(barItem.get());
            const Weak<ViewController> weakTop(&top);
            button->addTarget(*button, [weakItem, weakTop](Object&, Control&, Event*) {
                const Ref<BarButtonItem> pressed = weakItem.lock();
                const Ref<ViewController> screen = weakTop.lock();
                if (pressed && screen) pressed->send(*screen);
            }, ControlEvent::touchUpInside);
            views.push_back(button);
        }
        return views;
    };
    // The back button stands in for left items deeper than the root.
    navigationView->setTitleView(item->titleView(), *_titleLabel);
    // The root shows its left items regardless; from the second screen on they appear only when
    // they supplement the back button.
    const bool leftItemsShown = _stack.size() < 2 || item->leftItemsSupplementBackButton();
    navigationView->setItemViews(leftItemsShown ? viewsOf(item->leftBarButtonItems()) : std::vector<Ref<View>>{},
                                 viewsOf(item->rightBarButtonItems()));
}

void NavigationController::backTapped(Control&)
{
    // The returned reference is dropped, so the popped screen goes away unless someone else holds
    // it.
    popViewController(true);
}

}  // namespace platform
