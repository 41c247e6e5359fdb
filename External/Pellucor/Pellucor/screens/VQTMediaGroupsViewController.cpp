/*
 * Shows a root media group as a list of its child groups, alone in a compact width or beside a
 * detail list in a regular one. The master and detail screens are made once and reused by both
 * arrangements. isSplit() tells which arrangement the width asks for, while a set _split tells
 * which one stands; layoutViews brings the two into agreement. Saving and restoring use a separate
 * archive key for each arrangement, and the stack is rebuilt from the bottom up until an entry's
 * group can no longer be found. Hardware controller commands are passed on to one list, chosen
 * anew at each command from what is selected, highlighted or on top.
 */
#include "Pellucor/screens/VQTMediaGroupsViewController.h"

#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/model/KWCPellucor.h"
#include "Pellucor/screens/VQTMediaGroupViewController.h"
#include "Pellucor/screens/VQTSplitNavigationController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/ArchivedGeometry.h"
#include "Platform/UI/ScrollableContent.h"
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
    // The screen owns this view, so the view holds the screen weakly; a strong reference here
    // would keep both alive for good.
    explicit GroupsView(VQTMediaGroupsViewController& screen) : _screen(&screen) {}
    void layoutSubviews() override
    {
        // layoutViews asks for a further layout pass when it is done. That pass finds isSplit()
        // and the split controller in agreement, so the two do not keep calling each other.
        if (const Ref<VQTMediaGroupsViewController> screen = _screen.lock(); screen && screen->isSplit() != (screen->splitNavigationController() != nullptr))
            screen->layoutViews();
        // Runs after the possible switch, so a view that layoutViews has just added gets its frame
        // in this same pass.
        for (const Ref<platform::View>& child : subviews()) child->setFrame(bounds());
    }

private:
    platform::Weak<VQTMediaGroupsViewController> _screen;
};

using Screen = VQTMediaGroupsViewController;

/// One list's entry of a saved stack: its scroll position, its insets when asked, its group's
/// URI and its chosen row.
platform::Value entryOf(VQTMediaGroupViewController& screen, bool withInset)
{
    platform::ValueDictionary entry;
    const Ref<platform::View> list = screen.contentScrollView();
    // Only the vertical position is kept; the saved point has x = 0, and a screen without a list
    // is saved as (0, 0).
    const double offset = list ? platform::ScrollableContent::contentOffset(*list) : 0.0;
    entry[std::string(Screen::kContentOffsetKey)] = platform::ArchivedGeometry::valueOfPoint({0.0, offset});
    if (withInset)
        entry[std::string(Screen::kContentInsetKey)] =
            platform::ArchivedGeometry::valueOfInsets(list ? platform::ScrollableContent::contentInset(*list) : platform::EdgeInsets{});
    // Without a valid URI the entry names no group, and a restore stops when it reaches such an
    // entry.
    if (screen.mediaGroup())
        if (const platform::URL uri = screen.mediaGroup()->pellucorURI(); uri.isValid())
            entry[std::string(Screen::kMediaGroupURIKey)] = platform::Value(uri.absoluteString());
    // A screen whose view has not been loaded saves no row, and saving does not load a view just
    // to ask for one.
    if (screen.isViewLoaded())
        if (const std::optional<platform::IndexPath> selected = screen.tableView()->indexPathForSelectedRow())
            entry[std::string(Screen::kSelectionKey)] = platform::ArchivedGeometry::valueOfIndexPath(*selected);
    return platform::Value(std::move(entry));
}

/// The group an entry names, or none.
Ref<KWCMediaGroup> groupOfEntry(const platform::Value& entry)
{
    // The empty dictionary saved for a screen of another kind has no URI string and so gives none
    // here.
    const platform::Value uri = entry[Screen::kMediaGroupURIKey];
    return uri.isString() ? Screen::mediaGroupForURI(uri.asString()) : nullptr;
}

/// Selects an entry's saved row once the current pass has filled the list.
void selectSavedRowLater(const Ref<VQTMediaGroupViewController>& screen, const platform::Value& entry)
{
    const std::optional<platform::IndexPath> row = platform::ArchivedGeometry::indexPathOfValue(entry[Screen::kSelectionKey]);
    if (!row) return;
    // The screen is held weakly, because it may be closed before the posted block runs. The row is
    // checked against the list at that time, since the content may have become shorter since the
    // save; a row beyond the end is dropped.
    platform::RunLoop::main().post([weak = platform::Weak<VQTMediaGroupViewController>(screen.get()), row = *row] {
        const Ref<VQTMediaGroupViewController> screen = weak.lock();
        if (screen && screen->isViewLoaded() && screen->tableView()->isInRange(row)) screen->tableView()->selectRowAtIndexPath(row, false);
    });
}

