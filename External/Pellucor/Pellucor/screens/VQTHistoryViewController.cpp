/*
 * Lists the played sets and opens the chosen one in a session screen, which sits beside the list
 * when there is room and is pushed over it when there is not. The data source owns the sets:
 * adding and deleting only ask it, and its "sessions" notification brings the table, the session
 * screen and the bar up to date through sessionsDidChange. Touch, hardware control and restored
 * state open a set through showSessionAtRow, which remembers the row in _lastSelected. Layout
 * passes compare isTwoPane with the arrangement last applied and move the session screen when they
 * differ.
 */
#include "Pellucor/screens/VQTHistoryViewController.h"

#include "Pellucor/look/VQMediaTableHeaderView.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/model/VQMediaHistoryDataSource.h"
#include "Pellucor/model/VQMediaHistorySession.h"
#include "Pellucor/screens/VQMediaHistorySessionCell.h"
#include "Pellucor/screens/VQMediaItemsContainerView.h"
#include "Pellucor/screens/VQMediaLibraryBarItems.h"
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySessionViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/TableRowAnimation.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <algorithm>
#include <cmath>

using platform::Ref;

namespace {

/// The list's own view, which the list lays out.
class SessionsView final : public platform::View {
public:
    void layoutSubviews() override
    {
        // Resizing the view arrives here, so this is how a new width leads to a switch between one
        // and two panes.
        if (const auto list = platform::dynamicRefCast<VQTHistoryViewController>(viewController())) list->layoutViews();
    }
};

/// The header over the sets, styled by the look: its "New Session" button across it, 10 points
/// from either side and centred in its height, whatever width the table gives it.
class NewSessionHeader final : public VQMediaTableHeaderView {
public:
    using VQMediaTableHeaderView::VQMediaTableHeaderView;
    void layoutSubviews() override
    {
        VQMediaTableHeaderView::layoutSubviews();
        const platform::Rect box = bounds();
        for (const Ref<platform::View>& child : subviews()) {
            // A button taller than the header is cut to the header's height. For a header of 320
            // by 60 with a button 44 high, the frame is x 10, y round(16 / 2) = 8, width 300; the
            // lower bound of 0 keeps a header narrower than 20 points from giving a negative
            // width.
            const double height = std::min(box.height, child->frame().height);
            child->setFrame({10.0, std::round((box.height - height) / 2.0), std::max(0.0, box.width - 20.0), height});
        }
    }
};

}  // namespace

const platform::ClassInfo& VQTHistoryViewController::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<VQTHistoryViewController>("VQTHistoryViewController", VQMediaSectionViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistoryViewController);

VQTHistoryViewController::VQTHistoryViewController()
    : _sessionScreen(platform::make<VQTHistorySessionViewController>()), _switcher(platform::make<VQMediaSourceSwitchPresenter>())
{
    // The layout buttons show the session screen's layout, however it changed.
    _layoutObservation = _sessionScreen->observe("contentLayout", platform::Observe::none, [weak = platform::Weak<VQTHistoryViewController>(this)](const platform::Change&) {
        // The list owns the session screen, so a strong reference in this callback would keep both
        // alive in a cycle. A change before the view loads needs no work, since loadView builds
        // the buttons from the current layout.
        if (const Ref<VQTHistoryViewController> list = weak.lock(); list && list->isViewLoaded()) list->updateNavigationButtons();
    });
    // Names are asked for through a callback instead of being stored, so sets added or renamed
    // later are counted too. Once the list is gone, no name is taken.
    _sessionScreen->setTakenNames([weak = platform::Weak<VQTHistoryViewController>(this)] {
        const Ref<VQTHistoryViewController> list = weak.lock();
        return list ? list->sessionNames() : std::vector<std::string>();
    });
}

