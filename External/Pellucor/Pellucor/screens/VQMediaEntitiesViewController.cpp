/*
 * Runs a table screen around one list data source. The screen observes the source's state: a
 * change reloads the table, the loading states show the spinner, and the first loaded state after
 * a start or a reload settles the selection, from saved state or the screen's own default. The
 * source can be set before or after the view exists, since setDataSource and loadView both hand it
 * to the table. Controller commands go through walk to moveHighlightTo; the highlighted path, not
 * the cell, is the lasting record, and cells made or shown later take their highlight from it.
 */
#include "Pellucor/screens/VQMediaEntitiesViewController.h"

#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQMediaTabBarController.h"
#include "Pellucor/screens/VQMediaTableView.h"

#include "Platform/UI/ArchivedGeometry.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScrollableContent.h"
#include "Platform/UI/StateArchive.h"

#include <cmath>

using platform::Ref;

namespace {

/// The screen's own view, which its screen lays out.
class ListView final : public platform::View {
public:
    void layoutSubviews() override
    {
        // The view keeps no pointer to its screen but looks it up at each layout; when the lookup
        // yields no such screen, the children keep their frames.
        if (const auto screen = platform::dynamicRefCast<VQMediaEntitiesViewController>(viewController())) screen->layoutListView();
    }
};

}  // namespace

const platform::ClassInfo& VQMediaEntitiesViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaEntitiesViewController>("VQMediaEntitiesViewController", VQMediaSectionViewController::staticClassInfo());
    return info;
}

VQMediaEntitiesViewController::VQMediaEntitiesViewController() : _switcher(platform::make<VQMediaSourceSwitchPresenter>())
{
    // The bar's pictures are the theme's: a new theme draws them anew.
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr, [this](const platform::Notification&) {
        // Both calls below work on the view, so a theme change before it exists is skipped;
        // loadView applies the current theme's background itself.
        if (!isViewLoaded()) return;
        applyThemeBackground();
        updateNavigationButtons();
    });
}

VQMediaEntitiesViewController::~VQMediaEntitiesViewController()
{
    // The table was given plain pointers to this screen and its data source, so both are cleared
    // in case the table outlives them.
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

void VQMediaEntitiesViewController::setDataSource(Ref<VQMediaDataSource> dataSource)
{
    _dataSource = std::move(dataSource);
    // Dropping the old observation first keeps a replaced data source from driving this screen,
    // also when the new one is null.
    _stateObservation = {};
    if (_dataSource) {
        const platform::Weak<VQMediaEntitiesViewController> weak(this);
        // The old value is asked for because dataSourceStateDidChange treats the end of a reload
        // (3 to 2) differently from the end of a first load (1 to 2). The weak reference keeps the
        // callback from holding the screen alive.
        _stateObservation = _dataSource->observe(platform::KeyPath(VQMediaDataSource::kState.name()), platform::Observe::oldValue,
                                                 [weak](const platform::Change& change) {
                                                     if (const auto screen = weak.lock())
                                                         screen->dataSourceStateDidChange(static_cast<std::int32_t>(change.oldVal().toInt64()));
                                                 });
    }
    // Before the view is made there is no table; loadView then passes on whatever source is set by
    // that time.
    if (_tableView) _tableView->setDataSource(_dataSource.get());
}

const Ref<platform::TableView>& VQMediaEntitiesViewController::tableView()
{
    (void)view();
    return _tableView;
}

void VQMediaEntitiesViewController::loadView()
{
    setView(platform::make<ListView>());
    const Ref<platform::View> root = view();
    auto table = platform::make<VQMediaTableView>(root->bounds());
    // The table wears its source's set, which a new theme applies again.
    table->setThemeStyleName(platform::Value(sourceStyleName("TableViewStyles")));
    _tableView = table;
    _tableView->setRowHeight(kRowHeight);
    _tableView->setSectionHeaderHeight(kSectionHeaderHeight);
    _tableView->setContentInset({0.0, 0.0, bottomInset(), 0.0});
    applyThemeBackground();
    _tableView->setDelegate(this);
    _tableView->setDataSource(_dataSource.get());
    root->addSubview(_tableView);
}

void VQMediaEntitiesViewController::applyThemeBackground()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    if (theme && theme->viewBackgroundColor()) view()->setBackgroundColor(theme->viewBackgroundColor());
}

