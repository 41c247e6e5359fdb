#include "Pellucor/screens/VQTMediaGroupsViewController.h"

#include "Pellucor/screens/VQTMediaGroupViewController.h"
#include "Pellucor/screens/VQTSplitNavigationController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <algorithm>
#include <vector>

using platform::Ref;

namespace {

/// The screen's own view: the master, or the two columns, fill it; a width that crosses
/// between compact and regular rebuilds the layout.
class GroupsView final : public platform::View {
public:
    explicit GroupsView(VQTMediaGroupsViewController& screen) : _screen(&screen) {}
    void layoutSubviews() override
    {
        if (const Ref<VQTMediaGroupsViewController> screen = _screen.lock(); screen && screen->isSplit() != (screen->splitNavigationController() != nullptr))
            screen->layoutViews();
        for (const Ref<platform::View>& child : subviews()) child->setFrame(bounds());
    }

private:
    platform::Weak<VQTMediaGroupsViewController> _screen;
};

}  // namespace

const platform::ClassInfo& VQTMediaGroupsViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTMediaGroupsViewController>("VQTMediaGroupsViewController", VQMediaSectionViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaGroupsViewController);

VQTMediaGroupsViewController::VQTMediaGroupsViewController() = default;

VQTMediaGroupsViewController::~VQTMediaGroupsViewController()
{
    if (_master) _master->setDelegate({});
}

void VQTMediaGroupsViewController::setRootMediaGroup(Ref<KWCMediaGroup> group)
{
    _root = std::move(group);
    if (_root) setTitle(_root->name());
    if (isViewLoaded()) masterMediaGroupViewController()->setMediaGroup(_root);
}

const Ref<VQTMediaGroupViewController>& VQTMediaGroupsViewController::masterMediaGroupViewController()
{
    if (!_master) _master = platform::make<VQTMediaGroupViewController>();
    return _master;
}

const Ref<VQTMediaGroupViewController>& VQTMediaGroupsViewController::detailMediaGroupViewController()
{
    if (!_detail) _detail = platform::make<VQTMediaGroupViewController>();
    return _detail;
}

Ref<VQTMediaGroupViewController> VQTMediaGroupsViewController::viewControllerForMediaGroup(const Ref<KWCMediaGroup>& group)
{
    return platform::make<VQTMediaGroupViewController>(group);
}

bool VQTMediaGroupsViewController::isSplit() const
{
    // A narrow popover in a wide window is narrow too.
    auto& self = const_cast<VQTMediaGroupsViewController&>(*this);
    return isViewLoaded() && self.view()->window() && self.view()->bounds().width >= platform::kCompactWidthLimit &&
           platform::horizontalSizeClassOf(*self.view()) == platform::UserInterfaceSizeClass::regular;
}

void VQTMediaGroupsViewController::loadView()
{
    setView(platform::make<GroupsView>(*this));
    view()->setClipsToBounds(true);
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    master->setDelegate(platform::WeakInterface<VQTMediaGroupViewControllerDelegate>(this));
    master->setLibraryViewController(libraryViewController().get());
    master->setDisplayStandardNavigationBarItems(false);
    master->setMediaGroup(_root);
    detailMediaGroupViewController()->setLibraryViewController(libraryViewController().get());
    layoutViews();
}

void VQTMediaGroupsViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaSectionViewController::traitCollectionDidChange(previous);
    layoutViews();
    restoreDefaultSelection();
}

void VQTMediaGroupsViewController::layoutViews()
{
    if (!isViewLoaded()) return;
    const Ref<platform::View> root = view();
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    const Ref<VQTMediaGroupViewController>& detail = detailMediaGroupViewController();
    // Screens pushed over this one belong to the layout that goes.
    if (const Ref<platform::NavigationController> navigation = navigationController()) {
        std::vector<Ref<platform::ViewController>> stack = navigation->viewControllers();
        const auto mine = std::find(stack.begin(), stack.end(), Ref<platform::ViewController>(this));
        if (mine != stack.end() && mine + 1 != stack.end()) {
            stack.erase(mine + 1, stack.end());
            navigation->setViewControllers(std::move(stack), false);
        }
    }
    if (isSplit()) {
        master->setClearSelectionOnAppear(false);
        if (!_split) {
            master->removeFromParentViewController();
            master->view()->removeFromSuperview();
            _split = platform::make<VQTSplitNavigationController>();
            _split->setMasterViewController(master);
            root->addSubview(_split->view());
            addChildViewController(_split);
        }
        _split->setDetailViewController(detail);
    } else {
        if (_split) {
            _split->setDetailViewController(nullptr);
            _split->view()->removeFromSuperview();
            _split->removeFromParentViewController();
            _split->masterNavigationController()->setViewControllers({}, false);
            _split = nullptr;
        }
        master->setClearSelectionOnAppear(true);
        if (master->parentViewController().get() != this) {
            master->removeFromParentViewController();
            addChildViewController(master);
            root->addSubview(master->view());
        }
    }
    root->setNeedsLayout();
}