VQTHistoryViewController::~VQTHistoryViewController()
{
    // The table was given this list as data source and delegate. Clearing both stops a table that
    // outlives the list from calling into it; a list whose view never loaded has no table.
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

void VQTHistoryViewController::setDataSource(Ref<platform::Object> source)
{
    // The old observation goes before the source is replaced, so a change in the former source can
    // no longer reach this list.
    _sessionsObservation.reset();
    _dataSource = std::move(source);
    if (_dataSource)
        _sessionsObservation = _dataSource->observe("sessions", platform::Observe::newValue,
                                                    [weak = platform::Weak<VQTHistoryViewController>(this)](const platform::Change& change) {
                                                        if (const Ref<VQTHistoryViewController> list = weak.lock()) list->sessionsDidChange(&change);
                                                    });
    // A new source has no single change to animate, so null asks for a full reload. Before the
    // view loads nothing is shown yet, and viewWillAppear reloads the rows.
    if (isViewLoaded()) sessionsDidChange(nullptr);
}

void VQTHistoryViewController::setSourceViewController(VQMediaSourceViewController* source)
{
    // Held weakly because the source controller owns this list.
    _sourceViewController = platform::Weak<VQMediaSourceViewController>(source);
}

platform::ValueArray VQTHistoryViewController::sessions()
{
    // The array is read from the source on each call, so a row number is only good for the array
    // it was checked against. No source, or one of another type, counts as an empty history.
    auto* history = dynamic_cast<VQMediaHistoryDataSource*>(_dataSource.get());
    return history ? history->sessions() : platform::ValueArray();
}

std::vector<std::string> VQTHistoryViewController::sessionNames()
{
    std::vector<std::string> names;
    // Entries that are not sessions are left out, so a position in this result need not match a
    // table row.
    for (const platform::Value& entry : sessions())
        if (const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(entry)) names.push_back(session->name());
    return names;
}

void VQTHistoryViewController::loadView()
{
    setView(platform::make<SessionsView>());
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    navigationItem()->setTitle(strings.localizedString("History"));
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    auto table = platform::make<platform::EditableTableView>(view()->bounds());
    // Editing by swipe needs the editable table type. _tableView keeps it as a plain table, which
    // is why setEditing and removeSessionAtRow cast it back before ending a swipe.
    table->setEditingDataSource(this);
    _tableView = table;
    _tableView->setRowHeight(kRowHeight);
    _tableView->setContentInset({0.0, 0.0, bottomInset(), 0.0});
    auto header = platform::make<NewSessionHeader>(platform::Rect{0.0, 0.0, 320.0, kHeaderHeight});
    header->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth);
    header->setThemeStyleName(platform::Value(std::string("historyTableHeaderViewStyles")));
    _header = header;
    if (theme) {
        _addButton = theme->buttonWithTitle(strings.localizedString("New Session"));
    } else {
        // Without a theme a plain button stands in. Its width of 120 is only a start, as the
        // header stretches it at layout.
        _addButton = platform::make<platform::Button>(platform::Rect{0.0, 0.0, 120.0, 44.0});
        _addButton->setTitle(strings.localizedString("New Session"), platform::ControlState::normal);
    }
    _addButton->addTarget(*this, [](platform::Object& target, platform::Control&, platform::Event*) {
        static_cast<VQTHistoryViewController&>(target).addSession();
    }, platform::ControlEvent::touchUpInside);
    _header->addSubview(_addButton);
    if (theme && theme->viewBackgroundColor()) {
        view()->setBackgroundColor(theme->viewBackgroundColor());
        _tableView->setBackgroundColor(theme->viewBackgroundColor());
    }
    // The theme can change while the list is on screen; themeDidChange then recolours the views
    // and has the rows restyled.
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr,
                                                                              [this](const platform::Notification&) { themeDidChange(); });
    _tableView->setTableHeaderView(_header);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    view()->addSubview(_tableView);
    _sessionScreen->setLibraryViewController(libraryViewController().get());
    updateNavigationButtons();
}