Ref<platform::View> VQMediaEntitiesViewController::viewForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    if (!_dataSource) return nullptr;
    std::optional<std::string> title = _dataSource->titleForHeaderInSection(table, section);
    if (!title) return nullptr;
    return VQMediaSectionHeader::headerWithTitle(std::move(*title), sourceStyleName("TableSectionHeaderViewStyles"));
}

std::optional<double> VQMediaEntitiesViewController::heightForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    // Asks for the same title as viewForHeaderInSection, so height and header agree: a section
    // without a title gets neither. An empty title is still a title and keeps the 27 points.
    return _dataSource && _dataSource->titleForHeaderInSection(table, section) ? kSectionHeaderHeight : 0.0;
}

void VQMediaEntitiesViewController::layoutListView()
{
    const platform::Rect box = view()->bounds();
    for (const Ref<platform::View>& child : view()->subviews()) {
        if (dynamic_cast<platform::ActivityIndicatorView*>(child.get())) {
            const platform::Rect frame = child->frame();
            // Rounded down to whole points: a 20-point spinner in a box 375 wide sits at x 177,
            // not 177.5.
            child->setFrame({std::floor((box.width - frame.width) / 2.0), std::floor((box.height - frame.height) / 2.0), frame.width, frame.height});
        } else {
            child->setFrame(box);
        }
    }
    // Runs after the children have their new frames, so code in this hook can rely on them.
    viewDidLayoutSubviews();
}

void VQMediaEntitiesViewController::updateNavigationButtons()
{
    platform::NavigationItem::Items right;
    appendSearchItem(right);
    // With no button to show, the bar is left as it stands rather than cleared.
    if (!right.empty()) setBarItems({}, std::move(right));
}

void VQMediaEntitiesViewController::appendSearchItem(platform::NavigationItem::Items& right)
{
    if (sourceViewController()) right.push_back(searchNavigationItem());
}