/// Selects an entry's saved row now, when the list has it.
void selectSavedRow(VQTMediaGroupViewController& screen, const platform::Value& entry)
{
    const std::optional<platform::IndexPath> row = platform::ArchivedGeometry::indexPathOfValue(entry[Screen::kSelectionKey]);
    if (row && screen.isViewLoaded() && screen.tableView()->isInRange(*row)) screen.tableView()->selectRowAtIndexPath(*row, false);
}

/// Scrolls to an entry's saved position, now or once the current pass has filled the list.
void scrollToSavedOffset(const Ref<VQTMediaGroupViewController>& screen, const platform::Value& entry, bool later)
{
    const std::optional<platform::Point> offset = platform::ArchivedGeometry::pointOfValue(entry[Screen::kContentOffsetKey]);
    if (!offset) return;
    if (!later) {
        // Calling this before the content has arrived is allowed: a list that is still loading
        // keeps the position and applies it when loading ends.
        screen->scrollToSavedContentOffset(*offset);
        return;
    }
    // A screen gone by then (closed, or never shown) has nothing to scroll.
    platform::RunLoop::main().post([weak = platform::Weak<VQTMediaGroupViewController>(screen.get()), offset = *offset] {
        if (const Ref<VQTMediaGroupViewController> screen = weak.lock()) screen->scrollToSavedContentOffset(offset);
    });
}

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
    // The master is reference counted and may outlive this screen, for instance while a navigation
    // stack still holds it, so it must not keep a delegate that is going away.
    if (_master) _master->setDelegate({});
}

void VQTMediaGroupsViewController::setRootMediaGroup(Ref<KWCMediaGroup> group)
{
    _root = std::move(group);
    if (_root) setTitle(_root->name());
    // Before the view is loaded the group is only stored, and loadView hands it to the master. A
    // null group leaves the title as it was.
    if (isViewLoaded()) masterMediaGroupViewController()->setMediaGroup(_root);
}

const Ref<VQTMediaGroupViewController>& VQTMediaGroupsViewController::masterMediaGroupViewController()
{
    if (!_master) _master = platform::make<VQTMediaGroupViewController>();
    return _master;
}

const Ref<VQTMediaGroupViewController>& VQTMediaGroupsViewController::detailMediaGroupViewController()
{
    if (!_detail) {
        _detail = platform::make<VQTMediaGroupViewController>();
        // The key is taken once, when the detail is made, so this screen's own key has to be set
        // before the first call.
        _detail->setStatePersistenceKey(childStatePersistenceKey());
    }
    return _detail;
}

// showMediaGroup and both restores get their screens here and accept none as an answer:
// showMediaGroup then does nothing, and a restore stops at that entry.
Ref<VQTMediaGroupViewController> VQTMediaGroupsViewController::viewControllerForMediaGroup(const Ref<KWCMediaGroup>& group)
{
    return makeGroupScreen(group);
}

Ref<VQTMediaGroupViewController> VQTMediaGroupsViewController::makeGroupScreen(const Ref<KWCMediaGroup>& group)
{
    auto screen = platform::make<VQTMediaGroupViewController>(group);
    screen->setStatePersistenceKey(childStatePersistenceKey());
    return screen;
}

std::optional<std::string> VQTMediaGroupsViewController::childStatePersistenceKey()
{
    // A screen that does not persist its state gives its children no key either. Otherwise every
    // child gets the same key, this screen's key with the suffix, however deep it stands in the
    // stack.
    if (!statePersistenceKey()) return std::nullopt;
    return *statePersistenceKey() + std::string(kMediaGroupKeySuffix);
}

