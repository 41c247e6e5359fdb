/*
 * Drives a list of collections and one reused songs pane, which is either a child beside the list
 * or a controller pushed on the navigation stack. Layout decides between the two and moves the
 * pane when the width changes. Each way of choosing a row (a tap, a controller's Select, a
 * restored state, a matching song) first selects it in the table, then calls
 * showItemsForSelectedRow, because the table's selection is what selectedCollection reads. A
 * subclass is expected to answer through showSongs. The last chosen path is kept apart from the
 * selection, so it outlives a deselection.
 */
#include "Pellucor/screens/VQMediaCollectionsViewController.h"

#include "Pellucor/screens/VQMediaItemsContainerView.h"
#include "Pellucor/screens/VQMediaLibraryBarItems.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/UI/ArchivedGeometry.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <algorithm>

using platform::Ref;

const platform::ClassInfo& VQMediaCollectionsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaCollectionsViewController>("VQMediaCollectionsViewController", VQMediaEntitiesViewController::staticClassInfo());
    return info;
}

VQMediaCollectionsViewController::VQMediaCollectionsViewController(Ref<platform::MediaLibrary> library) : _library(std::move(library)) {}

// Asking for the view first makes loadView run if it has not yet, and loadView creates the pane.
// Code that reads _items directly has to come after that, or test it for null.
const Ref<VQMediaItemsViewController>& VQMediaCollectionsViewController::itemsViewController()
{
    (void)view();
    return _items;
}

// The loaded test comes first so that asking the question never loads the view. Both the width and
// the size class must agree: a wide view in a compact environment still counts as one pane.
bool VQMediaCollectionsViewController::isTwoPane()
{
    return isViewLoaded() && view()->bounds().width >= platform::kCompactWidthLimit &&
           platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::regular;
}

void VQMediaCollectionsViewController::loadView()
{
    VQMediaEntitiesViewController::loadView();
    view()->setClipsToBounds(true);
    _items = platform::make<VQMediaItemsViewController>();
    _items->setLibraryViewController(libraryViewController().get());
    // The bar's layout buttons show the pane's layout, whoever changed it.
    _itemsLayoutObservation = _items->observe(platform::KeyPath(VQMediaItemsViewController::kContentLayout.name()), platform::Observe::none,
                                              [weak = platform::Weak<VQMediaCollectionsViewController>(this)](const platform::Change&) {
                                                  // The screen owns this observation, so a strong
                                                  // reference in the callback would form a cycle and
                                                  // keep the screen alive.
                                                  if (const Ref<VQMediaCollectionsViewController> screen = weak.lock()) screen->updateNavigationButtons();
                                              });
    // The songs pane stands 1 point in, beside the container's line in the theme's colour.
    auto container = platform::make<VQMediaItemsContainerView>();
    container->setOpaque(false);
    container->setThemeStyleName(platform::Value(std::string("containerViewStyles")));
    _container = container;
    _container->setClipsToBounds(true);
}

// Places the pane for the current width and moves it between its two homes. It can run any number
// of times: views and controllers are moved only when they are not yet where they belong, while
// the frames are set on each wide pass.
void VQMediaCollectionsViewController::layoutListView()
{
    VQMediaEntitiesViewController::layoutListView();
    const platform::Rect box = view()->bounds();
    const Ref<platform::View> songs = _items->view();
    const bool beside = isTwoPane();
    // The first layout has nothing to compare with, so it never counts as a change: it neither
    // reloads the rows nor restores a selection. Only a later switch between narrow and wide does.
    const bool panesChanged = _laidOutTwoPane && *_laidOutTwoPane != beside;
    _laidOutTwoPane = beside;
    // The rows show what the panes make of them (a playlist's chevron).
    if (panesChanged) tableView()->reloadData();
    if (!beside) {
        // The container has a superview only while the panes stand side by side. A pane that was
        // pushed in a narrow screen therefore fails this test and stays on the navigation stack.
        if (_container->superview()) {
            _container->removeFromSuperview();
            songs->removeFromSuperview();
            _items->removeFromParentViewController();
        }
        if (panesChanged)
            if (const auto selected = tableView()->indexPathForSelectedRow()) tableView()->deselectRowAtIndexPath(*selected, false);
        return;
    }
    // Turning wide while the songs are on top of the stack: they are popped, without animation,
    // before the lines below adopt them, since a controller can have only one parent.
    if (const Ref<platform::NavigationController> navigation = navigationController(); navigation && navigation->topViewController() == _items)
        navigation->popViewController(false);
    if (_items->parentViewController().get() != this) {
        _items->removeFromParentViewController();
        songs->removeFromSuperview();
        addChildViewController(_items);
        _container->addSubview(songs);
    }
    if (!_container->superview()) view()->addSubview(_container);
    const double width = platform::DeviceProfile::current().isPhone() ? kPhoneListWidth : kListWidth;
    tableView()->setFrame({0.0, 0.0, width, box.height});
    // With a 1024-point box and the 300-point list, the container takes x 300 and width 724, and
    // the songs inside it x 1 and width 723. The lower bound of 0 keeps widths from going negative
    // in a box narrower than the list.
    _container->setFrame({width, 0.0, std::max(0.0, box.width - width), box.height});
    songs->setFrame({kGap, 0.0, std::max(0.0, box.width - width - kGap), box.height});
    // Comes last because it shows songs in the pane, which by now has its parent, its superview
    // and its frame.
    if (panesChanged) restoreDefaultSelection();
}