void VQTMediaGroupsViewController::showMediaGroup(const Ref<KWCMediaGroup>& group, bool animated)
{
    if (!group) return;
    if (isSplit()) {
        detailMediaGroupViewController()->setMediaGroup(group);
        return;
    }
    const Ref<VQTMediaGroupViewController> screen = viewControllerForMediaGroup(group);
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!screen || !navigation) return;
    screen->setLibraryViewController(libraryViewController().get());
    navigation->pushViewController(screen, animated);
}

void VQTMediaGroupsViewController::restoreDefaultSelection()
{
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    if (!isSplit() || !master->isViewLoaded() || master->tableView()->indexPathForSelectedRow()) return;
    const Ref<KWCMediaGroupPresentation>& presentation = master->mediaGroupPresentation();
    if (!presentation || !presentation->content() || presentation->content()->empty()) return;
    const Ref<KWCMediaGroup> first = platform::dynamicRefCast<KWCMediaGroup>(presentation->content()->front());
    if (!first) return;
    showMediaGroup(first, true);
    master->tableView()->selectRowAtIndexPath({0, 0}, false);
}

std::optional<bool> VQTMediaGroupsViewController::mediaGroupViewControllerIsContentLayoutSupported(VQTMediaGroupViewController&, std::int64_t layout)
{
    return layout != VQTMediaGroupViewController::kLayoutGrid;
}

void VQTMediaGroupsViewController::mediaGroupViewControllerMediaGroupContentDidChange(VQTMediaGroupViewController& screen)
{
    if (&screen == _master.get()) restoreDefaultSelection();
}

VQPellucorExternalControl* VQTMediaGroupsViewController::compactTarget()
{
    const Ref<platform::NavigationController> navigation = navigationController();
    const Ref<platform::ViewController> top = navigation ? navigation->topViewController() : nullptr;
    if (!top || top.get() == this) return masterMediaGroupViewController().get();
    return dynamic_cast<VQPellucorExternalControl*>(top.get());
}

Ref<VQTMediaGroupViewController> VQTMediaGroupsViewController::masterColumnTop()
{
    const Ref<platform::ViewController> top = _split ? _split->masterNavigationController()->topViewController() : nullptr;
    const auto screen = platform::dynamicRefCast<VQTMediaGroupViewController>(top);
    return screen ? screen : masterMediaGroupViewController();
}

VQPellucorExternalControl* VQTMediaGroupsViewController::browsedList(bool selecting)
{
    // Commands wait until the screen has its view and a width to go by.
    if (!isViewLoaded()) return nullptr;
    if (!isSplit()) return compactTarget();
    const Ref<VQTMediaGroupViewController>& detail = detailMediaGroupViewController();
    if (selecting) return detail->externalControlIndexPathForHighlightedRow() ? detail.get() : masterColumnTop().get();
    const Ref<VQTMediaGroupViewController> top = masterColumnTop();
    return top->isViewLoaded() && top->tableView()->indexPathForSelectedRow() ? detail.get() : top.get();
}

void VQTMediaGroupsViewController::externalControlDown()
{
    if (VQPellucorExternalControl* list = browsedList(false)) list->externalControlDown();
}

void VQTMediaGroupsViewController::externalControlUp()
{
    if (VQPellucorExternalControl* list = browsedList(false)) list->externalControlUp();
}

void VQTMediaGroupsViewController::externalControlSelect()
{
    if (VQPellucorExternalControl* list = browsedList(true)) list->externalControlSelect();
}

void VQTMediaGroupsViewController::externalControlTogglePreview()
{
    if (!isViewLoaded()) return;
    if (!isSplit()) {
        if (VQPellucorExternalControl* list = compactTarget()) list->externalControlTogglePreview();
        return;
    }
    const Ref<VQTMediaGroupViewController>& detail = detailMediaGroupViewController();
    if (detail->externalControlIndexPathForHighlightedRow()) detail->externalControlTogglePreview();
}

void VQTMediaGroupsViewController::externalControlBack()
{
    if (!isViewLoaded()) return;
    if (isSplit()) {
        const Ref<VQTMediaGroupViewController>& detail = detailMediaGroupViewController();
        if (detail->externalControlIndexPathForHighlightedRow()) {
            // The controller goes back to the column beside, starting from the row chosen there.
            detail->resetExternalControl();
            masterColumnTop()->externalControlClearSelection();
            return;
        }
        if (_split) _split->masterNavigationController()->popViewController(true);
        return;
    }
    const Ref<platform::NavigationController> navigation = navigationController();
    if (navigation && navigation->topViewController().get() != this) {
        navigation->popViewController(true);
        return;
    }
    // On top: Back closes the library, except in the More list, which has its own way back.
    if (isInTabBarMoreViewController()) return;
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->cancel();
}
