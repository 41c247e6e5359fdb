/*
 * Builds a fixed two-column screen and keeps the columns' parent, constraints and appearance state
 * in step with its own. layoutViews does the placing: it runs on load and after a detail change,
 * and its superview checks let it run again without adding a column twice. The master column is
 * placed once, while a detail column is taken out with its constraints before the next goes in.
 * Appearance calls reach the placed columns in pairs, begun in the "will" methods and ended in the
 * "did" methods.
 */
#include "Pellucor/screens/VQTSplitNavigationController.h"

#include "Pellucor/screens/VQMediaNavigationBar.h"
#include "Platform/Foundation/DeviceProfile.h"

using platform::Ref;

const platform::ClassInfo& VQTSplitNavigationController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTSplitNavigationController>("VQTSplitNavigationController",
                                                                                         platform::ViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTSplitNavigationController);

double VQTSplitNavigationController::splitWidth()
{
    return platform::DeviceProfile::current().isPhone() ? 250.0 : 300.0;
}

const Ref<platform::NavigationController>& VQTSplitNavigationController::masterNavigationController()
{
    if (!_masterNavigation) {
        _masterNavigation = platform::make<platform::NavigationController>();
        _masterNavigation->setNavigationBar(platform::make<VQMediaNavigationBar>());
        // The handler is given to the very controller it refers to, so a strong reference here
        // could keep that controller alive through itself.
        const platform::Weak<platform::NavigationController> navigation(_masterNavigation.get());
        _masterNavigation->setWillShowHandler([navigation](platform::ViewController&, bool animated) {
            if (const Ref<platform::NavigationController> master = navigation.lock())
                master->setNavigationBarHidden(master->viewControllers().size() == 1, animated);
        });
    }
    return _masterNavigation;
}

void VQTSplitNavigationController::setMasterViewController(Ref<platform::ViewController> controller)
{
    _master = std::move(controller);
    if (_master) masterNavigationController()->setViewControllers({_master}, false);
}

// The old screen must leave while _detail still names it. After the swap, layoutViews finds the
// new view without a superview and places it; null leaves the column empty.
void VQTSplitNavigationController::setDetailViewController(Ref<platform::ViewController> controller)
{
    if (_detail) {
        if (_detail->isViewLoaded()) {
            const Ref<platform::View> old = _detail->view();
            if (isViewLoaded()) {
                // The constraints that tie the old view to the divider and the edges were added to
                // the split's own view, so they are looked up there, with the old view as either
                // item. Those between master and divider do not match and stay.
                platform::LayoutConstraints attached;
                for (const Ref<platform::LayoutConstraint>& constraint : view()->constraints())
                    if (constraint->firstItem() == old || constraint->secondItem() == old) attached.push_back(constraint);
                view()->removeConstraints(attached);
            }
            takeChildOffScreen(*_detail, false, [&old] { old->removeFromSuperview(); });
        }
        _detail->removeFromParentViewController();
    }
    _detail = std::move(controller);
    layoutViews();
}

const Ref<VQMediaThemeableView>& VQTSplitNavigationController::dividerView()
{
    if (!_divider) _divider = platform::make<VQMediaThemeableView>(platform::Rect{});
    return _divider;
}

void VQTSplitNavigationController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    layoutViews();
}

void VQTSplitNavigationController::layoutViews()
{
    // A column set before loading just waits in its member, as viewDidLoad calls here again.
    if (!isViewLoaded()) return;
    const Ref<platform::View> root = view();
    const Ref<platform::NavigationController>& master = masterNavigationController();
    const Ref<platform::View> navigationView = master->view();
    // The three blocks depend on their order: the divider's constraints name the master's view and
    // the detail's name the divider, so each neighbour must already stand in the root.
    if (!navigationView->superview()) {
        master->setOverrideHorizontalSizeClass(platform::UserInterfaceSizeClass::compact);
        // Gives the bar its first state without animation; an empty stack counts as being at the
        // root too.
        master->setNavigationBarHidden(master->viewControllers().size() <= 1, false);
        addChildViewController(master);
        navigationView->setTranslatesAutoresizingMaskIntoConstraints(false);
        putChildOnScreen(*master, false, [&root, &navigationView] { root->addSubview(navigationView); });
        root->addConstraintsWithVisualFormat("V:|-(0.0)-[navigationView]|", {{"navigationView", navigationView}});
        root->addConstraintsWithVisualFormat("H:|[navigationView(splitWidth)]", {{"navigationView", navigationView}},
                                             {{"splitWidth", splitWidth()}});
    }
    const Ref<VQMediaThemeableView>& divider = dividerView();
    if (!divider->superview()) {
        divider->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(divider);
        root->addConstraintsWithVisualFormat("V:|[dividerView]|", {{"dividerView", divider}});
        root->addConstraintsWithVisualFormat("H:[navigationView][dividerView(1.0)]", {{"dividerView", divider}, {"navigationView", navigationView}});
    }
    if (_detail && !_detail->view()->superview()) {
        const Ref<platform::View> detailView = _detail->view();
        addChildViewController(_detail);
        detailView->setTranslatesAutoresizingMaskIntoConstraints(false);
        putChildOnScreen(*_detail, false, [&root, &detailView] { root->addSubview(detailView); });
        root->addConstraintsWithVisualFormat("V:|[detailView]|", {{"detailView", detailView}});
        // In a root 1000 points wide with a 300-point master, the detail starts at 301 and gets
        // 699. The trailing pin has priority 800, so it gives way to a required constraint that
        // conflicts with it.
        root->addConstraintsWithVisualFormat("H:[dividerView][detailView]-(0.0@800)-|", {{"dividerView", divider}, {"detailView", detailView}});
    }
}

// The pointers are borrowed from the members, so they are for immediate use, before a column is
// replaced. The master may still be null here, as it is made on first use.
std::vector<platform::ViewController*> VQTSplitNavigationController::placedColumns() const
{
    std::vector<platform::ViewController*> placed;
    if (!isViewLoaded()) return placed;
    for (const Ref<platform::ViewController>& column : {Ref<platform::ViewController>(_masterNavigation), _detail})
        if (column && column->isViewLoaded() && column->view()->superview()) placed.push_back(column.get());
    return placed;
}

void VQTSplitNavigationController::beginColumnTransitions(bool appearing, bool animated)
{
    for (platform::ViewController* column : placedColumns()) column->beginAppearanceTransition(appearing, animated);
}

void VQTSplitNavigationController::endColumnTransitions(Appearance pending)
{
    // The placed columns are worked out afresh and may differ from those that began, so a column
    // in any state other than `pending` is left alone.
    for (platform::ViewController* column : placedColumns())
        if (column->appearance() == pending) column->endAppearanceTransition();
}

void VQTSplitNavigationController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    beginColumnTransitions(true, animated);
}

void VQTSplitNavigationController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    endColumnTransitions(Appearance::appearing);
}

void VQTSplitNavigationController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    beginColumnTransitions(false, animated);
}

void VQTSplitNavigationController::viewDidDisappear(bool animated)
{
    platform::ViewController::viewDidDisappear(animated);
    endColumnTransitions(Appearance::disappearing);
}