void VQMediaEntitiesViewController::setBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right)
{
    placeBarItems(std::move(left), std::move(right));
    // Every tab's list draws its bar anew (on a theme or mode change): only the list of the tab
    // shown hands its bar to the search display the tabs share.
    if (sourceViewController() && showsSearchBarInNavigationBar() && isInCurrentTab()) handSearchBarToSearchDisplay();
    // Comes last, so that the navigation controller refreshes with the items already placed.
    if (const platform::Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

bool VQMediaEntitiesViewController::isInCurrentTab()
{
    const platform::Ref<VQMediaSourceViewController> source = sourceViewController();
    const platform::Ref<VQMediaTabBarController> tabs = source ? source->tabController() : nullptr;
    // With no tabs around the list, or none selected yet, it counts as current and may hand over
    // its search bar.
    if (!tabs || !tabs->selectedViewController()) return true;
    const platform::Ref<platform::ViewController>& selected = tabs->selectedViewController();
    // A tab can hold the list directly or the navigation controller around it, so either one being
    // selected counts.
    return selected.get() == this || selected == navigationController();
}

void VQMediaEntitiesViewController::viewWillAppear(bool animated)
{
    VQMediaSectionViewController::viewWillAppear(animated);
    updateNavigationButtons();
    if (!_dataSource) return;
    // Following is switched on before the check for staleness; viewDidDisappear switches it off
    // again, and requiresReload carries a missed change over to the next appearance.
    _dataSource->setShouldAutoReloadWhenPellucorChanges(true);
    if (_dataSource->requiresReload()) _dataSource->load();
}

void VQMediaEntitiesViewController::viewDidAppear(bool animated)
{
    VQMediaSectionViewController::viewDidAppear(animated);
    updateNavigationButtons();
}

void VQMediaEntitiesViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaSectionViewController::traitCollectionDidChange(previous);
    if (isViewLoaded()) updateNavigationButtons();
}

std::function<void()> VQMediaEntitiesViewController::barRedraw()
{
    return [weak = platform::Weak<VQMediaEntitiesViewController>(this)] {
        if (const platform::Ref<VQMediaEntitiesViewController> list = weak.lock()) list->updateNavigationButtons();
    };
}

void VQMediaEntitiesViewController::viewDidDisappear(bool animated)
{
    VQMediaSectionViewController::viewDidDisappear(animated);
    if (_dataSource) _dataSource->setShouldAutoReloadWhenPellucorChanges(false);
}

void VQMediaEntitiesViewController::dataSourceStateDidChange(std::int32_t previous)
{
    if (!_dataSource || !isViewLoaded()) return;
    const std::int32_t state = _dataSource->state();
    if (state == 3) {
        // Only in display mode 0 is the selection dropped here, and before the state is saved
        // below; in other modes the selected row is still selected at that point.
        if (displayMode() == 0) {
            if (const auto selected = _tableView->indexPathForSelectedRow()) _tableView->deselectRowAtIndexPath(*selected, false);
        }
        // What the DJ had, kept before the rows change.
        initiateSaveState();
        // Makes the next change to state 2 run the selection step below again, as after the very
        // first load.
        _initialising = true;
        // Has to come before reloadData: the highlight is a path, and after the reload the same
        // path may name another entry.
        resetExternalControl();
    }
    _tableView->reloadData();
    if (state == 1 || state == 3) {
        showLoadingView(true);
        // Entering either loading state also empties the shared player, when there is one.
        if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
    } else {
        showLoadingView(false);
    }
    if (_initialising && state == 2) {
        // The first load since the screen was made or the list reloaded: the saved state once,
        // or the screen's own choice.
        _initialising = false;
        // A reload that ends on screen (3 to 2 with a window) restores the state saved when it
        // began. A first load (1 to 2), or a reload ending off screen, goes on to the restore flag
        // and then to the default selection.
        if (previous == 3 && view()->window()) {
            initiateRestoreState();
        } else if (doRestoreStateAfterInitialisation()) {
            // Cleared before restoring, so the request is used up by one load.
            setDoRestoreStateAfterInitialisation(false);
            initiateRestoreState();
        } else {
            restoreDefaultSelection();
        }
    }
    // The reload made the cells anew.
    if (const Ref<platform::TableViewCell> cell = highlightedCell()) cell->setHighlighted(true);
}

void VQMediaEntitiesViewController::willDisplayCell(platform::TableView&, platform::TableViewCell& cell, const platform::IndexPath& indexPath)
{
    // Sets the flag both ways, since a reused cell may still carry the highlight of the row it
    // showed before. With no highlight the comparison is false for every row.
    cell.setHighlighted(_highlighted == indexPath);
}

Ref<platform::TableViewCell> VQMediaEntitiesViewController::highlightedCell()
{
    if (!_highlighted || !isViewLoaded()) return nullptr;
    return _tableView->cellForRowAtIndexPath(*_highlighted);
}

void VQMediaEntitiesViewController::resetExternalControl()
{
    if (!_highlighted) return;
    // The cell is found through the stored path, so it must lose its highlight before the path is
    // reset.
    if (const Ref<platform::TableViewCell> cell = highlightedCell()) cell->setHighlighted(false);
    _highlighted.reset();
}

void VQMediaEntitiesViewController::moveHighlightTo(const platform::IndexPath& path)
{
    // Runs while the path still names the old row. Moving to the row already highlighted leaves
    // its cell alone.
    if (const Ref<platform::TableViewCell> old = highlightedCell(); old && _highlighted != path) old->setHighlighted(false);
    _highlighted = path;
    if (_dataSource && _dataSource->entityAtIndexPath(path)) {
        // Scrolls without animation before asking for the cell, because the table has cells only
        // for rows on screen. The view must be loaded by now, as the table is used directly.
        _tableView->scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::middle, false);
        if (const Ref<platform::TableViewCell> cell = _tableView->cellForRowAtIndexPath(path)) cell->setHighlighted(true);
    }
    if (displayMode() == 0) _lastSelected = path;
}

