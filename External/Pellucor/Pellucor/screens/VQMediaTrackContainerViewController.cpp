/*
 * Shows a list of tracks and turns what the user does with a row into a choice, a preview, a queue
 * change, a delete or a move. The rows come from tracks(), which is asked anew for each count,
 * cell and tap, so indexes are checked against the current list. Row taps go out through
 * notifyDelegateTrackWasSelectedAtIndex; a cell's own buttons come back through the
 * mediaObjectCell methods. The table and _peek exist only after loadView, so methods that may run
 * earlier test for them. _editing and _highlighted outlive the reused cells and are put back on
 * each cell as it is configured.
 */
#include "Pellucor/screens/VQMediaTrackContainerViewController.h"

#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/screens/VQCTrackAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTScrubbingGestureRecognizer.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/UI/Window.h"

#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"

#include <algorithm>

using platform::Ref;

namespace {

/// The screen's own view, whose table and placeholder fill it.
class TrackListView final : public platform::View {
public:
    void layoutSubviews() override
    {
        // Children are picked by type: the table and the placeholder get the full bounds, while
        // other subviews keep the frames they have.
        for (const Ref<platform::View>& child : subviews())
            if (dynamic_cast<platform::TableView*>(child.get()) || dynamic_cast<VQMediaPlaceholderView*>(child.get()))
                child->setFrame(bounds());
        // The screen is told after the children have their new frames, so its own layout step can
        // build on them.
        if (const auto screen = platform::dynamicRefCast<VQMediaTrackContainerViewController>(viewController())) screen->viewDidLayoutSubviews();
    }
};

}  // namespace

const platform::ClassInfo& VQMediaTrackContainerViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaTrackContainerViewController>(
        "VQMediaTrackContainerViewController", VQMediaSectionViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaTrackContainerViewController);

VQMediaTrackContainerViewController::VQMediaTrackContainerViewController() = default;

VQMediaTrackContainerViewController::~VQMediaTrackContainerViewController()
{
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
}

void VQMediaTrackContainerViewController::loadView()
{
    // The view is set before view() is read, because view() on a screen that has none would start
    // loading it again.
    setView(platform::make<TrackListView>());
    const Ref<platform::View> root = view();
    auto table = platform::make<platform::EditableTableView>(root->bounds());
    table->setEditingDataSource(this);
    _tableView = table;
    _tableView->setRowHeight(kRowHeight);
    applyScrollInsets(*_tableView);
    if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme(); theme && theme->viewBackgroundColor()) {
        _tableView->setBackgroundColor(theme->viewBackgroundColor());
        root->setBackgroundColor(theme->viewBackgroundColor());
    }
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr,
                                                                              [this](const platform::Notification&) { themeDidChange(); });
    // The empty list's words in the look's quiet colour, which a new theme gives again.
    placeholderView()->setThemeStyleName(platform::Value(sourceStyleName("PlaceholderViewStyles")));
    // The delegate and data source are attached once the row height, insets and colours are set,
    // so the first rows asked for meet a table that is already set up.
    _tableView->setDelegate(this);
    _tableView->setDataSource(this);
    root->addSubview(_tableView);
    _scrollObservation = unloadStillPreviewWhenScrolled(*_tableView);
    // This handles only a change of the setting while rows are on screen; configureCell reads the
    // setting for itself whenever a cell is handed out.
    _artworkObservation = platform::Defaults::standard().observe(platform::KeyPath(std::string(kShowSongCoverArtworkKey)), platform::Observe::none,
                                                                 [this](const platform::Change&) { artworkSettingDidChange(); });
    // The presenter asks this callback which item a row previews. It holds the screen weakly,
    // because the screen owns the presenter and a strong reference would keep both alive for good.
    _peek = platform::make<VQMediaPeekPresenter>(*this, *_tableView, [weak = platform::Weak<VQMediaTrackContainerViewController>(this)](
                                                                         const platform::IndexPath& row) -> Ref<VQMediaAudioPlayerItem> {
        const Ref<VQMediaTrackContainerViewController> screen = weak.lock();
        if (!screen || screen->_editing) return nullptr;
        const platform::ValueArray list = screen->tracks();
        const auto index = static_cast<std::size_t>(row.row);
        // A null item means the row has nothing to preview. The list may have become shorter since
        // the row was laid out: row 5 of a list that now has 5 tracks is refused, as is an entry
        // that is not an object.
        if (row.row < 0 || index >= list.size() || !list[index].asObject()) return nullptr;
        return platform::make<VQCTrackAudioPlayerItem>(Ref<platform::Object>(list[index].asObject()));
    });
    _peek->updateScrubbingGestureRecognizer();
}