void VQTHistoryViewController::themeDidChange()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // A theme with no background colour ends the whole refresh here, so the rows are not reloaded
    // either.
    if (!isViewLoaded() || !theme || !theme->viewBackgroundColor()) return;
    view()->setBackgroundColor(theme->viewBackgroundColor());
    _tableView->setBackgroundColor(theme->viewBackgroundColor());
    // Reloading sends each shown row through cellForRowAtIndexPath, where applyLook picks up the
    // new theme. The call after it sets a selection again if the reload dropped it.
    _tableView->reloadData();
    restoreDefaultSelection();
}

void VQTHistoryViewController::viewWillAppear(bool animated)
{
    VQMediaSectionViewController::viewWillAppear(animated);
    _sessionScreen->setLibraryViewController(libraryViewController().get());
    // The order matters: fresh rows first, then the pane arrangement, then the selection, which
    // depends on both the number of sets and the number of panes.
    _tableView->reloadData();
    layoutViews();
    restoreDefaultSelection();
    updateNavigationButtons();
}

bool VQTHistoryViewController::isTwoPane()
{
    // Both the width and the size class must allow two panes. This reads the live bounds, while
    // _twoPane records what layoutViews last set up, so the two can differ between a resize and
    // the next layout.
    return isViewLoaded() && view()->bounds().width >= platform::kCompactWidthLimit &&
           platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::regular;
}

void VQTHistoryViewController::layoutViews()
{
    if (!isViewLoaded()) return;
    const platform::Rect box = view()->bounds();
    const bool twoPane = isTwoPane();
    const bool changed = twoPane != _twoPane;
    if (changed) {
        // The session screen moves between the navigation stack and the pane beside the list.
        const Ref<platform::NavigationController> navigation = navigationController();
        // The session screen must leave its old place before it gets a new one: it is popped if it
        // lies on top of the stack, and otherwise taken out of its parent and superview. Nothing
        // here animates, since this runs in the middle of a layout pass.
        if (navigation && navigation->topViewController() == _sessionScreen) navigation->popViewController(false);
        if (_sessionScreen->parentViewController().get() == this) _sessionScreen->removeFromParentViewController();
        if (_sessionScreen->isViewLoaded()) _sessionScreen->view()->removeFromSuperview();
        if (_sessionContainer) _sessionContainer->removeFromSuperview();
        _twoPane = twoPane;
        if (twoPane) {
            // The container is built once and kept, so going back to two panes only adds it again.
            if (!_sessionContainer) {
                // The 1-point divider at its left in the theme's colour.
                auto container = platform::make<VQMediaItemsContainerView>();
                container->setOpaque(false);
                container->setThemeStyleName(platform::Value(std::string("containerViewStyles")));
                _sessionContainer = container;
            }
            addChildViewController(_sessionScreen);
            _sessionContainer->addSubview(_sessionScreen->view());
            view()->addSubview(_sessionContainer);
            _sessionScreen->viewWillAppear(false);
        }
    }
    // The selection rules differ between the arrangements. Going to one pane clears the selected
    // row, and going to two opens a set so that the new pane is not left blank.
    if (changed) restoreDefaultSelection();
    // The bar was built for another width: its layout buttons and theme item move.
    if (!_editing && _barCompact != (horizontalSizeClass() == platform::UserInterfaceSizeClass::compact)) updateNavigationButtons();
    if (twoPane) {
        _tableView->setFrame({0.0, 0.0, kListWidth, box.height});
        _sessionContainer->setFrame({kListWidth, 0.0, std::max(0.0, box.width - kListWidth), box.height});
        // The session screen starts 1 point in and is 1 point narrower than its container, which
        // leaves the divider uncovered.
        _sessionScreen->view()->setFrame({1.0, 0.0, std::max(0.0, box.width - kListWidth - 1.0), box.height});
    } else {
        _tableView->setFrame(box);
    }
}