namespace {

/// The first row on screen, or the top of the list.
platform::IndexPath firstRowOnScreen(const platform::TableView& table)
{
    const std::vector<platform::IndexPath> visible = table.indexPathsForVisibleRows();
    return visible.empty() ? platform::IndexPath{0, 0} : visible.front();
}

}  // namespace

std::optional<platform::IndexPath> VQMediaEntitiesViewController::rowBelow(const platform::IndexPath& at)
{
    platform::TableView& table = *tableView();
    // In a section of 3 rows, row 1 leads to row 2; from row 2 the test 3 < 3 fails and the step
    // goes on to row 0 of the next section, if there is one.
    if (at.row + 1 < _dataSource->numberOfRowsInSection(table, at.section)) return platform::IndexPath{at.section, at.row + 1};
    if (at.section + 1 >= _dataSource->numberOfSectionsInTableView(table)) return std::nullopt;
    return platform::IndexPath{at.section + 1, 0};
}

std::optional<platform::IndexPath> VQMediaEntitiesViewController::rowAbove(const platform::IndexPath& at)
{
    if (at.row > 0) return platform::IndexPath{at.section, at.row - 1};
    if (at.section == 0) return std::nullopt;
    const std::int64_t rows = _dataSource->numberOfRowsInSection(*tableView(), at.section - 1);
    if (rows <= 0) return std::nullopt;
    // From row 0 of section 1, with 4 rows in section 0, the step lands on row 3 of section 0.
    return platform::IndexPath{at.section - 1, rows - 1};
}

void VQMediaEntitiesViewController::walk(bool down, std::source_location where)
{
    runGuarded(
        [this, down] {
            if (!_dataSource) return;
            // The first command, up or down, only places the highlight; stepping starts with the
            // second. At either end of the list no next row comes back and the highlight stays
            // put.
            if (!_highlighted) {
                moveHighlightTo(firstRowOnScreen(*tableView()));
                return;
            }
            if (const std::optional<platform::IndexPath> next = down ? rowBelow(*_highlighted) : rowAbove(*_highlighted)) moveHighlightTo(*next);
        },
        [this] { _highlighted.reset(); }, where);
}

void VQMediaEntitiesViewController::externalControlDown()
{
    // The location is taken here rather than inside walk, so that a logged failure names the
    // command that was pressed.
    walk(true, std::source_location::current());
}

void VQMediaEntitiesViewController::externalControlUp()
{
    walk(false, std::source_location::current());
}

bool VQMediaEntitiesViewController::saveState(platform::StateArchive& archive)
{
    VQMediaSectionViewController::saveState(archive);
    // Without a table an offset of 0 is stored; only the vertical position is kept, with x always
    // 0.
    const double offset = _tableView ? platform::ScrollableContent::contentOffset(*_tableView) : 0.0;
    archive.encodeValue(kContentOffsetKey, platform::ArchivedGeometry::valueOfPoint({0.0, offset}));
    return true;
}

void VQMediaEntitiesViewController::restoreState(const platform::StateArchive& archive)
{
    VQMediaSectionViewController::restoreState(archive);
    const std::optional<platform::Point> offset = platform::ArchivedGeometry::pointOfValue(archive.decodeValue(kContentOffsetKey));
    // An archive without a readable offset leaves the scroll position as it is.
    if (!offset || !_tableView) return;
    const double top = -platform::ScrollableContent::contentInset(*_tableView).top;
    // Pending layout is finished first, so that the offset is applied to rows already laid out.
    _tableView->layoutIfNeeded();
    // A negative offset depended on the inset at saving time, so today's inset decides: saved at
    // -64 with a top inset of 88 now, the list goes to -88, while a saved 300 is used unchanged.
    platform::ScrollableContent::setContentOffset(*_tableView, offset->y < 0.0 ? top : offset->y);
}