// Traits can change before the view is loaded, when there is no _peek to update; loadView does the
// first update itself.
void VQMediaTrackContainerViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaSectionViewController::traitCollectionDidChange(previous);
    if (_peek) _peek->updateScrubbingGestureRecognizer();
}

const Ref<VQTScrubbingGestureRecognizer>& VQMediaTrackContainerViewController::scrubbingGestureRecognizer() const noexcept
{
    // The method returns a reference, so before loadView it needs a lasting empty Ref to refer to;
    // callers then get null.
    static const Ref<VQTScrubbingGestureRecognizer> none;
    return _peek ? _peek->scrubbingGestureRecognizer() : none;
}

void VQMediaTrackContainerViewController::viewWillAppear(bool animated)
{
    VQMediaSectionViewController::viewWillAppear(animated);
    scheduleRemainingTimeUpdateTimer();
}

void VQMediaTrackContainerViewController::viewDidAppear(bool animated)
{
    VQMediaSectionViewController::viewDidAppear(animated);
    if (_peek) _peek->screenDidAppear();
}

// Changes the visible cells in place instead of reloading the table. Rows off screen need nothing
// here, since configureCell applies the setting when they come into view.
void VQMediaTrackContainerViewController::artworkSettingDidChange()
{
    const bool show = platform::Defaults::standard().boolForKey(kShowSongCoverArtworkKey);
    for (const platform::IndexPath& row : _tableView->indexPathsForVisibleRows())
        if (auto* cell = dynamic_cast<VQMediaTrackCell*>(_tableView->cellForRowAtIndexPath(row).get()); cell && cell->detailsView()) {
            cell->detailsView()->setDisplayArtworkImage(show);
            cell->detailsView()->setNeedsDisplay();
        }
}

void VQMediaTrackContainerViewController::configureCell(VQMediaTrackCell& cell, const platform::IndexPath& indexPath)
{
    // An empty style name leaves the cell with the style it already has.
    if (!_cellStyle.empty()) cell.setThemeStyleName(platform::Value(_cellStyle));
    if (const Ref<VQMediaObjectDetailsView> details = cell.detailsView()) {
        if (!_detailsStyle.empty()) details->setThemeStyleName(platform::Value(_detailsStyle));
        details->setDisplayArtworkImage(platform::Defaults::standard().boolForKey(kShowSongCoverArtworkKey));
    }
    // Set both ways on purpose, as cells are reused: with row 3 highlighted, its old cell handed
    // out again for row 12 must lose the highlight, and row 3 must get it back when scrolled into
    // view.
    cell.setHighlighted(_highlighted && *_highlighted == indexPath);
}

void VQMediaTrackContainerViewController::setExternalControlIndexPathForHighlightedRow(std::optional<platform::IndexPath> row)
{
    // The old row is cleared first, because resetExternalControl finds its cell through
    // _highlighted, which the next line overwrites.
    resetExternalControl();
    _highlighted = row;
    if (_highlighted && _tableView)
        if (const Ref<platform::TableViewCell> cell = _tableView->cellForRowAtIndexPath(*_highlighted)) cell->setHighlighted(true);
}

// Takes the highlight off the cell while the row is still known, then forgets the row. A row
// scrolled off screen may have no cell, in which case forgetting it is enough, since configureCell
// will not highlight it again.
void VQMediaTrackContainerViewController::resetExternalControl()
{
    if (!_highlighted) return;
    if (_tableView)
        if (const Ref<platform::TableViewCell> cell = _tableView->cellForRowAtIndexPath(*_highlighted)) cell->setHighlighted(false);
    _highlighted.reset();
}