// Puts the selection in the state the arrangement calls for. One pane keeps no row selected. With
// two, a selected row that still exists wins, then the row last shown, then the first. For
// example, with 5 sets, nothing selected and row 7 remembered, 7 < 5 fails and row 0 opens; an
// empty history opens nothing.
void VQTHistoryViewController::restoreDefaultSelection()
{
    if (!isViewLoaded()) return;
    const std::size_t count = sessions().size();
    if (!isTwoPane()) {
        if (const std::optional<platform::IndexPath> selected = _tableView->indexPathForSelectedRow())
            _tableView->deselectRowAtIndexPath(*selected, false);
        return;
    }
    if (const std::optional<platform::IndexPath> selected = _tableView->indexPathForSelectedRow(); selected && selected->row < static_cast<std::int64_t>(count))
        return;
    if (_lastSelected && _lastSelected->row < static_cast<std::int64_t>(count)) {
        showSessionAtRow(static_cast<std::size_t>(_lastSelected->row), false);
        return;
    }
    if (count == 0) return;
    showSessionAtRow(0, false);
}

void VQTHistoryViewController::showSessionAtRow(std::size_t row, bool animated)
{
    const platform::ValueArray list = sessions();
    // Callers may pass a row from an older state of the list; one past the end changes nothing,
    // not even the remembered row.
    if (row >= list.size()) return;
    // Remembered in both arrangements: the default selection, the controller's Back and the saved
    // state all read it.
    _lastSelected = platform::IndexPath{0, static_cast<std::int64_t>(row)};
    _sessionScreen->setLibraryViewController(libraryViewController().get());
    _sessionScreen->setSession(Ref<platform::Object>(list[row].asObject()));
    if (isTwoPane()) {
        _tableView->selectRowAtIndexPath(*_lastSelected, false);
        return;
    }
    _tableView->deselectRowAtIndexPath(*_lastSelected, false);
    // The set is already in the session screen at this point, so a screen that is on top only
    // shows the new set. Pushing it again would put the same controller on the stack twice.
    if (const Ref<platform::NavigationController> navigation = navigationController(); navigation && navigation->topViewController() != _sessionScreen)
        navigation->pushViewController(_sessionScreen, animated);
}

void VQTHistoryViewController::sessionsDidChange(const platform::Change* change)
{
    if (!isViewLoaded()) return;
    // An inserted or removed set animates; any other change reloads the rows.
    if (change) platform::TableRowAnimation::applyChange(*_tableView, 0, *change);
    else _tableView->reloadData();
    const std::size_t count = sessions().size();
    // With no sets left there is nothing to edit, and the bar must not stay on Done.
    if (count == 0 && _editing) setEditing(false);
    // The session screen keeps showing only a session that is still listed.
    const platform::ValueArray list = sessions();
    // Sessions are compared by object identity, not by name, so a source that replaces an object
    // with an equal one counts as having removed it.
    const bool stillListed = std::any_of(list.begin(), list.end(), [&](const platform::Value& entry) { return entry.asObject() == _sessionScreen->session().get(); });
    // (Editing full screen, the session screen shows none on purpose.)
    if (!stillListed && _sessionScreen->session()) {
        // Forgotten before the default selection runs, because another set may have moved into
        // that row. If the set at row 2 is deleted, the former row 3 is now row 2 and would open
        // as if it had been the one last shown.
        _lastSelected.reset();
        _sessionScreen->setSession(nullptr);
        if (const Ref<platform::NavigationController> navigation = navigationController(); navigation && navigation->topViewController() == _sessionScreen)
            navigation->popViewController(true);
    }
    restoreDefaultSelection();
    updateNavigationButtons();
}

void VQTHistoryViewController::addSession()
{
    // No row is inserted here; the table follows when the source reports the new set.
    if (auto* history = dynamic_cast<VQMediaHistoryDataSource*>(_dataSource.get())) history->addSession();
}

void VQTHistoryViewController::edit() { setEditing(!_editing); }