// Builds both sides of the bar from scratch on each call, so it can be called after any change
// without leaving old buttons behind. The order of the appends is the order within each list.
void VQMediaCollectionsViewController::updateNavigationButtons()
{
    platform::NavigationItem::Items left;
    platform::NavigationItem::Items right;
    appendSearchItem(right);
    VQMediaLibraryBarItems::appendLeadingItems(*this, sourceSwitcher(), left);
    const bool compact = horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
    const bool previewMode = !compact && platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey);
    // The pane is tested because the bar may be built before loadView has made it; the layout
    // buttons are then left out.
    if (!compact && _items)
        for (Ref<platform::BarButtonItem>& layout : VQMediaLibraryBarItems::contentLayoutItems(
                 *this, [](platform::Object& target, platform::Control& sender, platform::Event*) {
                     // The cast holds because the target handed over with this action is this same
                     // screen.
                     static_cast<VQMediaCollectionsViewController&>(target).toggleContentLayout(sender);
                 }, _items->contentLayout(), true))
            right.push_back(std::move(layout));
    if (previewMode)
        if (Ref<platform::BarButtonItem> mode = VQMediaLibraryBarItems::previewModeItem(*this, true, displayMode() == 1, barRedraw()))
            right.push_back(std::move(mode));
    if (!isInTabBarMoreViewController())
        (VQMediaLibraryBarItems::themeItemGoesRight(compact, previewMode) ? right : left).push_back(VQMediaLibraryBarItems::themeItem(*this));
    setBarItems(std::move(left), std::move(right));
}

void VQMediaCollectionsViewController::toggleContentLayout(platform::Control& sender)
{
    itemsViewController()->toggleContentLayout(sender);
    updateNavigationButtons();
}

void VQMediaCollectionsViewController::viewWillAppear(bool animated)
{
    VQMediaEntitiesViewController::viewWillAppear(animated);
    if (!isTwoPane())
        if (const auto selected = tableView()->indexPathForSelectedRow()) tableView()->deselectRowAtIndexPath(*selected, animated);
    scheduleRemainingTimeUpdateTimer();
}

void VQMediaCollectionsViewController::showItemsViewController(bool animated)
{
    if (isTwoPane()) return;
    const Ref<platform::NavigationController> navigation = navigationController();
    // A pane already on this stack is not pushed again; showSongs has by then given it the new
    // songs, so only its content changes.
    if (!navigation || _items->parentViewController() == navigation) return;
    navigation->pushViewController(_items, animated);
}

// The row is selected explicitly before its songs are shown, since the subclass finds the
// collection through the selection. The old cell loses its highlight before the highlighted path
// moves to the new row.
void VQMediaCollectionsViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.selectRowAtIndexPath(indexPath, false);
    // The tapped row is where a controller goes on from.
    if (const Ref<platform::TableViewCell> cell = highlightedCell()) cell->setHighlighted(false);
    setExternalControlIndexPathForHighlightedRow(indexPath);
    showItemsForSelectedRow(true);
    setLastSelectedIndexPath(indexPath);
}

// An existing selection wins and is left alone. Otherwise the remembered path is used only if the
// source still has it: with row 12 remembered and 10 rows left, row 0 is chosen instead. The
// remembered path itself is not changed here. On an empty list nothing gets selected, yet
// showItemsForSelectedRow is still called, so an override must cope with having no selected row.
void VQMediaCollectionsViewController::restoreDefaultSelection()
{
    const Ref<platform::TableView>& table = tableView();
    if (!isTwoPane()) {
        if (const auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, false);
        return;
    }
    if (table->indexPathForSelectedRow()) return;
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::optional<platform::IndexPath>& last = lastSelectedIndexPath();
    if (last && source && source->containsItemWithIndexPath(*last)) table->selectRowAtIndexPath(*last, false);
    else if (source && source->containsItemWithIndexPath({0, 0})) table->selectRowAtIndexPath({0, 0}, false);
    showItemsForSelectedRow(false);
}