Ref<KWCMediaGroup> VQTMediaGroupsViewController::mediaGroupForURI(const std::string& uri)
{
    const platform::URL url = platform::URL::fromString(uri);
    const Ref<KWCPellucor> library = KWCPellucor::sharedLibrary();
    if (!url.isValid() || !library) return nullptr;
    const std::string scheme = url.scheme();
    const Ref<KWCMediaSource> source = library->mediaSourceForIdentifier(scheme);
    // The scheme picks the source and the rest, after the colon, picks the group: for "abc:42" the
    // scheme has 3 characters, so the identifier starts at index 4 and is "42".
    return source ? source->mediaGroupForIdentifier(url.absoluteString().substr(scheme.size() + 1)) : nullptr;
}

bool VQTMediaGroupsViewController::saveState(platform::StateArchive& archive)
{
    VQMediaSectionViewController::saveState(archive);
    // The base class saves first in either case; without a key nothing of the lists is written and
    // the caller is told so.
    if (!statePersistenceKey()) return false;
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    platform::ValueDictionary state;
    if (_split) {
        platform::ValueArray stack;
        for (const Ref<platform::ViewController>& controller : _split->masterNavigationController()->viewControllers()) {
            const auto screen = platform::dynamicRefCast<VQTMediaGroupViewController>(controller);
            // A screen of another kind still takes a place, so that entry i stays screen i of the
            // column. A restore ends there, because what stood above cannot be placed without it.
            stack.push_back(screen ? entryOf(*screen, false) : platform::Value(platform::ValueDictionary{}));
        }
        state[std::string(kStackStateKey)] = platform::Value(std::move(stack));
        const Ref<VQTMediaGroupViewController>& detail = detailMediaGroupViewController();
        // A detail that shows no group is left out, and a restore then leaves the detail as it is.
        if (detail->mediaGroup()) state[std::string(kDetailStateKey)] = entryOf(*detail, false);
        archive.encodeValue(kFullScreenStateKey, platform::Value(std::move(state)));
        return true;
    }
    // The screens from this one up: those under it are not this screen's to bring back.
    platform::ValueArray stack{entryOf(*master, true)};
    if (const Ref<platform::NavigationController> navigation = navigationController()) {
        const std::vector<Ref<platform::ViewController>>& controllers = navigation->viewControllers();
        const auto mine = std::find(controllers.begin(), controllers.end(), Ref<platform::ViewController>(this));
        // With a stack of home, this, B, C the loop starts at B, and the saved entries are master,
        // B, C. When this screen is not itself in the stack, the loop starts at the end and the
        // master's entry stands alone.
        for (auto above = mine == controllers.end() ? mine : mine + 1; above != controllers.end(); ++above) {
            const auto screen = platform::dynamicRefCast<VQTMediaGroupViewController>(*above);
            stack.push_back(screen ? entryOf(*screen, true) : platform::Value(platform::ValueDictionary{}));
        }
    }
    state[std::string(kNavigationStateKey)] = platform::Value(std::move(stack));
    archive.encodeValue(kCompactScreenStateKey, platform::Value(std::move(state)));
    return true;
}

void VQTMediaGroupsViewController::restoreState(const platform::StateArchive& archive)
{
    VQMediaSectionViewController::restoreState(archive);
    // The state of the layout that stands once the width is known.
    if (isViewLoaded() && isSplit() != (_split != nullptr)) layoutViews();
    // State saved in the other arrangement is not converted: after a save in a wide width and a
    // restore in a compact one the key is missing, and the default selection is tried instead,
    // which does nothing unless split.
    const std::string_view key = _split ? kFullScreenStateKey : kCompactScreenStateKey;
    if (!archive.containsKey(key)) {
        restoreDefaultSelection();
        return;
    }
    if (_split) restoreFullScreenState(archive.decodeValue(key));
    else restoreCompactState(archive.decodeValue(key));
}

