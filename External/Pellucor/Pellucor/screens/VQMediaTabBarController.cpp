/*
 * Deals the tab controllers out between a bottom bar and a More list, and keeps one controller's
 * page in the content view. `_selected` is the chosen tab and `_visible` what is on screen: they
 * differ while a substitute or the More list is up. `_selectedTabBarItem` records the bar's
 * choice, so a touch on the same item can be told from a change of tab. When a selection, a bar
 * touch or a substitute changes the page, swapViewController() exchanges the views and its caller
 * then records the new `_visible`. The bar and the content view are made in loadView(), so code
 * that needs them goes through tabBar() or contentView().
 */
#include "Pellucor/screens/VQMediaTabBarController.h"

#include "Pellucor/screens/VQMediaNavigationBar.h"
#include "Platform/Foundation/LocalizedStrings.h"

#include <algorithm>

using platform::Ref;
using platform::ViewController;

const platform::ClassInfo& VQMediaTabBarController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQMediaTabBarController>("VQMediaTabBarController", ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTabBarController);

// Both hold this controller as a plain pointer, and both may outlive it, since tabBar() and
// moreViewController() hand out references to them.
VQMediaTabBarController::~VQMediaTabBarController()
{
    if (_tabBar) _tabBar->setDelegate(nullptr);
    if (_moreViewController) _moreViewController->setDelegate(nullptr);
}

// The content view is pinned to all four edges and so runs on beneath the bar, which is added
// after it and lies on top. The formats give the bar no height; that comes from the bar itself.
void VQMediaTabBarController::loadView()
{
    auto root = platform::make<platform::View>(platform::Rect{0.0, 0.0, 320.0, 480.0});
    root->setOpaque(false);
    setView(root);
    _contentView = platform::make<platform::View>();
    _contentView->setOpaque(false);
    _contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(_contentView);
    _tabBar = platform::make<VQMediaTabBar>();
    _tabBar->setDelegate(this);
    _tabBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    _tabBar->setThemeStyleName(platform::Value(std::string("tabBarStyles")));
    root->addSubview(_tabBar);
    const std::map<std::string, Ref<platform::View>, std::less<>> views{{"contentView", _contentView}, {"tabBar", _tabBar}};
    for (const char* format : {"H:|[contentView]|", "H:|[tabBar]|", "V:|[contentView]|", "V:[tabBar]|"})
        root->addConstraintsWithVisualFormat(format, views);
    moreNavController();
}

Ref<VQMediaTabBar> VQMediaTabBarController::tabBar()
{
    // Called for its effect: loading the view runs loadView(), which makes the bar. Without it an
    // early caller would get null.
    view();
    return _tabBar;
}

Ref<platform::View> VQMediaTabBarController::contentView()
{
    view();
    return _contentView;
}

// Made on first use. The const methods test `_moreViewController` and `_moreNavController`
// instead, so asking a question creates neither.
const Ref<VQMediaTabBarMoreViewController>& VQMediaTabBarController::moreViewController()
{
    if (!_moreViewController) {
        _moreViewController = platform::make<VQMediaTabBarMoreViewController>();
        _moreViewController->setDelegate(this);
    }
    return _moreViewController;
}

// The More list is the root of this navigation controller, and its bar item is the one the bar
// shows as the More place.
const Ref<platform::NavigationController>& VQMediaTabBarController::moreNavController()
{
    if (!_moreNavController) {
        _moreNavController = platform::make<platform::NavigationController>(moreViewController());
        _moreNavController->setNavigationBar(platform::make<VQMediaNavigationBar>());
        _moreNavController->tabBarItem()->setTitle(platform::LocalizedStrings::main().localizedString("More"));
    }
    return _moreNavController;
}

bool VQMediaTabBarController::moreHolds(const Ref<ViewController>& controller) const
{
    if (!_moreViewController || !controller) return false;
    const auto& listed = _moreViewController->viewControllers();
    return std::find(listed.begin(), listed.end(), controller) != listed.end();
}

// If the tabs fit, each gets a place and the More list is emptied. Otherwise the last place goes
// to More: with a limit of 5 and 7 tabs, tabs 0 to 3 stay in the bar and tabs 4 to 6 go to the
// list. A limit below 1 counts as 1, so two tabs would leave just More in the bar.
void VQMediaTabBarController::distribute(const Controllers& controllers, bool animated)
{
    VQMediaTabBar::Items items;
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(_maxNumberOfTabs, 1));
    if (controllers.size() <= limit) {
        for (const Ref<ViewController>& controller : controllers) items.push_back(controller->tabBarItem());
        tabBar()->setItems(items, animated);
        moreViewController()->setViewControllers({});
        return;
    }
    for (std::size_t i = 0; i + 1 < limit; ++i) items.push_back(controllers[i]->tabBarItem());
    items.push_back(moreNavController()->tabBarItem());
    tabBar()->setItems(items, animated);
    moreViewController()->setViewControllers(Controllers(controllers.begin() + static_cast<std::ptrdiff_t>(limit - 1), controllers.end()));
}