bool VQMediaCollectionsViewController::saveState(platform::StateArchive& archive)
{
    VQMediaEntitiesViewController::saveState(archive);
    // Leaving the key out is how restoreState learns that no row was selected.
    if (const std::optional<platform::IndexPath> selected = tableView()->indexPathForSelectedRow())
        archive.encodeValue(kSelectedPathKey, platform::ArchivedGeometry::valueOfIndexPath(*selected));
    return true;
}

void VQMediaCollectionsViewController::restoreState(const platform::StateArchive& archive)
{
    VQMediaEntitiesViewController::restoreState(archive);
    if (!archive.containsKey(kSelectedPathKey)) {
        restoreDefaultSelection();
        return;
    }
    // A value that does not decode to a path is treated like a row that has gone: both fall
    // through to the default selection below.
    const std::optional<platform::IndexPath> kept = platform::ArchivedGeometry::indexPathOfValue(archive.decodeValue(kSelectedPathKey));
    const Ref<VQMediaDataSource>& source = dataSource();
    if (kept && source && source->containsItemWithIndexPath(*kept)) {
        tableView()->selectRowAtIndexPath(*kept, false, platform::TableViewScrollPosition::middle);
        showItemsForSelectedRow(false);
        setLastSelectedIndexPath(kept);
        return;
    }
    // A list still loading chooses once it has loaded.
    if (!isInitialising()) restoreDefaultSelection();
}

Ref<VQMediaEntityCell> VQMediaCollectionsViewController::makeListCell(const std::string& titleProperty)
{
    auto cell = platform::make<VQMediaEntityCell>(VQMediaEntityCell::kReuseIdentifier);
    cell->setTitlePropertyName(titleProperty);
    cell->setThemeStylePrefix("itunes");
    return cell;
}

// Needs the pane, so call it after loadView. The delegate is a weak reference, so the cell does
// not keep the pane alive.
Ref<VQMediaItemCell> VQMediaCollectionsViewController::makeSongCell()
{
    auto cell = platform::make<VQMediaItemCell>("VQMediaItemCell");
    cell->setTitlePropertyName("title");
    cell->setArtistPropertyName("artist");
    cell->setArtworkPropertyName("artwork");
    cell->setThemeStylePrefix("itunes");
    cell->setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate>(_items.get()));
    cell->setShowInQueueImage(true);
    cell->setShowInHistoryImage(true);
    return cell;
}

// Call it once the view is loaded, because it uses the pane directly. The library is set before
// load() so that the query runs against it, and the list is installed as the data source before
// loading begins.
void VQMediaCollectionsViewController::setUpList(Ref<VQMediaQueryDataSource> list, const std::string& titleKey, std::int32_t itemsGroupingType)
{
    list->setMediaLibrary(_library);
    setDataSource(list);
    list->registerForPellucorChanges();
    list->load();
    _items->setBulkQueueActionsAllowed(true);
    _items->setGroupingType(itemsGroupingType);
    setTitle(platform::LocalizedStrings::main().localizedString(titleKey));
}

// The pane gets its source, collection and title before load() starts, so it is already attached
// when the load changes the source. With two panes the last call returns at once, as the pane is
// already on screen.
void VQMediaCollectionsViewController::showSongs(Ref<VQMediaDataSource> songs, platform::Value collection, const std::string& title, bool animated)
{
    _items->setLibraryViewController(libraryViewController().get());
    _items->setDataSource(songs);
    _items->setRepresentedCollection(std::move(collection));
    _items->setTitle(title);
    songs->load();
    showItemsViewController(animated);
}

// Null when no row is selected, when there is no data source, or when the entry is not a
// collection, so callers must test the result.
Ref<platform::MediaItemCollection> VQMediaCollectionsViewController::selectedCollection()
{
    const auto selected = tableView()->indexPathForSelectedRow();
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!selected || !source) return nullptr;
    return platform::dynamicRefCast<platform::MediaItemCollection>(source->entityAtIndexPath(*selected));
}

void VQMediaCollectionsViewController::showCollectionWithValueOf(const Ref<platform::Object>& entity, std::string_view property)
{
    Ref<platform::MediaItem> song = platform::dynamicRefCast<platform::MediaItem>(entity);
    // A collection stands in by its representative song. An empty collection may have none, which
    // the test below catches together with an entity of another type.
    if (const auto collection = platform::dynamicRefCast<platform::MediaItemCollection>(entity)) song = collection->representativeItem();
    const auto* list = dynamic_cast<const VQMediaQueryDataSource*>(dataSource().get());
    if (!song || !list) return;
    const platform::Value value = song->valueForProperty(property);
    // Without this a song lacking the property could match a row that lacks it too.
    if (value.isNoneOrNull()) return;
    const std::optional<platform::IndexPath> row = list->indexPathOfItemWithValue(value, property);
    if (!row) return;
    tableView()->selectRowAtIndexPath(*row, false, platform::TableViewScrollPosition::middle);
    setLastSelectedIndexPath(row);
    showItemsForSelectedRow(true);
}