void VQTHistoryViewController::setEditing(bool editing)
{
    // Written before the swipe is ended: if the table answers endSwipeEditing with
    // didEndEditingRowAtIndexPath, that method finds editing already off and does not come back
    // here.
    _editing = editing;
    if (auto* table = dynamic_cast<platform::EditableTableView*>(_tableView.get()); table && !editing) table->endSwipeEditing();
    // Only visible rows need the change at once. Others get their delete button from _editing when
    // cellForRowAtIndexPath prepares them.
    if (_tableView)
        for (const platform::IndexPath& row : _tableView->indexPathsForVisibleRows())
            if (auto* cell = dynamic_cast<VQMediaHistorySessionCell*>(_tableView->cellForRowAtIndexPath(row).get())) cell->setShowsDeleteButton(editing);
    // Mode 1 is full screen. There the session screen is emptied for as long as the editing lasts,
    // and leaving it picks a set again by the default rules.
    if (displayMode() == 1 && isViewLoaded()) {
        if (editing) {
            if (const std::optional<platform::IndexPath> selected = _tableView->indexPathForSelectedRow()) _tableView->deselectRowAtIndexPath(*selected, false);
            _sessionScreen->setSession(nullptr);
        } else {
            restoreDefaultSelection();
        }
    }
    updateNavigationButtons();
}

void VQTHistoryViewController::viewWillDisappear(bool animated)
{
    VQMediaSectionViewController::viewWillDisappear(animated);
    // Editing does not survive leaving the screen, so the list comes back with its normal bar.
    if (_editing) setEditing(false);
}

// Builds both sides of the bar from nothing on each call, so whatever affects them (editing,
// width, display mode, number of sets, layout) only has to call this again.
void VQTHistoryViewController::updateNavigationButtons()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    platform::NavigationItem::Items left;
    platform::NavigationItem::Items right;
    const auto item = [&](const char* title, platform::BarButtonItem::Style style, platform::Responder* target, const char* action) {
        return platform::make<platform::BarButtonItem>(strings.localizedString(title), style, target, action);
    };
    if (_editing) {
        right.push_back(item("Done", platform::BarButtonItem::Style::done, this, "edit:"));
    } else {
        // Cancel, the display mode, the preview mode and the theme go up to the library.
        const bool tablet = platform::DeviceProfile::current().isTablet();
        const bool fullScreen = displayMode() == 1;
        const bool compact = horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
        // Kept for layoutViews, which rebuilds the bar once the size class no longer matches it.
        _barCompact = compact;
        const bool inMore = isInTabBarMoreViewController();
        const Ref<VQPellucorViewController> library = libraryViewController();
        // Outside the More screen, a device that is not a tablet gets Cancel in either display
        // mode, a tablet only in full screen.
        if (!inMore && (fullScreen || !tablet)) left.push_back(VQMediaLibraryBarItems::cancelItem());
        if (!inMore && VQMediaLibraryBarItems::sourceSwitchOffered(library.get())) {
            // The button is made once and reused over later rebuilds, since switchSource presents
            // the chooser from it. If the source controller or its item is not there yet, the
            // History tag picks the picture.
            if (!_sourceButton) {
                // The History's own picture, its press the chooser of the other sources.
                const Ref<VQMediaSourceViewController> source = _sourceViewController.lock();
                _sourceButton = VQMediaLibraryBarItems::sourceSwitchButton(
                    *this, source && source->sourceItem() ? source->sourceItem()->tag() : VQPellucorViewController::kSourceHistory, _switcher);
            }
            if (_sourceButton) left.push_back(platform::make<platform::BarButtonItem>(_sourceButton));
        }
        // The display mode and the theme as pictures, so that the title keeps its room.
        if (!inMore && tablet && (!compact || !fullScreen)) left.push_back(VQMediaLibraryBarItems::displayModeItem(*this, fullScreen));
        if (!sessions().empty()) right.push_back(item("Edit", platform::BarButtonItem::Style::plain, this, "edit:"));
        if (!compact) {
            // The session screen's layouts: the shown one's button in the tint, the other quiet.
            for (Ref<platform::BarButtonItem>& layout : VQMediaLibraryBarItems::contentLayoutItems(
                     *this, [](platform::Object& target, platform::Control& sender, platform::Event*) {
                         static_cast<VQTHistoryViewController&>(target).toggleContentLayout(sender);
                     }, _sessionScreen->contentLayout(), true))
                right.push_back(std::move(layout));
        }
        // The preview mode needs full screen and the pre-cueing setting. Its callback rebuilds the
        // bar through a weak reference, so a held item does not keep the list alive.
        if (fullScreen && platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey))
            if (Ref<platform::BarButtonItem> mode = VQMediaLibraryBarItems::previewModeItem(
                    *this, !compact, true, [weak = platform::Weak<VQTHistoryViewController>(this)] {
                        if (const Ref<VQTHistoryViewController> list = weak.lock()) list->updateNavigationButtons();
                    }))
                right.push_back(std::move(mode));
        const bool previewMode = fullScreen && platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey);
        if (!inMore) (VQMediaLibraryBarItems::themeItemGoesRight(compact, previewMode) ? right : left).push_back(VQMediaLibraryBarItems::themeItem(*this));
    }
    navigationItem()->setLeftBarButtonItems(std::move(left));
    navigationItem()->setRightBarButtonItems(std::move(right));
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