void VQMediaTabBarController::setViewControllers(const Controllers& controllers)
{
    // Kept past the clearing of `_visible`, for the comparison at the end. With `_visible` null,
    // the selection below puts the page in anew even when the same controller stays selected.
    const Ref<ViewController> previous = _visible;
    if (_visible) {
        if (_visible->isViewLoaded()) _visible->view()->removeFromSuperview();
        _visible->removeFromParentViewController();
        _visible = nullptr;
    }
    moreViewController()->reset();
    _viewControllers = controllers;
    distribute(controllers, false);
    // The old selection survives if it is still among the tabs. It is selected again rather than
    // left alone, because its place may have moved between the bar and the More list.
    if (_selected && std::find(controllers.begin(), controllers.end(), _selected) != controllers.end())
        setSelectedViewController(_selected);
    else if (!controllers.empty())
        setSelectedViewController(controllers.front());
    // A controller no longer shown leaves the screen as a tab left behind does.
    if (previous && previous != _visible) {
        previous->beginAppearanceTransition(false, false);
        previous->endAppearanceTransition();
    }
}

void VQMediaTabBarController::selectBarItem(const Ref<platform::TabBarItem>& item)
{
    if (tabBar()->selectedItem() != item) tabBar()->setSelectedItem(item);
    // Recorded here as well as in the bar, so that a later touch on this item counts as a repeated
    // one in tabBarDidSelectItem().
    _selectedTabBarItem = item;
}

void VQMediaTabBarController::setSelectedViewController(const Ref<ViewController>& controller, bool animated)
{
    _selected = controller;
    // A tab in the More list has no button of its own, so the More item is marked for it.
    if (controller) selectBarItem(moreHolds(controller) ? moreNavController()->tabBarItem() : controller->tabBarItem());
    setVisibleViewController(controller, animated);
}

void VQMediaTabBarController::setVisibleViewController(const Ref<ViewController>& controller, bool animated)
{
    if (!controller) {
        _visible = nullptr;
        return;
    }
    if (moreHolds(controller)) {
        // The swap comes before the push: the list's viewWillAppear() calls reset(), which pops
        // back to the list and would undo a push made earlier.
        if (_visible != moreNavController()) swapViewController(_visible, moreNavController(), animated);
        _visible = moreNavController();
        moreViewController()->showViewController(controller, false);
        return;
    }
    if (_visible != controller) swapViewController(_visible, controller, animated);
    _visible = controller;
}

// The calls in this class pass `_visible` itself as `outgoing`, so `_visible` must not change
// until this returns. The fade's completion runs later and therefore holds copies.
void VQMediaTabBarController::swapViewController(const Ref<ViewController>& outgoing, const Ref<ViewController>& incoming,
                                                 bool animated)
{
    const Ref<platform::View> page = incoming->view();
    // contentView() loads the view when needed, which is why the lines below can use
    // `_contentView` directly.
    page->setFrame(contentView()->bounds());
    page->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Tabs come and go with their callbacks only while the tabs are on screen; off screen the
    // one shown hears of it when the tabs appear.
    if (animated && outgoing) {
        addChildViewController(incoming);
        page->setAlpha(0.0);
        _contentView->addSubview(page);
        _contentView->addConstraintsWithVisualFormat("H:|[page]|", {{"page", page}});
        _contentView->addConstraintsWithVisualFormat("V:|[page]|", {{"page", page}});
        outgoing->beginAppearanceTransition(false, true);
        if (isOnScreen()) incoming->beginAppearanceTransition(true, true);
        const Ref<platform::View> old = outgoing->isViewLoaded() ? outgoing->view() : nullptr;
        platform::View::animate(kCrossFadeSeconds, [page, old] {
            page->setAlpha(1.0);
            if (old) old->setAlpha(0.0);
        }, [outgoing, incoming, old, self = platform::Weak<VQMediaTabBarController>(this)](bool) {
            const Ref<VQMediaTabBarController> controller = self.lock();
            // If A fades out to B and A is chosen again before the fade ends, `_visible` is A when
            // this runs, and removing A's page would empty the screen.
            if (controller && controller->_visible == outgoing) return;  // shown again meanwhile
            outgoing->removeFromParentViewController();
            if (old) {
                old->removeFromSuperview();
                // The fade left the page at 0; it must be opaque when its tab is next shown.
                old->setAlpha(1.0);
            }
            // Ends just the transitions still open. The incoming one has none if the tabs were off
            // screen when the fade began.
            if (outgoing->appearance() == ViewController::Appearance::disappearing) outgoing->endAppearanceTransition();
            if (incoming->appearance() == ViewController::Appearance::appearing) incoming->endAppearanceTransition();
        });
        return;
    }
    // The outgoing controller is taken off before the incoming one is added, so the content view's
    // old constraints can be cleared as a whole below.
    if (outgoing)
        takeChildOffScreen(*outgoing, false, [&outgoing] {
            if (outgoing->isViewLoaded()) outgoing->view()->removeFromSuperview();
            outgoing->removeFromParentViewController();
        });
    // A fade cut short may have left this page transparent.
    page->setAlpha(1.0);
    addChildViewController(incoming);
    putChildOnScreen(*incoming, false, [this, &page] {
        _contentView->removeConstraints(_contentView->constraints());
        _contentView->addSubview(page);
        _contentView->addConstraintsWithVisualFormat("H:|[page]|", {{"page", page}});
        _contentView->addConstraintsWithVisualFormat("V:|[page]|", {{"page", page}});
    });
}