// Down and Up here only unload the player's current item and leave the highlight where it is. The
// highlight is moved by moveExternalControlHighlight, which unloads the item as well.
void VQMediaTrackContainerViewController::externalControlDown()
{
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

void VQMediaTrackContainerViewController::externalControlUp()
{
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

// Previews the highlighted row by the same path as the cell's own preview request, so a second
// call for the same track closes the bar that shows it. The cell loses its highlighted look, but
// _highlighted keeps the row, and the next move starts from there.
void VQMediaTrackContainerViewController::externalControlTogglePreview()
{
    runGuarded(
        [this] {
            if (!_highlighted || !_tableView) return;
            auto* cell = dynamic_cast<VQMediaTrackCell*>(_tableView->cellForRowAtIndexPath(*_highlighted).get());
            if (!cell || !cell->mediaObject()) return;
            cell->setHighlighted(false);
            mediaObjectCellPreviewMediaObject(*cell, cell->mediaObject());
        },
        [this] { _highlighted.reset(); });
}

std::vector<platform::IndexPath> VQMediaTrackContainerViewController::externalControlVisibleRows() const
{
    return _tableView ? _tableView->indexPathsForVisibleRows() : std::vector<platform::IndexPath>();
}

void VQMediaTrackContainerViewController::showExternalControlHighlight(const platform::IndexPath& row)
{
    if (!_tableView) return;
    // Scrolling comes first and without animation, so that the row is on screen and has a cell by
    // the time the next line asks for it.
    _tableView->scrollToRowAtIndexPath(row, platform::TableViewScrollPosition::middle, false);
    if (const Ref<platform::TableViewCell> cell = _tableView->cellForRowAtIndexPath(row)) cell->setHighlighted(true);
}

// Moves the highlight one row and stops the preview. With 5 tracks, Down from row 2 goes to row 3,
// and Down from row 4 returns before anything is touched. Up from row 0 stays at row 0 but still
// closes the preview. The row is not wrapped round at either end.
void VQMediaTrackContainerViewController::moveExternalControlHighlight(bool down, std::source_location where)
{
    runGuarded(
        [this, down] {
            if (!isViewLoaded()) return;
            const auto count = static_cast<std::int64_t>(tracks().size());
            const std::optional<platform::IndexPath> from = _highlighted;
            platform::IndexPath target{0, 0};
            if (!from) {
                const std::vector<platform::IndexPath> visible = externalControlVisibleRows();
                // The first move lands on the topmost visible row, whichever way it goes: with
                // rows 4 to 9 on screen, both Down and Up highlight row 4. With no visible rows
                // the target stays at row 0.
                if (!visible.empty()) target = *std::min_element(visible.begin(), visible.end());
            } else if (down) {
                // At the last track nothing happens at all: the preview plays on.
                if (from->row + 1 >= count) return;
                target = {0, from->row + 1};
            } else {
                // The list may have shrunk since the row was highlighted. With row 7 remembered
                // and 5 tracks left, min gives 5 and the target is row 4, the last track. From row
                // 0 the subtraction gives -1, which max lifts back to 0.
                const std::int64_t clamped = std::min(from->row, count);
                target = {0, std::max<std::int64_t>(0, clamped - 1)};
            }
            // The target is worked out before this call, and stored after it, because the call
            // clears _highlighted.
            resetExternalControl();
            _highlighted = target;
            // An empty list has no row 0 to scroll to, so the table is left alone.
            if (count > 0) showExternalControlHighlight(target);
            dismissPreviewPlayer(false);
            if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
        },
        [this] { _highlighted.reset(); }, where);
}

// The presenter is told first, then the preview bar is closed, and last the preview that this
// screen started is unloaded, so it does not play on behind another screen.
void VQMediaTrackContainerViewController::viewWillDisappear(bool animated)
{
    VQMediaSectionViewController::viewWillDisappear(animated);
    if (_peek) _peek->screenWillDisappear();
    dismissPreviewPlayer(false);
    unloadPreviewStartedHere();
}


void VQMediaTrackContainerViewController::setEditing(bool editing, bool animated)
{
    // Stored before anything else, because cells configured from now on and setEditBarItems both
    // read it.
    _editing = editing;
    // Only rows that move need the table's editing mode: its grips.
    if (_tableView && canMoveRows()) editableTableView().setEditing(editing, animated);
    // Only visible cells are switched here; a cell that comes into view later gets its delete
    // button from cellForRowAtIndexPath. This runs whether or not the rows can be moved.
    if (_tableView)
        for (const platform::IndexPath& row : _tableView->indexPathsForVisibleRows())
            if (auto* cell = dynamic_cast<VQMediaTrackCell*>(_tableView->cellForRowAtIndexPath(row).get())) cell->setShowsDeleteButton(editing);
    if (editing) unloadPreviewStartedHere();
    updateNavigationButtons();
}

// The count and the cells come from separate calls to tracks(), so a change to the list must be
// followed by a reload for the table to match it.
std::int64_t VQMediaTrackContainerViewController::numberOfRowsInSection(platform::TableView&, std::int64_t)
{
    return static_cast<std::int64_t>(tracks().size());
}

// Gives out a cell for a row. What holds for the cell's whole life is set once, when it is made;
// what depends on the row or on the edit mode is set on every use, since a reused cell still
// carries the values of its former row.
Ref<platform::TableViewCell> VQMediaTrackContainerViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        const platform::IndexPath& indexPath)
{
    Ref<VQMediaTrackCell> cell = platform::dynamicRefCast<VQMediaTrackCell>(table.dequeueReusableCellWithIdentifier(trackCellIdentifier()));
    if (!cell) {
        cell = makeTrackCell();
        cell->setThemeStylePrefix("itunes");
        cell->setShowInQueueImage(showsInQueueMarks());
        // The action looks up the row when the button is pressed instead of capturing indexPath,
        // because the cell may serve another row by then. The weak reference makes a press do
        // nothing once the screen is gone.
        cell->setDeleteAction([weak = platform::Weak<VQMediaTrackContainerViewController>(this)](VQMediaTrackCell& pressed) {
            const Ref<VQMediaTrackContainerViewController> screen = weak.lock();
            if (const std::optional<std::size_t> row = screen ? screen->rowOfCell(pressed) : std::nullopt) screen->commitDeleteAtIndex(*row);
        });
    }
    cell->setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate>(this));
    const platform::ValueArray list = tracks();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // rowOfCell reads this path back, so delete and load requests from the cell reach the right
    // track only if it is set on every use.
    cell->setIndexPath(indexPath);
    // A row past the end of the list gets a null entity instead of reading out of range, for
    // example row 8 when only 8 tracks are left.
    cell->setEntity(row < list.size() ? Ref<platform::Object>(list[row].asObject()) : nullptr);
    cell->setShowsDeleteButton(_editing);
    configureCell(*cell, indexPath);
    return cell;
}