void VQTHistoryViewController::toggleContentLayout(platform::Control& sender)
{
    _sessionScreen->toggleContentLayout(sender);
    updateNavigationButtons();
}

void VQTHistoryViewController::switchSource()
{
    // The button exists only after the bar has offered the switch; until then there is nothing to
    // present from, and the call does nothing.
    if (_sourceButton) _switcher->present(libraryViewController().get(), *_sourceButton);
}

// A hardware controller ------------------------------------------------------------------------

bool VQTHistoryViewController::sessionScreenHasControl()
{
    if (!isViewLoaded()) return false;
    // Side by side, the table's selection decides who gets the controller: a selected row means
    // the session screen has it. This is why Back deselects the row to return control to the list.
    if (isTwoPane()) return _tableView->indexPathForSelectedRow().has_value();
    const Ref<platform::NavigationController> navigation = navigationController();
    return navigation && navigation->topViewController() == _sessionScreen;
}

void VQTHistoryViewController::highlightRow(std::optional<platform::IndexPath> row)
{
    // The old row may have scrolled away and have no cell; then there is nothing to clear, as rows
    // take their highlight from _highlighted when they are prepared.
    if (_highlighted && _tableView)
        if (const Ref<platform::TableViewCell> cell = _tableView->cellForRowAtIndexPath(*_highlighted)) cell->setHighlighted(false);
    _highlighted = row;
    if (!_highlighted || !_tableView || sessions().empty()) return;
    // Scrolling comes first and without animation, so that the row has a cell by the time the next
    // step asks for it.
    _tableView->scrollToRowAtIndexPath(*_highlighted, platform::TableViewScrollPosition::middle, false);
    if (const Ref<platform::TableViewCell> cell = _tableView->cellForRowAtIndexPath(*_highlighted)) cell->setHighlighted(true);
}

void VQTHistoryViewController::resetExternalControl() { highlightRow(std::nullopt); }

void VQTHistoryViewController::moveHighlight(bool down, std::source_location where)
{
    runGuarded(
        [this, down] {
            if (!isViewLoaded()) return;
            const auto count = static_cast<std::int64_t>(sessions().size());
            platform::IndexPath target{0, 0};
            if (!_highlighted) {
                const std::vector<platform::IndexPath> visible = _tableView->indexPathsForVisibleRows();
                // The first press in either direction starts at the topmost visible row, not at
                // the top of the list. With no visible rows the target stays at row 0.
                if (!visible.empty()) target = *std::min_element(visible.begin(), visible.end());
            } else if (down) {
                // Down stops at the last set instead of wrapping: with 5 sets, row 4 gives 4 + 1
                // >= 5 and nothing moves.
                if (_highlighted->row + 1 >= count) return;
                target = {0, _highlighted->row + 1};
            } else {
                // The inner bound covers a list that has shrunk under the highlight. With row 7
                // highlighted and 5 sets left, min(7, 5) - 1 = 4 lands on the last row; from row 0
                // the result is -1, raised to 0.
                target = {0, std::max<std::int64_t>(0, std::min(_highlighted->row, count) - 1)};
            }
            highlightRow(target);
        },
        [this] { _highlighted.reset(); }, where);
}