// Needs a standing _split, which restoreState checks before it calls. Each pushed screen is fully
// set up before the push.
void VQTMediaGroupsViewController::restoreFullScreenState(const platform::Value& state)
{
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    const platform::Value stack = state[kStackStateKey];
    for (std::size_t i = 0; i < stack.count(); ++i) {
        const platform::Value& entry = stack.asArray()[i];
        const Ref<KWCMediaGroup> group = groupOfEntry(entry);
        // The entries above were reached through this group, so they are given up with it.
        if (!group) break;
        // Entry 0 is the master, which already shows the root group. Its saved group only has to
        // exist; just the row and the scroll position are applied.
        if (i == 0) {
            selectSavedRowLater(master, entry);
            scrollToSavedOffset(master, entry, false);
            continue;
        }
        const Ref<VQTMediaGroupViewController> screen = viewControllerForMediaGroup(group);
        if (!screen) break;
        screen->setClearSelectionOnAppear(false);
        // As delegate, this screen refuses the grid, so the lists in the narrow column stay
        // tables.
        screen->setDelegate(platform::WeakInterface<VQTMediaGroupViewControllerDelegate>(this));
        screen->setLibraryViewController(libraryViewController().get());
        screen->setDisplayStandardNavigationBarItems(false);
        selectSavedRowLater(screen, entry);
        _split->masterNavigationController()->pushViewController(screen, false);
        // The pushed screen's list is not filled yet, so the scroll waits for the next turn of the
        // run loop, unlike the master's above.
        scrollToSavedOffset(screen, entry, true);
    }
    const platform::Value detailEntry = state[kDetailStateKey];
    if (const Ref<KWCMediaGroup> group = groupOfEntry(detailEntry)) {
        const Ref<VQTMediaGroupViewController>& detail = detailMediaGroupViewController();
        // The group goes in before the scroll is queued, so the position meets the new content and
        // not the previous one.
        detail->setMediaGroup(group);
        scrollToSavedOffset(detail, detailEntry, true);
    }
}

void VQTMediaGroupsViewController::restoreCompactState(const platform::Value& state)
{
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    const platform::Value stack = state[kNavigationStateKey];
    const Ref<platform::NavigationController> navigation = navigationController();
    for (std::size_t i = 0; i < stack.count(); ++i) {
        const platform::Value& entry = stack.asArray()[i];
        const Ref<KWCMediaGroup> group = groupOfEntry(entry);
        if (!group) break;
        if (i == 0) {
            // The master's row is selected at once here, while the split restore queues it.
            selectSavedRow(*master, entry);
            scrollToSavedOffset(master, entry, false);
            continue;
        }
        const Ref<VQTMediaGroupViewController> screen = viewControllerForMediaGroup(group);
        // Without a navigation controller there is nowhere to push, and only the master's row and
        // position come back.
        if (!screen || !navigation) break;
        // No delegate is set here, unlike in the split, so the screen is not held to the table by
        // this one.
        screen->setLibraryViewController(libraryViewController().get());
        selectSavedRowLater(screen, entry);
        navigation->pushViewController(screen, false);
        scrollToSavedOffset(screen, entry, true);
    }
}

bool VQTMediaGroupsViewController::isSplit() const
{
    // A narrow popover in a wide window is narrow too.
    auto& self = const_cast<VQTMediaGroupsViewController&>(*this);
    // The loaded check comes first, so that asking for the arrangement does not itself load the
    // view. A view outside a window counts as not split, whatever its width; a screen about to
    // show wide therefore starts as the single list and changes to two columns in a layout pass
    // once it is in the window.
    return isViewLoaded() && self.view()->window() && self.view()->bounds().width >= platform::kCompactWidthLimit &&
           platform::horizontalSizeClassOf(*self.view()) == platform::UserInterfaceSizeClass::regular;
}

void VQTMediaGroupsViewController::loadView()
{
    setView(platform::make<GroupsView>(*this));
    view()->setClipsToBounds(true);
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    // The delegate is set before the group, so the master's first content change already reaches
    // this screen and can trigger the default selection. The detail gets no delegate and keeps its
    // own choice of layout.
    master->setDelegate(platform::WeakInterface<VQTMediaGroupViewControllerDelegate>(this));
    master->setLibraryViewController(libraryViewController().get());
    master->setDisplayStandardNavigationBarItems(false);
    master->setMediaGroup(_root);
    detailMediaGroupViewController()->setLibraryViewController(libraryViewController().get());
    // The new view has no window yet, so this call puts in the single list.
    layoutViews();
}

void VQTMediaGroupsViewController::viewWillAppear(bool animated)
{
    VQMediaSectionViewController::viewWillAppear(animated);
    _layoutAppearance.willAppear(embeddedLayout(), animated);
    // While the root has not loaded, the request stays set and a later appearance tries again.
    if (!_root || !_root->isLoaded() || !doRestoreStateAfterInitialisation()) return;
    // Cleared before the restore starts, so one request leads to one restore.
    setDoRestoreStateAfterInitialisation(false);
    initiateRestoreState();
}

