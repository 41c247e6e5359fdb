/*
 * Shows the host's play queue as an editable list and keeps table, placeholder and bar in step
 * with it. The rows are read from the data source on demand, and its "tracks" observation leads to
 * a reload. Edits travel the other way, into the queue, and a move silences the observation while
 * it runs. The bar and the row styles depend on size, so each layout pass compares the present
 * state with the one they were last built for and rebuilds only on a difference.
 */
#include "Pellucor/screens/VQMediaQueueViewController.h"

#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQMediaQueueDataSource.h"
#include "Pellucor/screens/VQMediaLibraryBarItems.h"
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaSourceSwitchPresenter.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/UserInterfaceSizeClass.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/InterfaceOrientation.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"

using platform::Ref;

const platform::ClassInfo& VQMediaQueueViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaQueueViewController>("VQMediaQueueViewController",
                                                                                        VQMediaTrackContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQMediaQueueViewController);

VQMediaQueueViewController::VQMediaQueueViewController() : _switcher(platform::make<VQMediaSourceSwitchPresenter>()) {}

VQMediaQueueViewController::VQMediaQueueViewController(Ref<platform::Object> source) : VQMediaQueueViewController() { setDataSource(std::move(source)); }

VQMediaQueueViewController::~VQMediaQueueViewController() = default;

void VQMediaQueueViewController::setDataSource(Ref<platform::Object> source)
{
    // The old observation ends before its source is let go, and a null source leaves no
    // observation at all.
    _tracksObservation.reset();
    _dataSource = std::move(source);
    if (_dataSource)
        _tracksObservation = _dataSource->observe("tracks", platform::Observe::newValue,
                                                  [weak = platform::Weak<VQMediaQueueViewController>(this)](const platform::Change& change) {
                                                      // The screen owns both the source and the
                                                      // observation, so the callback holds the screen
                                                      // weakly; a strong capture could keep all of them
                                                      // alive in a circle.
                                                      if (const Ref<VQMediaQueueViewController> screen = weak.lock()) screen->queueDidChange(change);
                                                  });
    // Before the view is loaded there is nothing to refresh, since loadView sets the placeholder
    // and the bar from the source held by then.
    if (isViewLoaded()) {
        tableView()->reloadData();
        updatePlaceholder(false);
        updateNavigationButtons();
    }
}

void VQMediaQueueViewController::setSourceViewController(VQMediaSourceViewController* source)
{
    // The reference is weak and serves only to find the source's theme prefix and tag. Both uses
    // cope with its absence, falling back to the "itunes" prefix and to tag 0.
    _sourceViewController = platform::Weak<VQMediaSourceViewController>(source);
}

platform::ValueArray VQMediaQueueViewController::tracks()
{
    // A missing source, or one of another class, reads as an empty queue, so the placeholder shows
    // instead of rows.
    auto* queue = dynamic_cast<VQMediaQueueDataSource*>(_dataSource.get());
    return queue ? queue->tracks() : platform::ValueArray();
}

void VQMediaQueueViewController::loadView()
{
    VQMediaTrackContainerViewController::loadView();
    navigationItem()->setTitle(platform::LocalizedStrings::main().localizedString("Queue"));
    placeholderView()->label()->setText(platform::LocalizedStrings::main().localizedString("MediaQueueEmptyPlaceholder"));
    updatePlaceholder(false);
    updateNavigationButtons();
}

void VQMediaQueueViewController::viewWillAppear(bool animated)
{
    VQMediaTrackContainerViewController::viewWillAppear(animated);
    setEditing(false, animated);
    // The view may not be in a window yet, which counts as not full screen. viewDidLayoutSubviews
    // corrects the styles once a window gives another answer.
    updateThemeStyles();
    updatePlaceholder(false);
}

void VQMediaQueueViewController::viewWillDisappear(bool animated)
{
    VQMediaTrackContainerViewController::viewWillDisappear(animated);
    setEditing(false, animated);
}

void VQMediaQueueViewController::viewDidLayoutSubviews()
{
    // An empty _barCompact differs from both true and false, so a bar not yet built for a width
    // class is built here. While editing, the bar holds the edit buttons and does not depend on
    // the width.
    if (!isEditing() && _barCompact != (horizontalSizeClass() == platform::UserInterfaceSizeClass::compact)) updateNavigationButtons();
    // An empty _styledFullScreen is skipped, which leaves the first choice of styles to
    // updateThemeStyles. Without the comparison every layout pass would reload the table.
    if (_styledFullScreen && *_styledFullScreen != isFullScreenLayout()) updateThemeStyles();
}