void VQMediaTabBarController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The relay is handed whatever is visible at the time of each call, so a swap between two of
    // these callbacks changes the controller it gets.
    _visibleAppearance.willAppear(_visible.get(), animated);
}

void VQMediaTabBarController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    _visibleAppearance.didAppear(_visible.get(), animated);
}

void VQMediaTabBarController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    _visibleAppearance.willDisappear(_visible.get(), animated);
}

void VQMediaTabBarController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    _visibleAppearance.didDisappear(_visible.get(), animated);
}

// The index counts all tabs, not places in the bar: with a limit of 5, the sixth of 7 tabs gives
// 5, although More stands at place 4. With nothing selected and the More list showing, the place
// of More is returned instead. A selected controller that is not one of the tabs gives kNotFound.
std::size_t VQMediaTabBarController::selectedIndex() const
{
    if (_selected) {
        const auto found = std::find(_viewControllers.begin(), _viewControllers.end(), _selected);
        return found == _viewControllers.end() ? kNotFound : static_cast<std::size_t>(found - _viewControllers.begin());
    }
    if (_visible && _visible == _moreNavController && _tabBar) {
        const auto& items = _tabBar->items();
        const auto found = std::find(items.begin(), items.end(), _moreNavController->tabBarItem());
        if (found != items.end()) return static_cast<std::size_t>(found - items.begin());
    }
    return kNotFound;
}

void VQMediaTabBarController::setSelectedIndex(std::size_t index)
{
    if (index < _viewControllers.size()) setSelectedViewController(_viewControllers[index]);
}

// Compares items by identity. The More item belongs to no tab, so it gives null and callers deal
// with it first.
Ref<ViewController> VQMediaTabBarController::viewControllerForTabBarItem(const platform::TabBarItem& item) const
{
    for (const Ref<ViewController>& controller : _viewControllers)
        if (controller->tabBarItem().get() == &item) return controller;
    return nullptr;
}

bool VQMediaTabBarController::isMoreViewControllerVisible() const
{
    // Asks the bar rather than `_visible`, so this also holds while a substitute covers the More
    // tab.
    return _tabBar && _moreNavController && _tabBar->selectedItem() == _moreNavController->tabBarItem();
}

// Leaves the bar's selection alone; its callers run when the More item is already the chosen one.
// `_selected` is read after the swap and is null while the list itself is showing.
void VQMediaTabBarController::showMore(bool animated)
{
    if (_visible != moreNavController()) swapViewController(_visible, moreNavController(), animated);
    _visible = moreNavController();
    _selected = moreViewController()->currentViewController();
}