void VQTMediaGroupsViewController::viewDidAppear(bool animated)
{
    VQMediaSectionViewController::viewDidAppear(animated);
    _layoutAppearance.didAppear(embeddedLayout(), animated);
}

void VQTMediaGroupsViewController::viewWillDisappear(bool animated)
{
    VQMediaSectionViewController::viewWillDisappear(animated);
    _layoutAppearance.willDisappear(embeddedLayout(), animated);
}

platform::ViewController* VQTMediaGroupsViewController::embeddedLayout() const
{
    if (_split) return _split.get();
    // None when the master is not a child of this screen, so appearance calls are forwarded just
    // to the arrangement that is in place.
    return _master && _master->parentViewController().get() == this ? _master.get() : nullptr;
}

void VQTMediaGroupsViewController::viewDidDisappear(bool animated)
{
    VQMediaSectionViewController::viewDidDisappear(animated);
    _layoutAppearance.didDisappear(embeddedLayout(), animated);
    // A restore still waiting when the screen goes is dropped, so that a later visit does not jump
    // back to an old position.
    setDoRestoreStateAfterInitialisation(false);
}

void VQTMediaGroupsViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaSectionViewController::traitCollectionDidChange(previous);
    layoutViews();
    // Two columns may just have appeared with nothing chosen; in a compact width this does
    // nothing.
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
        // Works on a copy, because the controller's own stack is replaced as a whole below.
        std::vector<Ref<platform::ViewController>> stack = navigation->viewControllers();
        const auto mine = std::find(stack.begin(), stack.end(), Ref<platform::ViewController>(this));
        // A stack of home, this, X, Y becomes home, this. The cut is made on every call, whether
        // or not the arrangement changes, so restoreState calls layoutViews before it pushes any
        // screen.
        if (mine != stack.end() && mine + 1 != stack.end()) {
            stack.erase(mine + 1, stack.end());
            navigation->setViewControllers(std::move(stack), false);
        }
    }
    if (isSplit()) {
        // Beside a detail, the selected row shows which group the detail holds, so it must survive
        // the list's reappearance.
        master->setClearSelectionOnAppear(false);
        if (!_split) {
            // The master can have one parent at a time, so it leaves this screen, with its view,
            // before the split takes it over.
            if (master->parentViewController().get() == this)
                takeChildOffScreen(*master, false, [&master] {
                    master->removeFromParentViewController();
                    master->view()->removeFromSuperview();
                });
            master->removeFromParentViewController();
            _split = platform::make<VQTSplitNavigationController>();
            _split->setMasterViewController(master);
            const Ref<platform::View> splitView = _split->view();
            addChildViewController(_split);
            // The block captures locals by reference, so it has to run before putChildOnScreen
            // returns.
            putChildOnScreen(*_split, false, [&root, &splitView] { root->addSubview(splitView); });
        }
        _split->setDetailViewController(detail);
    } else {
        if (_split) {
            // The detail is let go first; _detail keeps it alive with its group for the next time
            // two columns stand.
            _split->setDetailViewController(nullptr);
            takeChildOffScreen(*_split, false, [this] { _split->view()->removeFromSuperview(); });
            _split->removeFromParentViewController();
            // Empties the column so that the master is free to become a direct child below.
            // Screens pushed in the column are not carried over to the compact stack.
            _split->masterNavigationController()->setViewControllers({}, false);
            _split = nullptr;
        }
        master->setClearSelectionOnAppear(true);
        // Skipped when the master is already in place, so repeated calls do not make it leave and
        // appear again.
        if (master->parentViewController().get() != this) {
            master->removeFromParentViewController();
            const Ref<platform::View> masterView = master->view();
            addChildViewController(master);
            putChildOnScreen(*master, false, [&root, &masterView] { root->addSubview(masterView); });
        }
    }
    root->setNeedsLayout();
}

void VQTMediaGroupsViewController::showMediaGroup(const Ref<KWCMediaGroup>& group, bool animated)
{
    if (!group) return;
    // In two columns the one detail screen is given the new group; in a compact width each group
    // gets a screen of its own on the navigation stack.
    if (isSplit()) {
        detailMediaGroupViewController()->setMediaGroup(group);
        return;
    }
    const Ref<VQTMediaGroupViewController> screen = viewControllerForMediaGroup(group);
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!screen || !navigation) return;
    screen->setLibraryViewController(libraryViewController().get());
    screen->setShouldAdjustScrollInsets(shouldAdjustScrollInsets());
    navigation->pushViewController(screen, animated);
}