// All the tests must hold: a loaded view on a tablet, a regular width class, and a window lying
// wider than tall. The window's size is used, not the view's, because the queue may fill only part
// of it. A 1024 by 768 window can give true, a 768 by 1024 one gives false.
bool VQMediaQueueViewController::isFullScreenLayout()
{
    if (!isViewLoaded() || !platform::DeviceProfile::current().isTablet()) return false;
    if (horizontalSizeClass() != platform::UserInterfaceSizeClass::regular) return false;
    const Ref<platform::Window> window = view()->window();
    return window && platform::isLandscape(platform::interfaceOrientationForSize(window->bounds().size()));
}

void VQMediaQueueViewController::updateThemeStyles()
{
    if (!isViewLoaded()) return;
    const bool fullScreen = isFullScreenLayout();
    // The value is stored before the reload below, so a layout pass that follows finds it up to
    // date and does not style the rows again.
    _styledFullScreen = fullScreen;
    const Ref<VQMediaSourceViewController> source = _sourceViewController.lock();
    // The prefix is joined to a fixed ending to name a style set. With "itunes" the cells use
    // "itunesQueueFullScreenTableCellViewStyles" full screen and "itunesTableCellViewStyles"
    // otherwise.
    const std::string prefix = source && source->sourceItem() && !source->sourceItem()->themePrefix().empty() ? source->sourceItem()->themePrefix()
                                                                                                            : std::string("itunes");
    setTableCellViewThemeStyleName(prefix + (fullScreen ? "QueueFullScreenTableCellViewStyles" : "TableCellViewStyles"));
    setTableCellDetailsViewThemeStyleName(prefix + (fullScreen ? "QueueFullScreenTableCellDetailsViewStyles" : "TableCellDetailsViewStyles"));
    const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme();
    // Without a theme, or with a theme that gives no such colour, the present backgrounds stay as
    // they are.
    if (const Ref<platform::Color> ground = !theme ? nullptr : fullScreen ? theme->fullScreenQueueBackgroundColor() : theme->viewBackgroundColor()) {
        view()->setBackgroundColor(ground);
        tableView()->setBackgroundColor(ground);
    }
    // The reload stands outside the colour test, because the style names may have changed even
    // when no background was found.
    tableView()->reloadData();
}

void VQMediaQueueViewController::themeDidChange()
{
    VQMediaTrackContainerViewController::themeDidChange();
    updateThemeStyles();
}

void VQMediaQueueViewController::queueDidChange(const platform::Change& change)
{
    // Changes are dropped during a move, which reloads the table itself, and before the view is
    // loaded, when loadView will read the queue afresh.
    if (_ignoreUpdates || !isViewLoaded()) return;
    unloadPreviewStartedHere();
    // Every change reloads the rows: the platform table has no row animations, and a reload
    // also gives each visible row its current index for its row actions.
    (void)change;
    tableView()->reloadData();
    if (tracks().empty()) {
        // When the last track goes, edit mode ends with it, as no row is left to delete or drag.
        setEditing(false, true);
        updatePlaceholder(true);
    } else {
        updatePlaceholder(true);
    }
    // Whether Edit is offered depends on the queue holding tracks, so a change of the queue can
    // change the bar too.
    updateNavigationButtons();
}

void VQMediaQueueViewController::updatePlaceholder(bool animated)
{
    showPlaceholderLabel(tracks().empty(), animated);
}

bool VQMediaQueueViewController::isHostedFullScreen() const
{
    if (displayMode() != 1) return false;
    const Ref<platform::NavigationController> navigation = navigationController();
    const Ref<platform::ViewController> holder = navigation ? navigation->parentViewController() : nullptr;
    // The parent of the navigation controller tells the two homes of the queue apart: a source
    // view controller means its drawer, any other parent a tab of its own. With no navigation
    // controller or no parent the answer is false.
    return holder && !dynamic_cast<VQMediaSourceViewController*>(holder.get());
}