// Both arguments are read before the call, so they carry the old state: entering edit mode passes
// true and false, without animation, and leaving it passes false and true, with animation.
void VQMediaTrackContainerViewController::edit() { setEditing(!_editing, _editing); }

// The two names must match those given to the buttons in setEditBarItems and those tested in
// performAction; others are left to the base class.
bool VQMediaTrackContainerViewController::canPerformAction(std::string_view action, platform::Object* sender) const
{
    return action == "edit:" || action == "clear:" || VQMediaSectionViewController::canPerformAction(action, sender);
}

void VQMediaTrackContainerViewController::performAction(std::string_view action, platform::Object* sender)
{
    if (action == "edit:") edit();
    else if (action == "clear:") clear();
    else VQMediaSectionViewController::performAction(action, sender);
}

// Adds the edit buttons to the items given. While editing, Done joins the right items and Clear
// the left ones; otherwise Edit is added, but only if there are tracks. Done does not depend on
// the tracks, so a list emptied while editing can still be left.
void VQMediaTrackContainerViewController::setEditBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right,
                                                          platform::NavigationItem::Items trailing)
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    if (_editing) {
        right.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Done"), platform::BarButtonItem::Style::done, this, "edit:"));
        left.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Clear"), platform::BarButtonItem::Style::plain, this, "clear:"));
    } else if (!tracks().empty()) {
        right.push_back(platform::make<platform::BarButtonItem>(strings.localizedString("Edit"), platform::BarButtonItem::Style::plain, this, "edit:"));
    }
    // The trailing items go in after Done or Edit: given A on the right and B trailing, the right
    // side becomes A, Edit, B.
    right.insert(right.end(), std::make_move_iterator(trailing.begin()), std::make_move_iterator(trailing.end()));
    setBarItems(std::move(left), std::move(right));
}

void VQMediaTrackContainerViewController::setBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right)
{
    placeBarItems(std::move(left), std::move(right));
    // Outside a navigation controller there is no bar to refresh, and the items are just placed.
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

void VQMediaTrackContainerViewController::themeDidChange()
{
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // The loaded check comes first, as view() below would otherwise build the whole screen just to
    // colour it. A theme without a background colour changes nothing, rows included.
    if (!isViewLoaded() || !theme || !theme->viewBackgroundColor()) return;
    view()->setBackgroundColor(theme->viewBackgroundColor());
    _tableView->setBackgroundColor(theme->viewBackgroundColor());
    // Reloading sends each visible row through configureCell again.
    _tableView->reloadData();
}

Ref<VQMediaTrackCell> VQMediaTrackContainerViewController::makeTrackCell()
{
    return platform::make<VQMediaTrackCell>(trackCellIdentifier());
}

// Takes the row from the path stored in the cell, without asking the table. A view that is not a
// library cell, or a cell whose row is negative, gives no row.
std::optional<std::size_t> VQMediaTrackContainerViewController::rowOfCell(const platform::View& cell) const
{
    const auto* trackCell = dynamic_cast<const VQMediaTableViewCell*>(&cell);
    if (!trackCell || trackCell->indexPath().row < 0) return std::nullopt;
    return static_cast<std::size_t>(trackCell->indexPath().row);
}

void VQMediaTrackContainerViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // The selection is cleared before the edit check, so a tap in edit mode leaves no row marked
    // even though it chooses nothing.
    table.deselectRowAtIndexPath(indexPath, false);
    if (_editing) return;
    const platform::ValueArray list = tracks();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // This also catches a negative row, which the cast turns into a huge number.
    if (row >= list.size()) return;
    notifyDelegateTrackWasSelectedAtIndex(Ref<platform::Object>(list[row].asObject()), row);
}