void VQTMediaGroupsViewController::restoreDefaultSelection()
{
    const Ref<VQTMediaGroupViewController>& master = masterMediaGroupViewController();
    // An existing selection wins, so this can be called after any change of width or content
    // without disturbing the user's choice.
    if (!isSplit() || !master->isViewLoaded() || master->tableView()->indexPathForSelectedRow()) return;
    const Ref<KWCMediaGroupPresentation>& presentation = master->mediaGroupPresentation();
    // Content may still be on its way; the master's content change calls this again when it
    // arrives.
    if (!presentation || !presentation->content() || presentation->content()->empty()) return;
    const Ref<KWCMediaGroup> first = platform::dynamicRefCast<KWCMediaGroup>(presentation->content()->front());
    if (!first) return;
    // The animation flag has no effect here, because showMediaGroup returns before any push while
    // split.
    showMediaGroup(first, true);
    master->tableView()->selectRowAtIndexPath({0, 0}, false);
}

std::optional<bool> VQTMediaGroupsViewController::mediaGroupViewControllerIsContentLayoutSupported(VQTMediaGroupViewController&, std::int64_t layout)
{
    return layout != VQTMediaGroupViewController::kLayoutGrid;
}

void VQTMediaGroupsViewController::mediaGroupViewControllerMediaGroupContentDidChange(VQTMediaGroupViewController& screen)
{
    // Screens pushed in the column have the same delegate and report here too; their content must
    // not change the default selection.
    if (&screen == _master.get()) restoreDefaultSelection();
}

VQPellucorExternalControl* VQTMediaGroupsViewController::compactTarget()
{
    const Ref<platform::NavigationController> navigation = navigationController();
    const Ref<platform::ViewController> top = navigation ? navigation->topViewController() : nullptr;
    // The master is embedded in this screen and is not on the navigation stack, so this screen on
    // top means the master is the list in use.
    if (!top || top.get() == this) return masterMediaGroupViewController().get();
    // Gives none when the top screen does not take controller commands, and the callers then
    // ignore the command.
    return dynamic_cast<VQPellucorExternalControl*>(top.get());
}

Ref<VQTMediaGroupViewController> VQTMediaGroupsViewController::masterColumnTop()
{
    const Ref<platform::ViewController> top = _split ? _split->masterNavigationController()->topViewController() : nullptr;
    const auto screen = platform::dynamicRefCast<VQTMediaGroupViewController>(top);
    // Falls back to the master when there is no split or when the column's top is a screen of
    // another kind, so the result is never null.
    return screen ? screen : masterMediaGroupViewController();
}

VQPellucorExternalControl* VQTMediaGroupsViewController::browsedList(bool selecting)
{
    // Commands wait until the screen has its view and a width to go by.
    if (!isViewLoaded()) return nullptr;
    if (!isSplit()) return compactTarget();
    const Ref<VQTMediaGroupViewController>& detail = detailMediaGroupViewController();
    // Select acts on a highlight: it goes to the detail once a row is highlighted there, and until
    // then to the column.
    if (selecting) return detail->externalControlIndexPathForHighlightedRow() ? detail.get() : masterColumnTop().get();
    const Ref<VQTMediaGroupViewController> top = masterColumnTop();
    // Up and Down stay in the column until it has a selected row and then move in the detail.
    // After Select on a group that stays selected, the next Down highlights a row in the detail,
    // and from then on Select acts there too.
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
    // In two columns a preview needs a highlighted row in the detail; the column is not asked.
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
            // Turns the column's selected row into its highlight. With no selection left,
            // browsedList sends the next Up or Down to the column and not to the detail.
            masterColumnTop()->externalControlClearSelection();
            return;
        }
        // With no highlight in the detail, Back goes up one level within the column and leaves the
        // screen around it alone.
        if (_split) _split->masterNavigationController()->popViewController(true);
        return;
    }
    const Ref<platform::NavigationController> navigation = navigationController();
    // A screen pushed above this one is closed first, one for each Back.
    if (navigation && navigation->topViewController().get() != this) {
        navigation->popViewController(true);
        return;
    }
    // On top: Back closes the library, except in the More list, which has its own way back.
    if (isInTabBarMoreViewController()) return;
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->cancel();
}