void VQMediaQueueViewController::updateNavigationButtons()
{
    if (isEditing()) {
        setEditBarItems();
        return;
    }
    platform::NavigationItem::Items left;
    platform::NavigationItem::Items trailing;
    const bool hosted = isHostedFullScreen();
    const bool inMore = isInTabBarMoreViewController();
    const bool tablet = platform::DeviceProfile::current().isTablet();
    const bool compact = horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
    // This is recorded only when the ordinary bar is built, since the edit bar above returns
    // first. viewDidLayoutSubviews compares against it.
    _barCompact = compact;
    // A tablet gets Cancel only when hosted full screen. A phone also gets it when not hosted,
    // unless the queue stands in the More list.
    if (tablet ? hosted : (hosted || !inMore))
        left.push_back(VQMediaLibraryBarItems::cancelItem());
    // Inside the More list, a hosted queue loses the source switch, display mode and theme items,
    // and only the preview mode item can remain from this group.
    if (displayMode() == 0 || hosted) {
        if (!inMore) {
            const Ref<VQPellucorViewController> library = libraryViewController();
            if (VQMediaLibraryBarItems::sourceSwitchOffered(library.get())) {
                // The button is made once and kept across rebuilds of the bar, because
                // switchSource needs it as the place to present from. While none has been
                // obtained, each rebuild asks again.
                if (!_sourceButton) {
                    const Ref<VQMediaSourceViewController> source = _sourceViewController.lock();
                    _sourceButton = VQMediaLibraryBarItems::sourceSwitchButton(*this, source && source->sourceItem() ? source->sourceItem()->tag() : 0, _switcher);
                }
                if (_sourceButton) left.push_back(platform::make<platform::BarButtonItem>(_sourceButton));
            }
            if (tablet && (!compact || displayMode() == 0)) left.push_back(VQMediaLibraryBarItems::displayModeItem(*this, displayMode() == 1));
            const bool previewMode = platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey);
            (VQMediaLibraryBarItems::themeItemGoesRight(compact, previewMode) ? trailing : left).push_back(VQMediaLibraryBarItems::themeItem(*this));
        }
        // The preview mode item is given a callback that rebuilds the whole bar, holding the
        // screen weakly so that the item does not keep it alive. No item is added when the helper
        // returns null.
        if (platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey))
            if (Ref<platform::BarButtonItem> mode = VQMediaLibraryBarItems::previewModeItem(
                    *this, !compact, displayMode() == 1, [weak = platform::Weak<VQMediaQueueViewController>(this)] {
                        if (const Ref<VQMediaQueueViewController> queue = weak.lock()) queue->updateNavigationButtons();
                    }))
                trailing.push_back(std::move(mode));
    }
    setEditBarItems(std::move(left), {}, std::move(trailing));
}

void VQMediaQueueViewController::switchSource()
{
    // The chooser needs a button to present over, so nothing happens until updateNavigationButtons
    // has obtained one.
    if (_sourceButton) _switcher->present(libraryViewController().get(), *_sourceButton);
}

void VQMediaQueueViewController::clear()
{
    // Refreshing the rows is left to the "tracks" observation. Edit mode is ended here in any
    // case, even when the source is not a queue.
    if (auto* queue = dynamic_cast<VQMediaQueueDataSource*>(_dataSource.get())) queue->clear();
    setEditing(false, true);
}

void VQMediaQueueViewController::moveRow(std::size_t from, std::size_t to)
{
    auto* queue = dynamic_cast<VQMediaQueueDataSource*>(_dataSource.get());
    if (!queue) return;
    // A notice the queue sends during the move is ignored, and a single reload afterwards shows
    // the new order. The placeholder and the bar need no update, as a move leaves the number of
    // tracks unchanged.
    _ignoreUpdates = true;
    queue->moveTrackAtIndexToIndex(from, to);
    _ignoreUpdates = false;
    if (isViewLoaded()) tableView()->reloadData();
}

Ref<VQMediaTrackCell> VQMediaQueueViewController::makeTrackCell()
{
    Ref<VQMediaTrackCell> cell = VQMediaTrackContainerViewController::makeTrackCell();
    // A sideways drag over a queue row is the list's: it enters edit mode.
    cell->setEnabledSwipeGestures(false);
    cell->setShowQueueActions(false);
    return cell;
}

// A swipe passes through three calls: this one allows it only outside edit mode, the next enters
// edit mode, and the last leaves it.
bool VQMediaQueueViewController::canSwipeToEditRowAtIndexPath(platform::TableView&, const platform::IndexPath&) { return !isEditing(); }