void VQTHistoryViewController::externalControlDown()
{
    // The call site is passed on so that the guarded code carries the location of this method and
    // not that of the shared helper.
    if (sessionScreenHasControl()) _sessionScreen->externalControlDown();
    else moveHighlight(true, std::source_location::current());
}

void VQTHistoryViewController::externalControlUp()
{
    if (sessionScreenHasControl()) _sessionScreen->externalControlUp();
    else moveHighlight(false, std::source_location::current());
}

void VQTHistoryViewController::externalControlSelect()
{
    if (sessionScreenHasControl()) {
        _sessionScreen->externalControlSelect();
        return;
    }
    if (!isViewLoaded()) return;
    const std::size_t count = sessions().size();
    const std::optional<platform::IndexPath> row = _highlighted;
    // The highlight is not cleared when sets are removed, so its row has to be checked against the
    // current count.
    if (!row || row->row < 0 || static_cast<std::size_t>(row->row) >= count) {
        // Nothing highlighted beside the list: the first set shows, no row is chosen.
        if (isTwoPane() && count > 0) _sessionScreen->setSession(Ref<platform::Object>(sessions()[0].asObject()));
        return;
    }
    showSessionAtRow(static_cast<std::size_t>(row->row), true);
    // Control passes to the opened set, with its first row highlighted.
    _sessionScreen->setExternalControlIndexPathForHighlightedRow(platform::IndexPath{0, 0});
    // Pushed over the list, the set takes the controller; its row stays remembered for Back.
    if (!isTwoPane()) resetExternalControl();
}

// Goes back one step. Beside the list, the first Back returns control from the set to its row, and
// with no row selected Back cancels the library. In one pane, Back pops the session screen if it
// is on top and otherwise cancels the library, except inside the More screen.
void VQTHistoryViewController::externalControlBack()
{
    if (!isViewLoaded()) return;
    const Ref<VQPellucorViewController> library = libraryViewController();
    if (isTwoPane()) {
        const std::optional<platform::IndexPath> selected = _tableView->indexPathForSelectedRow();
        if (!selected) {
            if (library) library->cancel();
            return;
        }
        _tableView->deselectRowAtIndexPath(*selected, false);
        _sessionScreen->externalControlBack();
        // The row given up as selected becomes the highlighted one, so Up and Down go on from the
        // set just left.
        highlightRow(selected);
        return;
    }
    const Ref<platform::NavigationController> navigation = navigationController();
    if (!navigation || navigation->topViewController() != _sessionScreen) {
        if (library && !isInTabBarMoreViewController()) library->cancel();
        resetExternalControl();
        return;
    }
    _sessionScreen->externalControlBack();
    navigation->popViewController(true);
    if (_lastSelected) highlightRow(_lastSelected);
}

void VQTHistoryViewController::externalControlTogglePreview()
{
    if (sessionScreenHasControl()) _sessionScreen->externalControlTogglePreview();
}

bool VQTHistoryViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    // Edit and Done both send this action, and edit() flips the state, so one name serves both
    // buttons.
    return action == "edit:" || VQMediaSectionViewController::canPerformAction(action, sender);
}

void VQTHistoryViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == "edit:") edit();
    else VQMediaSectionViewController::performAction(action, sender);
}

std::int64_t VQTHistoryViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(sessions().size());
}