void VQMediaTabBarController::tabBarDidSelectItem(VQMediaTabBar&, const Ref<platform::TabBarItem>& item)
{
    if (!item) return;
    const bool isMore = _moreNavController && item == _moreNavController->tabBarItem();
    // A touch on the current tab steps back: a substitute gives way to the tab's own screen, and
    // without one a navigation controller returns to its root.
    if (item == _selectedTabBarItem) {
        const auto substitute = _substitutes.find(item.get());
        if (substitute != _substitutes.end()) {
            _substitutes.erase(substitute);
            if (isMore) showMore(true);
            else setSelectedViewController(viewControllerForTabBarItem(*item), true);
        } else if (const auto navigation = platform::dynamicRefCast<platform::NavigationController>(_visible)) {
            navigation->popToRootViewController(true);
        }
        return;
    }
    // Held by reference because the entry is erased below. The new item is recorded before the
    // removal, so removeSubstitueViewController() sees a tab that is no longer current and just
    // drops the entry; in the other order it would show the old tab again.
    Ref<ViewController> leftSubstitute;
    if (_selectedTabBarItem)
        if (const auto found = _substitutes.find(_selectedTabBarItem.get()); found != _substitutes.end()) leftSubstitute = found->second;
    if (isMore) showMore(false);
    else setSelectedViewController(viewControllerForTabBarItem(*item), false);
    _selectedTabBarItem = item;
    if (leftSubstitute) removeSubstitueViewController(*leftSubstitute, false);
}

void VQMediaTabBarController::selectNextTabBarItem()
{
    const auto& items = tabBar()->items();
    const auto at = std::find(items.begin(), items.end(), _tabBar->selectedItem());
    if (at == items.end() || at + 1 == items.end()) return;
    // The bar is marked first and the delegate method called by hand, the order a touch follows.
    // At the last item nothing happens; the choice does not wrap round.
    const Ref<platform::TabBarItem> next = *(at + 1);
    _tabBar->setSelectedItem(next);
    tabBarDidSelectItem(*_tabBar, next);
}

void VQMediaTabBarController::selectPreviousTabBarItem()
{
    const auto& items = tabBar()->items();
    const auto at = std::find(items.begin(), items.end(), _tabBar->selectedItem());
    if (at == items.end() || at == items.begin()) return;
    const Ref<platform::TabBarItem> previous = *(at - 1);
    _tabBar->setSelectedItem(previous);
    tabBarDidSelectItem(*_tabBar, previous);
}

// Covers the current tab without changing `_selected`, so selectedIndex() still names the tab
// beneath. A second substitute for the same item replaces the first.
void VQMediaTabBarController::setSubstituteViewControllerForCurrentTabBarItem(const Ref<ViewController>& controller, bool animated)
{
    if (!_selectedTabBarItem || !controller) return;
    _substitutes[_selectedTabBarItem.get()] = controller;
    if (_visible != controller) swapViewController(_visible, controller, animated);
    _visible = controller;
}

void VQMediaTabBarController::removeSubstitueViewController(const ViewController& controller, bool animated)
{
    const auto found = std::find_if(_substitutes.begin(), _substitutes.end(),
                                    [&](const auto& entry) { return entry.second.get() == &controller; });
    if (found == _substitutes.end()) return;
    const platform::TabBarItem* item = found->first;
    // Keeps the controller alive to the end of the method, as the map may have held the last
    // reference to what the caller passed in.
    const Ref<ViewController> keep = found->second;
    _substitutes.erase(found);
    if (item != _selectedTabBarItem.get()) return;
    if (_moreNavController && item == _moreNavController->tabBarItem().get()) showMore(animated);
    else setSelectedViewController(viewControllerForTabBarItem(*item), animated);
}

void VQMediaTabBarController::tabBarMoreViewControllerDidSelectViewController(VQMediaTabBarMoreViewController&,
                                                                            const Ref<ViewController>& controller)
{
    // The list has pushed the screen already, so no swap is needed.
    _selected = controller;
}

// Called while the list is being edited, so More keeps its place even if the tabs would fit
// without it. With a limit of 5, the first four of the new order go to the bar and the rest to the
// list. The delegate hears last, when viewControllers() already gives the new order.
void VQMediaTabBarController::tabBarMoreViewControllerDidCustomiseViewControllers(VQMediaTabBarMoreViewController&,
                                                                                const Controllers& order)
{
    _viewControllers = order;
    VQMediaTabBar::Items items;
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(_maxNumberOfTabs, 1));
    for (std::size_t i = 0; i + 1 < limit && i < order.size(); ++i) items.push_back(order[i]->tabBarItem());
    items.push_back(moreNavController()->tabBarItem());
    tabBar()->setItems(items, true);
    if (order.size() >= limit - 1)
        moreViewController()->setViewControllers(Controllers(order.begin() + static_cast<std::ptrdiff_t>(limit - 1), order.end()));
    if (_delegate) _delegate->tabBarControllerDidReOrderTabBarItems(*this);
}