void VQMediaTrackContainerViewController::commitDeleteForRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath)
{
    // The sign is checked before the cast, as -1 would become the largest size_t and pass for an
    // index.
    if (indexPath.row >= 0) commitDeleteAtIndex(static_cast<std::size_t>(indexPath.row));
}

void VQMediaTrackContainerViewController::moveRowAtIndexPath(platform::TableView&, const platform::IndexPath& from, const platform::IndexPath& to)
{
    if (from.row >= 0 && to.row >= 0) moveRowAtIndex(static_cast<std::size_t>(from.row), static_cast<std::size_t>(to.row));
}

void VQMediaTrackContainerViewController::mediaObjectCellLoadMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    if (const std::optional<std::size_t> row = rowOfCell(cell); row && object) notifyDelegateTrackWasSelectedAtIndex(object, *row);
}

void VQMediaTrackContainerViewController::mediaObjectCellPreviewMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    // The bar that shows this very track closes instead of opening again.
    if (dismissPreviewPlayerShowing(object.get())) return;
    const auto* itemCell = dynamic_cast<VQMediaObjectCell*>(&cell);
    // The preview is anchored to the cell's menu button when that is visible, and otherwise to the
    // whole cell, so it never points at a hidden button.
    const bool onButton = itemCell && itemCell->contextMenuButton() && !itemCell->contextMenuButton()->isHidden();
    previewTrack(object, onButton ? static_cast<platform::View&>(*itemCell->contextMenuButton()) : cell, true);
}

// The queue holds the track's media object, not the KWTrack itself, so adding, removing and the
// membership tests below all unwrap it the same way. An object that is not a KWTrack, or a screen
// without a library, makes this do nothing.
void VQMediaTrackContainerViewController::mediaObjectCellAddMediaObjectToQueue(platform::View&, const Ref<platform::Object>& object)
{
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && track)
        library->addMediaObjectToQueue(track->mediaObject());
}

void VQMediaTrackContainerViewController::mediaObjectCellRemoveMediaObjectFromQueue(platform::View&, const Ref<platform::Object>& object)
{
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && track)
        library->removeMediaObjectFromQueue(track->mediaObject());
}

// An object that is not a KWTrack counts as not queued.
bool VQMediaTrackContainerViewController::mediaObjectCellIsMediaObjectInQueue(platform::View&, const Ref<platform::Object>& object)
{
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    return track && hostQueueContains(track->mediaObject().get());
}

bool VQMediaTrackContainerViewController::mediaObjectCellIsMediaObjectInHistory(platform::View&, const Ref<platform::Object>& object)
{
    const KWTrack* track = dynamic_cast<const KWTrack*>(object.get());
    return track && hostHistoryContains(track->mediaObject().get());
}

// Here the row's own object is compared, without unwrapping it, and the player's current item
// decides whether they are equal. With no player or nothing loaded the answer is false.
bool VQMediaTrackContainerViewController::mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View&, const Ref<platform::Object>& object)
{
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const Ref<VQMediaAudioPlayerItem> current = player ? player->currentItem() : nullptr;
    return current && current->isMediaObjectEqualTo(object.get());
}

// Wraps the track in a player item and presents it at the anchor. Without a track or a shared
// player nothing is presented. Whether to play is set on the item before it is presented, so the
// choice is in place when loading starts.
void VQMediaTrackContainerViewController::previewTrack(const Ref<platform::Object>& track, platform::View& anchor, bool playWhenLoaded)
{
    if (!track || !VQMediaAudioPlayer::sharedPlayer()) return;
    auto item = platform::make<VQCTrackAudioPlayerItem>(track);
    item->setPlayWhenLoaded(playWhenLoaded);
    presentPreview(item, anchor);
}