// The pane's parent tells the two arrangements apart: it is this screen when the panes stand side
// by side, and another controller, the navigation controller, when pushed. No parent means it is
// not shown.
bool VQMediaCollectionsViewController::isItemsPanePushed() const
{
    return _items && _items->parentViewController() && _items->parentViewController().get() != this;
}

void VQMediaCollectionsViewController::externalControlDown()
{
    // With two panes the list's selection doubles as the focus: a selected row sends commands to
    // the songs, and externalControlBack hands them back to the list by clearing it. The other
    // commands make the same test.
    if (isTwoPane() ? tableView()->indexPathForSelectedRow().has_value() : isItemsPanePushed()) _items->externalControlDown();
    else VQMediaEntitiesViewController::externalControlDown();
}

void VQMediaCollectionsViewController::externalControlUp()
{
    if (isTwoPane() ? tableView()->indexPathForSelectedRow().has_value() : isItemsPanePushed()) _items->externalControlUp();
    else VQMediaEntitiesViewController::externalControlUp();
}

void VQMediaCollectionsViewController::externalControlSelect()
{
    runGuarded(
        [this] {
            const Ref<platform::TableView>& table = tableView();
            if (isTwoPane() ? table->indexPathForSelectedRow().has_value() : isItemsPanePushed()) {
                _items->externalControlSelect();
                return;
            }
            // From here on the list has the focus, and the highlighted row, if there is one, is
            // opened as a tap would open it.
            const std::optional<platform::IndexPath> highlighted = externalControlIndexPathForHighlightedRow();
            if (!highlighted) return;
            if (isTwoPane()) {
                table->selectRowAtIndexPath(*highlighted, false);
                // Set before the songs are shown, so that the next command already goes to the
                // pane with its first row as the starting point.
                _items->setExternalControlIndexPathForHighlightedRow(platform::IndexPath{0, 0});
                showItemsForSelectedRow(true);
                setLastSelectedIndexPath(highlighted);
                return;
            }
            table->selectRowAtIndexPath(*highlighted, false, platform::TableViewScrollPosition::middle);
            showItemsForSelectedRow(true);
            // externalControlBack reads this path to put the highlight back on the row after the
            // pane is popped.
            setLastSelectedIndexPath(highlighted);
            if (const Ref<platform::TableViewCell> cell = highlightedCell()) cell->setHighlighted(false);
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

// Goes back one level at a time. With two panes the first press moves the focus from the songs to
// the list, and a press with no row selected cancels the library. In a narrow screen a press on
// the list itself cancels it, except under the tab bar's More controller, where only the highlight
// state is reset.
void VQMediaCollectionsViewController::externalControlBack()
{
    const Ref<platform::TableView>& table = tableView();
    if (isTwoPane()) {
        if (const std::optional<platform::IndexPath> selected = table->indexPathForSelectedRow()) {
            // The path is copied to the highlight before the deselection, so the list goes on from
            // the collection just left.
            setExternalControlIndexPathForHighlightedRow(selected);
            table->deselectRowAtIndexPath(*selected, false);
            _items->externalControlBack();
            if (const Ref<platform::TableViewCell> cell = highlightedCell()) cell->setHighlighted(true);
        } else if (const Ref<VQPellucorViewController> library = libraryViewController()) {
            library->cancel();
        }
        return;
    }
    const Ref<platform::NavigationController> navigation = navigationController();
    if (navigation && navigation->topViewController().get() == this) {
        if (!isInTabBarMoreViewController())
            if (const Ref<VQPellucorViewController> library = libraryViewController()) library->cancel();
        resetExternalControl();
        return;
    }
    if (isItemsPanePushed()) {
        _items->resetExternalControl();
        if (const Ref<platform::NavigationController> stack = _items->navigationController()) stack->popViewController(true);
    }
    if (const std::optional<platform::IndexPath>& last = lastSelectedIndexPath()) {
        setExternalControlIndexPathForHighlightedRow(last);
        if (const Ref<platform::TableViewCell> cell = highlightedCell()) cell->setHighlighted(true);
    }
}

// Does nothing while the list has the focus, as a preview needs a song.
void VQMediaCollectionsViewController::externalControlTogglePreview()
{
    runGuarded(
        [this] {
            if (isTwoPane() ? tableView()->indexPathForSelectedRow().has_value() : isItemsPanePushed()) _items->externalControlTogglePreview();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}