Ref<platform::TableViewCell> VQTHistoryViewController::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    Ref<VQMediaHistorySessionCell> cell =
        platform::dynamicRefCast<VQMediaHistorySessionCell>(table.dequeueReusableCellWithIdentifier(VQMediaHistorySessionCell::kReuseIdentifier));
    if (!cell) {
        cell = platform::make<VQMediaHistorySessionCell>();
        // Set only when a cell is made, because a reused cell keeps it. It asks the pressed cell
        // for its row, so setRow below must run on every reuse or Delete would act on an earlier
        // row.
        cell->setDeleteAction([weak = platform::Weak<VQTHistoryViewController>(this)](VQMediaHistorySessionCell& pressed) {
            if (const Ref<VQTHistoryViewController> list = weak.lock()) list->removeSessionAtRow(pressed.row());
        });
    }
    const platform::ValueArray list = sessions();
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->setRow(indexPath.row);
    // A row past the end gets a null session instead of reading beyond the array, should the table
    // ask while it is out of step with the source.
    cell->setSession(row < list.size() ? Ref<platform::Object>(list[row].asObject()) : nullptr);
    // The arrow promises a pushed screen, so it appears only in one pane.
    cell->setAccessoryType(isTwoPane() ? platform::CellAccessory::none : platform::CellAccessory::disclosureIndicator);
    cell->setShowsDeleteButton(_editing);
    cell->applyLook();   // a row made under another look
    cell->setHighlighted(_highlighted && *_highlighted == indexPath);
    return cell;
}

void VQTHistoryViewController::removeSessionAtRow(std::int64_t row)
{
    // A Delete ends the editing a swipe began, as any other press would.
    if (auto* table = dynamic_cast<platform::EditableTableView*>(_tableView.get())) table->endSwipeEditing();
    auto* history = dynamic_cast<VQMediaHistoryDataSource*>(_dataSource.get());
    // The row goes when the history reports the removal.
    if (history && row >= 0) history->removeObjectFromSessionsAtIndex(static_cast<std::size_t>(row));
}

void VQTHistoryViewController::commitDeleteForRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    removeSessionAtRow(indexPath.row);
}

// A swipe on one row puts the whole list into editing, with delete buttons on all visible rows and
// Done in the bar.
void VQTHistoryViewController::willBeginEditingRowAtIndexPath(platform::TableView&, const platform::IndexPath&) { setEditing(true); }

void VQTHistoryViewController::didEndEditingRowAtIndexPath(platform::TableView&, const platform::IndexPath&)
{
    if (_editing) setEditing(false);
}

void VQTHistoryViewController::didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    // During editing a tap must not open a set, as full screen keeps the session screen empty
    // then.
    if (_editing) return;
    showSessionAtRow(static_cast<std::size_t>(indexPath.row), true);
}

bool VQTHistoryViewController::saveState(platform::StateArchive& archive)
{
    const bool kept = VQMediaSectionViewController::saveState(archive);
    if (!_lastSelected) return kept;
    // The row number is enough, as the list has a single section. With no set ever opened, the
    // result is whatever the base class kept.
    archive.encodeInt64("selectedPath", _lastSelected->row);
    return true;
}

void VQTHistoryViewController::restoreState(const platform::StateArchive& archive)
{
    VQMediaSectionViewController::restoreState(archive);
    // A missing key becomes -1, which fails the range check below like any other unusable row.
    const std::int64_t row = archive.containsKey("selectedPath") ? archive.decodeInt64("selectedPath") : -1;
    // The history may have shrunk since the state was saved, so the row is checked against the
    // sets listed now. An unlisted row is dropped and the default rules choose.
    const bool listed = row >= 0 && row < static_cast<std::int64_t>(sessions().size());
    // Beside the list the kept set opens at once; a narrow list keeps it for the default
    // selection and pushes nothing of itself.
    if (listed && isTwoPane()) {
        showSessionAtRow(static_cast<std::size_t>(row), false);
        return;
    }
    if (listed) _lastSelected = platform::IndexPath{0, row};
    restoreDefaultSelection();
}