void VQMediaQueueViewController::willBeginEditingRowAtIndexPath(platform::TableView&, const platform::IndexPath&) { setEditing(true, true); }

void VQMediaQueueViewController::didEndEditingRowAtIndexPath(platform::TableView&, const platform::IndexPath&)
{
    // Edit mode may already have ended another way, such as through Done or an emptied queue,
    // before the swipe's end is reported.
    if (isEditing()) setEditing(false, true);
}

void VQMediaQueueViewController::commitDeleteAtIndex(std::size_t index)
{
    // A Delete ends the editing a swipe began, as any other press would.
    editableTableView().endSwipeEditing();
    // The row goes when the queue reports its removal.
    if (auto* queue = dynamic_cast<VQMediaQueueDataSource*>(_dataSource.get())) queue->removeObjectFromTracksAtIndex(index);
}

// The index counts within the track list sent with it, which lets the host go on from there: for
// index 2 the next track is at 3. Without a library, a delegate or a track, the selection is
// dropped.
void VQMediaQueueViewController::notifyDelegateTrackWasSelectedAtIndex(const Ref<platform::Object>& track, std::uint64_t index)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    if (!library || !library->delegate() || !track) return;
    library->delegate()->libraryViewControllerDidSelectMediaObject(*library, platform::Value(track), index, tracks(), {}, -1);
}

void VQMediaQueueViewController::externalControlDown() { moveExternalControlHighlight(true, std::source_location::current()); }

void VQMediaQueueViewController::externalControlUp() { moveExternalControlHighlight(false, std::source_location::current()); }

void VQMediaQueueViewController::externalControlSelect()
{
    runGuarded(
        [this] {
            const std::optional<platform::IndexPath> row = externalControlIndexPathForHighlightedRow();
            // The list is read once, so the index checked below and the list handed to the
            // delegate belong together.
            const platform::ValueArray list = tracks();
            // The sign is tested before the cast, because a negative row would turn into a huge
            // unsigned number. The upper bound covers a highlight left on a row the queue no
            // longer has.
            if (!row || row->row < 0 || static_cast<std::size_t>(row->row) >= list.size()) return;
            if (isViewLoaded())
                if (const Ref<platform::TableViewCell> cell = tableView()->cellForRowAtIndexPath(*row)) {
                    // The row flashes: out and back on.
                    cell->setHighlighted(false);
                    cell->setHighlighted(true);
                }
            // A tap hands the host the queue's track; the controller hands it the library object
            // behind it.
            const auto* track = dynamic_cast<const KWTrack*>(list[static_cast<std::size_t>(row->row)].asObject());
            const Ref<platform::Object> object = track ? track->mediaObject() : nullptr;
            const Ref<VQPellucorViewController> library = libraryViewController();
            // A queue entry that is not a KWTrack, or has no library object behind it, loads
            // nothing, though its row has already flashed.
            if (!object || !library || !library->delegate()) return;
            library->delegate()->libraryViewControllerDidSelectMediaObject(*library, platform::Value(object), static_cast<std::uint64_t>(row->row),
                                                                           list, {}, -1);
        },
        [this] { VQMediaTrackContainerViewController::resetExternalControl(); });
}

void VQMediaQueueViewController::externalControlBack()
{
    // Where the queue stands beside other lists (a wide library lying wider than tall), Back
    // leaves the library open.
    if (horizontalSizeClass() != platform::UserInterfaceSizeClass::compact) {
        const Ref<platform::Window> window = isViewLoaded() ? view()->window() : nullptr;
        // The window's size decides, with the view's own bounds used while it has no window. At a
        // regular width, 1024 by 768 stops here, while 768 by 1024 goes on to the checks below.
        const platform::Size area = window ? window->bounds().size() : (isViewLoaded() ? view()->bounds().size() : platform::Size{});
        if (!platform::isPortrait(platform::interfaceOrientationForSize(area))) return;
    }
    const Ref<platform::NavigationController> navigation = navigationController();
    // Only the top screen of its own stack may close the library, so Back does nothing when
    // another screen covers the queue or when it was opened from the More list.
    if (!navigation || navigation->topViewController().get() != this || isInTabBarMoreViewController()) return;
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->cancel();
}
