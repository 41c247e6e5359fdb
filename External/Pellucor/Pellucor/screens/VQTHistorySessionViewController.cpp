/*
 * Shows one history session's tracks as table rows or grid tiles and carries out its actions:
 * rename, file or playlist export, and queueing or analysing the whole set. Observers on the
 * session's "tracks" and "name" bring changes to the lists and the title. The toggle button only
 * writes the stored layout; an observer or applyStoredContentLayout() passes it to
 * setContentLayout(), which swaps the lists. Both kinds of header are wired to the same actions.
 * Indexes are checked against a freshly fetched track list, because the session can change between
 * two calls.
 */
#include "Pellucor/screens/VQTHistorySessionViewController.h"

#include "Pellucor/look/VQMediaTrackCell.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/look/VQTTrackCollectionViewCell.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/model/VQCHistorySessionCSVExportOperation.h"
#include "Pellucor/model/VQMediaHistorySession.h"
#include "Pellucor/screens/VQCTrackAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaLibraryBarItems.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTHistorySessionCollectionHeaderView.h"
#include "Pellucor/screens/VQTHistorySessionMoreMenuViewController.h"
#include "Pellucor/screens/VQTHistorySessionTableHeaderView.h"
#include "Pellucor/screens/VQTRenamePromptViewController.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/InterfaceOrientation.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/UserInterfaceSizeClass.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

using platform::Ref;

namespace {

// Matches ASCII blanks only. Bytes from 0x80 up never match, so trimming can't take a piece out of
// a multi-byte UTF-8 character.
bool isSpaceOrNewline(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& text)
{
    // Both ends move inwards and stop where they meet: "  A b \n" gives "A b", and a text of
    // blanks alone gives an empty string.
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpaceOrNewline(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isSpaceOrNewline(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// These two names are used both to register the classes in loadView and to dequeue the views
// later; the two uses have to agree.
const std::string kGridCell = "VQTTrackCollectionViewCell";
const std::string kGridHeader = "VQTHistorySessionCollectionHeaderView";

/// `text` cut to at most `bytes` bytes, never inside a character.
std::string cutToBytes(std::string text, std::size_t bytes)
{
    if (text.size() <= bytes) return text;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte. "aé" is three
    // bytes; cut to two, the end falls inside the "é" and moves back to 1, leaving "a".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

const platform::ClassInfo& VQTHistorySessionViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQTHistorySessionViewController>("VQTHistorySessionViewController",
                                                                                             VQMediaTrackContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTHistorySessionViewController);

// Goes through setSession so that a session given here is observed from the start.
VQTHistorySessionViewController::VQTHistorySessionViewController(Ref<platform::Object> session) { setSession(std::move(session)); }

VQTHistorySessionViewController::~VQTHistorySessionViewController() = default;

VQTHistorySessionViewController::PlaylistExport& VQTHistorySessionViewController::playlistExport()
{
    // One object shared by all screens and handed out by reference, so what is set on it once
    // holds for each of them. Callers test its functions before calling them.
    static PlaylistExport exporter;
    return exporter;
}

Ref<platform::OperationQueue> VQTHistorySessionViewController::queue()
{
    // Shared and never released by a screen, so a playlist export keeps running after the screen
    // that started it has gone.
    static const Ref<platform::OperationQueue> shared = platform::make<platform::OperationQueue>();
    return shared;
}

void VQTHistorySessionViewController::setSession(Ref<platform::Object> session)
{
    // Setting the same session again keeps its observers and spares a reload.
    if (session == _session) return;
    // The old observers end before the session is replaced, so a late change in the earlier
    // session can't refresh this screen.
    _tracksObservation.reset();
    _nameObservation.reset();
    _session = std::move(session);
    if (_session) {
        // The observers hold the screen weakly: the screen owns them, and a strong reference would
        // keep it alive through its own members.
        const platform::Weak<VQTHistorySessionViewController> weak(this);
        _tracksObservation = _session->observe("tracks", platform::Observe::newValue, [weak](const platform::Change&) {
            if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) screen->tracksDidChange();
        });
        _nameObservation = _session->observe("name", platform::Observe::newValue, [weak](const platform::Change&) {
            if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) screen->nameDidChange();
        });
    }
    // Both run by hand because swapping the session is not itself a change of its "tracks" or
    // "name". With a null session they empty the lists and the title.
    tracksDidChange();
    nameDidChange();
}

platform::ValueArray VQTHistorySessionViewController::tracks()
{
    VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    // No session, or an object of another kind, counts as an empty set, so callers need no null
    // check of their own.
    return session ? session->tracks() : platform::ValueArray();
}

void VQTHistorySessionViewController::loadView()
{
    // The base goes first: the placeholder, the table and the root view used below come from it.
    VQMediaTrackContainerViewController::loadView();
    placeholderView()->label()->setText(platform::LocalizedStrings::main().localizedString("No songs played in this session"));
    const Ref<platform::View> root = view();
    // The grid is only made here. showViewForCurrentContentLayout() puts it or the table into the
    // root view, so one list at a time is shown.
    _collectionView = platform::make<platform::CollectionView>(root->bounds());
    platform::CollectionViewFlowLayout& layout = _collectionView->collectionViewLayout();
    layout.setItemSize({kItemWidth, kItemHeight});
    layout.setSectionInset({kGridInsetTop, kGridInsetSide, kGridInsetTop, kGridInsetSide});
    _collectionView->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    _collectionView->setBackgroundColor(tableView()->backgroundColor());
    _collectionView->setContentInset({0.0, 0.0, bottomInset(), 0.0});
    _collectionView->registerCellClass<VQTTrackCollectionViewCell>(kGridCell);
    _collectionView->registerSupplementaryViewClass<VQTHistorySessionCollectionHeaderView>(platform::CollectionView::kElementKindSectionHeader, kGridHeader);
    _collectionView->setDataSource(this);
    _collectionView->setDelegate(this);
    // Scrolling the grid unloads a still preview of this screen, as scrolling the rows does.
    _gridScrollObservation = unloadStillPreviewWhenScrolled(*_collectionView);
    // Turns a tile's index path into a player item for its track. The list is fetched at the time
    // of asking, so a path that no longer fits, an entry that is no object or a screen that has
    // gone gives null.
    _gridPeek = platform::make<VQMediaPeekPresenter>(*this, *_collectionView, [weak = platform::Weak<VQTHistorySessionViewController>(this)](
                                                                              const platform::IndexPath& item) -> Ref<VQMediaAudioPlayerItem> {
        const Ref<VQTHistorySessionViewController> screen = weak.lock();
        const platform::ValueArray list = screen ? screen->tracks() : platform::ValueArray();
        const auto index = static_cast<std::size_t>(item.row);
        if (item.row < 0 || index >= list.size() || !list[index].asObject()) return nullptr;
        return platform::make<VQCTrackAudioPlayerItem>(Ref<platform::Object>(list[index].asObject()));
    });
    updateHistorySessionTableHeaderView();
    updatePlaceholderState();
    nameDidChange();
    // The stored layout's first report puts the chosen list into the view.
    _layoutObservation = platform::Defaults::standard().observe(platform::KeyPath(std::string(kContentLayoutKey)), platform::Observe::none,
                                                                [weak = platform::Weak<VQTHistorySessionViewController>(this)](const platform::Change&) {
                                                                    if (const Ref<VQTHistorySessionViewController> screen = weak.lock())
                                                                        screen->setContentLayout(platform::Defaults::standard().integerForKey(kContentLayoutKey));
                                                                });
    applyStoredContentLayout();
    // Needed although the line above may already have done it: setContentLayout returns early when
    // the stored layout equals the current one, and then neither list would have been put into the
    // view.
    showViewForCurrentContentLayout();
}

void VQTHistorySessionViewController::viewWillAppear(bool animated)
{
    VQMediaTrackContainerViewController::viewWillAppear(animated);
    // The navigation controller may have been missing when the name was last set, so the title and
    // the bar are brought up to date again.
    nameDidChange();
    applyStoredContentLayout();
    // setContentLayout reloads only when the layout changes. This reload renews the cells when the
    // screen comes back with the same layout.
    if (_contentLayout == kLayoutGrid) _collectionView->reloadData();
    else tableView()->reloadData();
    updateHistorySessionTableHeaderView();
    updatePlaceholderState();
}

void VQTHistorySessionViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaTrackContainerViewController::traitCollectionDidChange(previous);
    // Pushed while narrow, the screen goes back to the sessions list's side once the width is regular.
    if (previous == platform::UserInterfaceSizeClass::compact && horizontalSizeClass() == platform::UserInterfaceSizeClass::regular)
        if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->popToRootViewController(false);
    // The width class helps decide whether rows are forced, so the layout is chosen again after a
    // change.
    if (isViewLoaded()) applyStoredContentLayout();
}

void VQTHistorySessionViewController::themeDidChange()
{
    VQMediaTrackContainerViewController::themeDidChange();
    // The grid doesn't exist before loadView, which takes the table's colour by itself.
    if (!isViewLoaded()) return;
    _collectionView->setBackgroundColor(tableView()->backgroundColor());
    // Reloading asks for the cells and the header again, and they are given their style names as
    // they are handed out.
    _collectionView->reloadData();
}

void VQTHistorySessionViewController::tracksDidChange()
{
    // Before the view is loaded there is nothing to refresh; loadView reads the tracks when it
    // runs.
    if (!isViewLoaded()) return;
    unloadPreviewStartedHere();
    // Only the list in use is refreshed. The other catches up in
    // showViewForCurrentContentLayout(), which reloads a list before putting it in.
    if (_contentLayout == kLayoutGrid) _collectionView->reloadData();
    else {
        // The table's header is a view kept by this screen and needs its own update; the grid asks
        // for its header again as part of the reload.
        updateHistorySessionTableHeaderView();
        tableView()->reloadData();
    }
    // With no tracks left there is no row that a controller's highlight could stand on.
    if (tracks().empty()) resetExternalControl();
    updatePlaceholderState();
}

// Layout ---------------------------------------------------------------------------------------

void VQTHistorySessionViewController::applyStoredContentLayout()
{
    // Kept so that viewDidLayoutSubviews can tell when the screen has been turned.
    _compactLandscape = isCompactLandscape();
    // A small screen standing upright has room for rows only.
    const bool rowsOnly = horizontalSizeClass() == platform::UserInterfaceSizeClass::compact && !*_compactLandscape;
    // Forcing rows leaves the stored choice alone. With the grid stored, a compact screen shows
    // rows upright and the grid again once it is on its side.
    setContentLayout(rowsOnly ? kLayoutTable : platform::Defaults::standard().integerForKey(kContentLayoutKey));
    // Called here as well because setContentLayout returns early for an unchanged layout, while
    // the toggle's presence depends on the orientation too.
    updateNavigationButtons();
}

bool VQTHistorySessionViewController::isCompactLandscape()
{
    return VQMediaLibraryBarItems::isCompactLandscape(*this);
}

void VQTHistorySessionViewController::viewDidLayoutSubviews()
{
    // Layout passes come often, so this acts only on a real turn. applyStoredContentLayout()
    // records the new state first, which stops the passes it causes from starting it again. Before
    // its first run the optional is empty and nothing happens.
    if (_compactLandscape && *_compactLandscape != isCompactLandscape()) applyStoredContentLayout();
}

void VQTHistorySessionViewController::updateNavigationButtons()
{
    // Stays empty outside compact landscape, and setting the empty list takes an earlier toggle
    // off the bar.
    platform::NavigationItem::Items right;
    if (isCompactLandscape())
        right = VQMediaLibraryBarItems::contentLayoutItems(*this, [](platform::Object& target, platform::Control& sender, platform::Event*) {
            static_cast<VQTHistorySessionViewController&>(target).toggleContentLayout(sender);
        }, _contentLayout, false);
    setBarItems({}, std::move(right));
}

void VQTHistorySessionViewController::setContentLayout(std::int64_t layout)
{
    // An unchanged layout leaves the list in place, with its scroll position and its highlight.
    if (layout == _contentLayout) return;
    // The highlight is cleared while `_contentLayout` still names the old list. After the
    // assignment visibleCellAt() would look in the new list, and the old cell would stay lit.
    if (isViewLoaded()) resetExternalControl();
    // The pair around the assignment tells observers of "contentLayout" about the change; the key
    // has to match the name they observe.
    willChangeValueForKey("contentLayout");
    _contentLayout = layout;
    didChangeValueForKey("contentLayout");
    // Before loading, the value alone is kept; loadView shows the list for it.
    if (!isViewLoaded()) return;
    showViewForCurrentContentLayout();
    updateNavigationButtons();
}

void VQTHistorySessionViewController::toggleContentLayout(platform::Control& sender)
{
    // The button's tag holds the layout to change to. Nothing is switched here: the observer made
    // in loadView sees the new stored value and calls setContentLayout.
    platform::Defaults::standard().setIntegerForKey(sender.tag(), kContentLayoutKey);
}

Ref<platform::View> VQTHistorySessionViewController::contentScrollView() const
{
    // Null before loading and for a layout number that is neither grid nor table. The number comes
    // from stored settings, so callers must expect null.
    if (!isViewLoaded()) return nullptr;
    if (_contentLayout == kLayoutGrid) return _collectionView;
    if (_contentLayout == kLayoutTable) return tableView();
    return nullptr;
}

void VQTHistorySessionViewController::showViewForCurrentContentLayout()
{
    if (!isViewLoaded()) return;
    const Ref<platform::View> root = view();
    // Both lists are taken out, whichever was shown, so the old one can't stay behind the new one.
    for (const Ref<platform::View>& list : {Ref<platform::View>(tableView()), Ref<platform::View>(_collectionView)})
        if (list->superview()) list->removeFromSuperview();
    const Ref<platform::View> wanted = contentScrollView();
    if (!wanted) return;
    // The list coming in may have missed track changes while it was out of the view, so it is
    // reloaded before it is shown.
    if (_contentLayout == kLayoutGrid) _collectionView->reloadData();
    else {
        updateHistorySessionTableHeaderView();
        tableView()->reloadData();
    }
    wanted->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    wanted->setFrame(root->bounds());
    // Index 0 puts the list beneath the root view's other subviews.
    root->insertSubview(wanted, 0);
    // The list starts at its top. The offset is the negative inset: with a top inset of 64 points,
    // an offset of -64 puts the first content just below it.
    if (_contentLayout == kLayoutGrid) _collectionView->setContentOffset(-_collectionView->contentInset().top);
    else tableView()->setContentOffset(-tableView()->contentInset().top);
    // The empty set's placeholder stays above the new list.
    if (placeholderView()->superview()) placeholderView()->superview()->bringSubviewToFront(*placeholderView());
}

void VQTHistorySessionViewController::nameDidChange()
{
    const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    // Without a session the title is emptied, so the name of an earlier one doesn't stay.
    setTitle(session ? session->name() : std::string());
    if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->refreshBarItems();
}

const Ref<VQTHistorySessionTableHeaderView>& VQTHistorySessionViewController::historySessionTableHeaderView()
{
    // The header is made and wired on first use and then kept, so the buttons stay the same
    // objects for as long as the screen lives.
    if (_header) return _header;
    _header = platform::make<VQTHistorySessionTableHeaderView>();
    wireHeaderButtons(_header->renameSessionButton(), _header->moreButton(), _header->exportButton());
    return _header;
}

void VQTHistorySessionViewController::wireHeaderButtons(const Ref<platform::Button>& rename, const Ref<platform::Button>& more,
                                                        const Ref<platform::Button>& share)
{
    // Ties one button to one member function. The target handed back to the handler is this
    // screen, which is why the cast inside holds.
    const auto wire = [this](const Ref<platform::Button>& button, void (VQTHistorySessionViewController::*action)()) {
        // A reused grid header is wired again: its earlier wiring to this screen goes first.
        button->removeTarget(this, platform::ControlEvent::touchUpInside);
        button->addTarget(*this, [action](platform::Object& target, platform::Control&, platform::Event*) {
            (static_cast<VQTHistorySessionViewController&>(target).*action)();
        }, platform::ControlEvent::touchUpInside);
    };
    wire(rename, &VQTHistorySessionViewController::rename);
    wire(more, &VQTHistorySessionViewController::showMoreActions);
    wire(share, &VQTHistorySessionViewController::exportSession);
}

std::string VQTHistorySessionViewController::songCountText()
{
    const std::size_t count = tracks().size();
    // An empty text makes the header give the count no width. One track reads "1 Song" and twelve
    // read "12 Songs" where the strings are not translated.
    if (count == 0) return {};
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    return platform::formatString(strings.localizedString(count == 1 ? "%d Song" : "%d Songs"), {static_cast<std::int64_t>(count)});
}

void VQTHistorySessionViewController::updateHistorySessionTableHeaderView()
{
    if (!isViewLoaded()) return;
    const Ref<VQTHistorySessionTableHeaderView>& header = historySessionTableHeaderView();
    // The text is set before the check for an empty set, so the kept header never holds an old
    // count when it is put back.
    header->itemCountLabel()->setText(songCountText());
    if (tracks().empty()) {
        // An empty set has no header at all, which leaves the table to the placeholder.
        tableView()->setTableHeaderView(nullptr);
        return;
    }
    // The width of the count decides where Rename starts, so a new text needs a new layout.
    header->setNeedsLayout();
    // Set only when it isn't there already, which spares the table from taking in the same header
    // at each update.
    if (tableView()->tableHeaderView() != header) tableView()->setTableHeaderView(header);
}

Ref<VQTHistorySessionCollectionHeaderView> VQTHistorySessionViewController::shownGridHeader()
{
    // Null in the table layout and before loading; the cast also gives null when the grid has no
    // header view for its section at the moment.
    if (_contentLayout != kLayoutGrid || !_collectionView) return nullptr;
    return platform::dynamicRefCast<VQTHistorySessionCollectionHeaderView>(
        _collectionView->supplementaryViewForElementKind(platform::CollectionView::kElementKindSectionHeader, {0, 0}));
}

Ref<platform::Button> VQTHistorySessionViewController::shownRenameButton()
{
    // The popover needs the button the user sees. Without a grid header the table header's button
    // is returned, and that header is made if need be, so the result isn't null.
    if (const Ref<VQTHistorySessionCollectionHeaderView> header = shownGridHeader()) return header->renameSessionButton();
    return historySessionTableHeaderView()->renameSessionButton();
}

Ref<platform::Button> VQTHistorySessionViewController::shownMoreButton()
{
    if (const Ref<VQTHistorySessionCollectionHeaderView> header = shownGridHeader()) return header->moreButton();
    return historySessionTableHeaderView()->moreButton();
}

void VQTHistorySessionViewController::updateCollectionHeaderView(VQTHistorySessionCollectionHeaderView& header)
{
    // The grid reuses its headers, so visibility and height are set in both directions: a header
    // hidden for an empty set has to come back once there are tracks.
    const bool hasTracks = !tracks().empty();
    header.setHidden(!hasTracks);
    platform::Rect frame = header.frame();
    frame.height = hasTracks ? kHeaderHeight : 0.0;
    header.setFrame(frame);
    header.setThemeStyleName(platform::Value(std::string("historyTableHeaderViewStyles")));
    // Wiring on each update is possible because wireHeaderButtons removes this screen's earlier
    // target first; otherwise one tap would run the action several times.
    wireHeaderButtons(header.renameSessionButton(), header.moreButton(), header.exportButton());
    header.itemCountLabel()->setText(songCountText());
    header.setNeedsLayout();
}

void VQTHistorySessionViewController::updatePlaceholderState()
{
    if (!isViewLoaded()) return;
    // A small screen on its side has no room for the empty set's picture.
    placeholderView()->setShowImageIniPhoneLandscape(false);
    showPlaceholderLabel(tracks().empty(), view()->window() != nullptr);
}

void VQTHistorySessionViewController::notifyDelegateTrackWasSelectedAtIndex(const Ref<platform::Object>& track, std::uint64_t index)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    // Tile taps, a tile's load request and the controller's select all arrive here. Without a
    // library, a delegate or a track the choice is dropped; otherwise the delegate gets the track
    // together with its index and the whole list.
    if (!library || !library->delegate() || !track) return;
    library->delegate()->libraryViewControllerDidSelectMediaObject(*library, platform::Value(track), index, tracks(), {}, -1);
}

// Grid -----------------------------------------------------------------------------------------

std::int64_t VQTHistorySessionViewController::numberOfSectionsInCollectionView(platform::CollectionView&) { return _session ? 1 : 0; }

std::int64_t VQTHistorySessionViewController::numberOfItemsInSection(platform::CollectionView&, std::int64_t)
{
    return static_cast<std::int64_t>(tracks().size());
}

Ref<platform::CollectionViewCell> VQTHistorySessionViewController::cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath)
{
    const auto cell = platform::dynamicRefCast<VQTTrackCollectionViewCell>(view.dequeueReusableCell(kGridCell, indexPath));
    if (!cell) return nullptr;
    const platform::ValueArray list = tracks();
    const auto index = static_cast<std::size_t>(indexPath.row);
    // The track is set in any case, null for a row out of range, so a reused tile doesn't keep
    // showing its earlier one.
    cell->setMediaObject(indexPath.row >= 0 && index < list.size() ? Ref<platform::Object>(list[index].asObject()) : nullptr);
    // The reference is weak because the screen owns the grid and the grid owns its tiles; a strong
    // one would close a circle.
    cell->setDelegate(platform::WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(this));
    cell->setThemeStyleName(platform::Value(std::string("historyCollectionCellViewStyles")));
    cell->detailsView()->setThemeStyleName(platform::Value(std::string("historyCollectionCellDetailsViewStyles")));
    cell->contextMenuButton()->setThemeStyleName(platform::Value(std::string("historyCollectionCellContextMenuButtonStyles")));
    cell->setShowInQueueImage(true);
    // A reused tile may still be lit for another row, so the state is set both ways. An empty
    // optional equals no index path, so without a highlighted row the tile is unlit.
    cell->setHighlighted(externalControlIndexPathForHighlightedRow() == indexPath);
    return cell;
}

Ref<platform::CollectionReusableView> VQTHistorySessionViewController::viewForSupplementaryElementOfKind(platform::CollectionView& view, const std::string& kind,
                                                                                                       const platform::IndexPath& indexPath)
{
    const auto header = platform::dynamicRefCast<VQTHistorySessionCollectionHeaderView>(view.dequeueReusableSupplementaryView(kind, kGridHeader, indexPath));
    // Each header handed to the grid is filled here, which is why reloading the grid is enough to
    // renew its count.
    if (header) updateCollectionHeaderView(*header);
    return header;
}

std::optional<platform::Size> VQTHistorySessionViewController::referenceSizeForHeaderInSection(platform::CollectionView&, std::int64_t)
{
    // A zero height for an empty set keeps the grid from leaving a blank strip where the header
    // would be.
    return platform::Size{0.0, tracks().empty() ? 0.0 : kHeaderHeight};
}

platform::EdgeInsets VQTHistorySessionViewController::sectionInsetForWidth(double width)
{
    return VQMediaCollectionView::centredSectionInset(width);
}

std::optional<platform::EdgeInsets> VQTHistorySessionViewController::insetForSection(platform::CollectionView& view, std::int64_t)
{
    // Worked out from the grid's current width, so the tiles are centred again after the width
    // changes.
    return sectionInsetForWidth(view.bounds().width);
}

void VQTHistorySessionViewController::didSelectItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath)
{
    view.deselectItemAtIndexPath(indexPath);
    const platform::ValueArray list = tracks();
    const auto index = static_cast<std::size_t>(indexPath.row);
    // The sign is tested on the row itself, since the cast turns a negative row into a huge index.
    // A tap can also arrive after the list has become shorter.
    if (indexPath.row < 0 || index >= list.size()) return;
    notifyDelegateTrackWasSelectedAtIndex(Ref<platform::Object>(list[index].asObject()), index);
}

void VQTHistorySessionViewController::mediaObjectCollectionViewCellLoadMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                   const Ref<platform::Object>& object)
{
    // The position is looked up when the request comes, because a tile is reused for other rows. A
    // tile that has left the grid has no index path, and its request is dropped.
    const std::optional<platform::IndexPath> item = _collectionView ? _collectionView->indexPathForCell(cell) : std::nullopt;
    if (item && item->row >= 0 && object) notifyDelegateTrackWasSelectedAtIndex(object, static_cast<std::uint64_t>(item->row));
}

void VQTHistorySessionViewController::mediaObjectCollectionViewCellPreviewMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                      const Ref<platform::Object>& object)
{
    // A second Preview of the tile whose track the bar shows closes the bar, as a row's does.
    if (dismissPreviewPlayerShowing(object.get())) return;
    previewTrack(cell.mediaObject(), *cell.contextMenuButton(), true);
}

void VQTHistorySessionViewController::mediaObjectCollectionViewCellAddMediaObjectToQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                         const Ref<platform::Object>& object)
{
    // Tiles answer queue and history questions through the same methods as rows, here and in the
    // three methods below, so both layouts follow one set of rules.
    mediaObjectCellAddMediaObjectToQueue(cell, object);
}

void VQTHistorySessionViewController::mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                              const Ref<platform::Object>& object)
{
    mediaObjectCellRemoveMediaObjectFromQueue(cell, object);
}

bool VQTHistorySessionViewController::mediaObjectCollectionViewCellIsMediaObjectInQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                        const Ref<platform::Object>& object)
{
    return mediaObjectCellIsMediaObjectInQueue(cell, object);
}

bool VQTHistorySessionViewController::mediaObjectCollectionViewCellIsMediaObjectInHistory(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                          const Ref<platform::Object>& object)
{
    return mediaObjectCellIsMediaObjectInHistory(cell, object);
}

// A hardware controller's browsing -------------------------------------------------------------

Ref<platform::View> VQTHistorySessionViewController::visibleCellAt(const platform::IndexPath& indexPath) const
{
    if (!isViewLoaded()) return nullptr;
    // Either list gives null for a row without a cell on screen, so callers check the result.
    if (_contentLayout == kLayoutGrid) return _collectionView->cellForItemAtIndexPath(indexPath);
    if (_contentLayout == kLayoutTable) return tableView()->cellForRowAtIndexPath(indexPath);
    return nullptr;
}

void VQTHistorySessionViewController::resetExternalControl()
{
    runGuarded(
        [this] {
            // The highlighted row is read and its cell unlit before the base's reset, as the row
            // is needed to find the cell.
            const std::optional<platform::IndexPath> row = externalControlIndexPathForHighlightedRow();
            if (!row) return;
            if (const Ref<platform::View> cell = visibleCellAt(*row)) {
                // visibleCellAt() returns a plain view for both lists, and the two cell classes
                // set their highlight separately, so the kind is found by casting.
                if (auto* tableRow = dynamic_cast<platform::TableViewCell*>(cell.get())) tableRow->setHighlighted(false);
                else if (auto* tile = dynamic_cast<platform::CollectionViewCell*>(cell.get())) tile->setHighlighted(false);
            }
            // The base class has to be named here; a plain call would enter this override again
            // without end.
            VQMediaTrackContainerViewController::resetExternalControl();
        },
        [this] { VQMediaTrackContainerViewController::resetExternalControl(); });
}

std::vector<platform::IndexPath> VQTHistorySessionViewController::externalControlVisibleRows() const
{
    // In the grid the visible rows are its tiles; the base's answer serves the table.
    if (_contentLayout == kLayoutGrid) return _collectionView->indexPathsForVisibleItems();
    return VQMediaTrackContainerViewController::externalControlVisibleRows();
}

void VQTHistorySessionViewController::showExternalControlHighlight(const platform::IndexPath& row)
{
    if (_contentLayout == kLayoutGrid) {
        // Scrolling comes first because a tile outside the visible part has no cell to light. If
        // there is still none, cellForItemAtIndexPath lights the tile when it is made.
        _collectionView->scrollToItemAtIndexPath(row);
        if (const Ref<platform::CollectionViewCell> tile = _collectionView->cellForItemAtIndexPath(row)) tile->setHighlighted(true);
    } else if (_contentLayout == kLayoutTable) {
        VQMediaTrackContainerViewController::showExternalControlHighlight(row);
    }
}

// The source location is taken in the two bodies here, so what is passed on tells a step down from
// a step up.
void VQTHistorySessionViewController::externalControlDown() { moveExternalControlHighlight(true, std::source_location::current()); }

void VQTHistorySessionViewController::externalControlUp() { moveExternalControlHighlight(false, std::source_location::current()); }

void VQTHistorySessionViewController::externalControlBack() { resetExternalControl(); }

void VQTHistorySessionViewController::externalControlSelect()
{
    runGuarded(
        [this] {
            const std::optional<platform::IndexPath> row = externalControlIndexPathForHighlightedRow();
            const platform::ValueArray list = tracks();
            // The highlighted row may be missing, or may lie past the end after the tracks have
            // changed.
            if (!row || row->row < 0 || static_cast<std::size_t>(row->row) >= list.size()) return;
            if (_contentLayout == kLayoutTable)
                if (const Ref<platform::TableViewCell> cell = tableView()->cellForRowAtIndexPath(*row)) {
                    // The row flashes: out and back on.
                    cell->setHighlighted(false);
                    cell->setHighlighted(true);
                }
            notifyDelegateTrackWasSelectedAtIndex(Ref<platform::Object>(list[static_cast<std::size_t>(row->row)].asObject()),
                                                  static_cast<std::uint64_t>(row->row));
        },
        [this] { VQMediaTrackContainerViewController::resetExternalControl(); });
}

void VQTHistorySessionViewController::externalControlTogglePreview()
{
    runGuarded(
        [this] {
            const std::optional<platform::IndexPath> row = externalControlIndexPathForHighlightedRow();
            // Without a highlighted row, or with its cell off screen, the cell is null. Both casts
            // below then give null too, and nothing is previewed.
            const Ref<platform::View> cell = row ? visibleCellAt(*row) : nullptr;
            if (auto* trackRow = dynamic_cast<VQMediaTrackCell*>(cell.get()); trackRow && _contentLayout == kLayoutTable) {
                trackRow->setHighlighted(false);
                if (trackRow->mediaObject()) mediaObjectCellPreviewMediaObject(*trackRow, trackRow->mediaObject());
            } else if (auto* tile = dynamic_cast<VQTTrackCollectionViewCell*>(cell.get()); tile && _contentLayout == kLayoutGrid) {
                tile->preview();
            }
        },
        [this] { VQMediaTrackContainerViewController::resetExternalControl(); });
}

// Renaming -------------------------------------------------------------------------------------

bool VQTHistorySessionViewController::shouldEnableDoneButtonForText(const std::string& text) { return !trimmed(text).empty(); }

std::string VQTHistorySessionViewController::safeSessionName(const std::string& typed, const std::vector<std::string>& taken)
{
    // A session's name names its file: no folder separators, no control characters, no hidden
    // or parent-folder names.
    std::string name;
    // Replaces byte for byte, so "AC/DC" becomes "AC-DC". Bytes of multi-byte UTF-8 characters are
    // 0x80 or more and pass unchanged.
    for (const char c : trimmed(typed)) {
        const auto byte = static_cast<unsigned char>(c);
        name += c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '-' : c;
    }
    // Leading dots and spaces go after the replacement: "../Set" is "..-Set" by now and ends as
    // "-Set". A name of dots and spaces alone has nothing to keep and becomes empty.
    const std::size_t firstKept = name.find_first_not_of(". ");
    // Trimmed once more because the cut may fall just after a space.
    name = firstKept == std::string::npos ? std::string() : trimmed(cutToBytes(name.substr(firstKept), kMaximumNameBytes));
    // Empty means that no usable name was typed. applyRename() then keeps the old name, and
    // exportSession() puts in a default.
    if (name.empty()) return name;
    const auto isTaken = [&](const std::string& candidate) { return std::find(taken.begin(), taken.end(), candidate) != taken.end(); };
    std::string unique = name;
    // Counts up from 2 until a name is free: with "Set" and "Set 2" taken, "Set" becomes "Set 3".
    // The list of taken names is finite, so the loop ends.
    for (int number = 2; isTaken(unique); ++number) unique = name + " " + std::to_string(number);
    return unique;
}

void VQTHistorySessionViewController::applyRename(const std::string& typed)
{
    VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    if (!session) return;
    std::vector<std::string> taken = _takenNames ? _takenNames() : std::vector<std::string>();
    // The session's own name doesn't count as taken. Otherwise confirming the prompt unchanged
    // would turn "Set" into "Set 2".
    std::erase(taken, session->name());
    const std::string name = safeSessionName(typed, taken);
    // An unusable or unchanged name leaves the session alone, so no rename is started for nothing.
    if (name.empty() || name == session->name()) return;
    session->setName(name);
}

void VQTHistorySessionViewController::rename()
{
    showNamePrompt(platform::LocalizedStrings::main().localizedString("Rename Session"),
                   [](VQTHistorySessionViewController& screen, const std::string& text) { screen.applyRename(text); });
}

void VQTHistorySessionViewController::showNamePrompt(const std::string& title,
                                                     std::function<void(VQTHistorySessionViewController&, const std::string&)> onDone)
{
    const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    // The prompt points at a button of this screen, so it needs a loaded view as well as a
    // session.
    if (!session || !isViewLoaded()) return;
    // An earlier prompt is closed without animation before its members are replaced, so two are
    // never open together.
    if (_renamePopover) _renamePopover->dismiss(false);
    _renamePrompt = platform::make<VQTRenamePromptViewController>(title, session->name());
    _renamePopover = platform::make<platform::PopoverController>(Ref<platform::ViewController>(_renamePrompt));
    const platform::Weak<VQTHistorySessionViewController> weak(this);
    // The screen keeps the prompt, so the prompt's handlers hold the screen weakly. `onDone` gets
    // the screen as an argument and needs no capture of its own.
    _renamePrompt->setOnDone([weak, onDone = std::move(onDone)](const std::string& text) {
        if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) onDone(*screen, text);
    });
    _renamePrompt->setOnClose([weak] {
        const Ref<VQTHistorySessionViewController> screen = weak.lock();
        if (!screen || !screen->_renamePopover) return;
        // The popover is moved out of the member before it is dismissed. A second close call then
        // finds no popover and returns, while the local reference keeps it alive until the
        // dismissal has been made.
        const Ref<platform::PopoverController> popover = std::move(screen->_renamePopover);
        popover->dismiss(true);
    });
    platform::View& anchor = *shownRenameButton();
    // If it can't be shown it is dropped at once, so the member doesn't stand for a prompt that
    // isn't open.
    if (!_renamePopover->presentFromRect(anchor.bounds(), anchor, platform::PopoverArrow::up | platform::PopoverArrow::down, true))
        _renamePopover = nullptr;
}

// Export ---------------------------------------------------------------------------------------

void VQTHistorySessionViewController::exportSession()
{
    const VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    if (!session) return;
    // The name becomes a file name inside the temporary folder, never a path of its own.
    std::string fileName = safeSessionName(session->name(), {});
    if (fileName.empty()) fileName = platform::LocalizedStrings::main().localizedString("Session");
    // A session called "AC/DC" is written as "AC-DC.csv" directly in the temporary folder.
    _exportPath = platform::ApplicationContainer::temporaryFolder() + "/" + fileName + ".csv";
    if (platform::FileManager::exists(_exportPath)) (void)platform::FileManager::remove(_exportPath);
    const auto operation = platform::make<VQCHistorySessionCSVExportOperation>(_session, _exportPath);
    // Run directly and not through queue(), because the error is read on the next line and the
    // menu below needs the finished file.
    operation->exportSession();
    if (const std::optional<platform::Error> error = operation->error()) {
        showError(error->description());
        return;
    }
    // Kept in a member so that the menu outlives this method while it is open.
    _exportMenu = platform::make<platform::DocumentMenu>(_exportPath);
    // The streaming service's playlist export is offered only while such a service is signed in.
    if (playlistExport().isAvailable && playlistExport().makeOperation && playlistExport().isAvailable())
        _exportMenu->addOption(platform::LocalizedStrings::main().localizedString("Spotify"),
                               [weak = platform::Weak<VQTHistorySessionViewController>(this)] {
                                   if (const Ref<VQTHistorySessionViewController> screen = weak.lock()) screen->exportAsSpotifyPlaylist();
                               });
    _exportMenu->present();
}

void VQTHistorySessionViewController::showError(const std::string& description)
{
    _errorAlert = platform::make<platform::AlertView>(description, std::string(), platform::LocalizedStrings::main().localizedString("OK"),
                                                      std::vector<std::string>{});
    // The tag keeps this alert apart from the actions sheet; alertViewClickedButtonAtIndex answers
    // only the sheet's tag.
    _errorAlert->setTag(kErrorAlertTag);
    _errorAlert->show();
}

// Whole-set actions ----------------------------------------------------------------------------

void VQTHistorySessionViewController::showMoreActions()
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    // performMoreAction() recognises an action by its localized title, so a key changed here has
    // to be changed there too.
    std::vector<std::string> titles{strings.localizedString("Analyze Songs"), strings.localizedString("Add all to Queue"),
                                    strings.localizedString("Remove all from Queue")};
    if (_morePopover) _morePopover->dismiss(false);
    _morePopover = nullptr;
    // Full screen at a regular width the actions point at the More button; a tap beside them
    // is the way out.
    const bool sheet = displayMode() == 0 || horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
    // A null anchor leads straight to the sheet below. The popover is tried only outside the
    // compact width and with a display mode other than 0.
    if (const Ref<platform::Button> anchor = sheet ? nullptr : shownMoreButton()) {
        auto menu = platform::make<VQTHistorySessionMoreMenuViewController>(
            titles, [weak = platform::Weak<VQTHistorySessionViewController>(this)](const std::string& title) {
                const Ref<VQTHistorySessionViewController> screen = weak.lock();
                if (!screen) return;
                // The popover stays kept until the next More: the menu is still answering its tap.
                if (screen->_morePopover) screen->_morePopover->dismiss(true);
                screen->performMoreAction(title);
            });
        _morePopover = platform::make<platform::PopoverController>(Ref<platform::ViewController>(menu));
        // When the popover can't be shown, the code goes on to the sheet, so More still gives the
        // user the actions. The menu got a copy of the titles, so they are intact for it.
        if (_morePopover->presentFromRect(anchor->bounds(), *anchor, platform::PopoverArrow::up | platform::PopoverArrow::down, true)) return;
        _morePopover = nullptr;
    }
    _moreSheet = platform::make<platform::AlertView>(std::string(), std::string(), strings.localizedString("Cancel"), std::move(titles));
    _moreSheet->setTag(kMoreSheetTag);
    // The sheet answers through the delegate call below, whereas the popover's menu uses its own
    // handler; both end in performMoreAction().
    _moreSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _moreSheet->show();
}

void VQTHistorySessionViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (alert.tag() != kMoreSheetTag || index == alert.cancelButtonIndex()) return;
    const std::int64_t first = alert.firstOtherButtonIndex();
    const std::vector<std::string>& titles = alert.otherButtonTitles();
    // Button indexes are shifted to title indexes. If the first action has index 1, a tap on index
    // 2 picks titles[1], "Add all to Queue". An index outside the titles is ignored.
    if (index < first || static_cast<std::size_t>(index - first) >= titles.size()) return;
    performMoreAction(titles[static_cast<std::size_t>(index - first)]);
}

void VQTHistorySessionViewController::performMoreAction(const std::string& title)
{
    const platform::LocalizedStrings& strings = platform::LocalizedStrings::main();
    // Titles are compared in the current language, the same way they were built. A title that fits
    // none of the three does nothing.
    if (title == strings.localizedString("Add all to Queue")) addAllTracksToQueue();
    else if (title == strings.localizedString("Remove all from Queue")) removeAllTracksFromQueue();
    else if (title == strings.localizedString("Analyze Songs")) analyseTracks();
}

platform::ValueArray VQTHistorySessionViewController::mediaObjectsOfTracks()
{
    platform::ValueArray objects;
    // Entries that are no track, or whose track has no media object, are left out. The result can
    // be shorter than the track list, so its indexes must not be used as track indexes.
    for (const platform::Value& entry : tracks())
        if (const KWTrack* track = KWTrack::fromValue(entry))
            if (Ref<platform::Object> object = track->mediaObject()) objects.emplace_back(std::move(object));
    return objects;
}

void VQTHistorySessionViewController::addAllTracksToQueue()
{
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->addMediaObjectsToQueue(mediaObjectsOfTracks());
}

void VQTHistorySessionViewController::removeAllTracksFromQueue()
{
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->removeMediaObjectsFromQueue(mediaObjectsOfTracks());
}

void VQTHistorySessionViewController::analyseTracks()
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    const platform::ValueArray objects = mediaObjectsOfTracks();
    // Nothing is asked of the delegate when no track has a media object.
    if (library && library->delegate() && !objects.empty()) library->delegate()->libraryViewControllerShouldAnalyseMediaObjects(*library, objects);
}

// Playlist export --------------------------------------------------------------------------------

std::string VQTHistorySessionViewController::playlistNameForName(const std::string& name)
{
    std::string result = trimmed(name);
    // Only an empty or blank name gets the default, and it is returned without passing through the
    // length limit below.
    if (result.empty()) return platform::LocalizedStrings::main().localizedString("Unnamed Playlist");
    // At most 255 UTF-16 units: characters beyond the basic plane count twice.
    std::size_t units = 0, end = 0;
    while (end < result.size()) {
        const auto lead = static_cast<unsigned char>(result[end]);
        // The lead byte tells how many bytes the UTF-8 character has. Only four-byte characters
        // lie beyond the basic plane, hence the width of 2 for them.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        // A character goes in whole or not at all: at 254 units a one-unit letter still fits,
        // while an emoji of two would make 256 and ends the name there.
        if (units + width > 255) break;
        units += width;
        // Bounded by the size, so a last character with missing bytes can't move the end past the
        // text.
        end = std::min(result.size(), end + length);
    }
    result.resize(end);
    return result;
}

void VQTHistorySessionViewController::exportAsSpotifyPlaylist()
{
    // Uses the same prompt as renaming, with another title and another action on Done.
    showNamePrompt(platform::LocalizedStrings::main().localizedString("Save as Playlist"),
                   [](VQTHistorySessionViewController& screen, const std::string& text) { screen.exportAsPlaylistNamed(text); });
}

void VQTHistorySessionViewController::exportAsPlaylistNamed(const std::string& typed)
{
    VQMediaHistorySession* session = VQMediaHistorySession::fromValue(platform::Value(_session));
    // Tested again because the prompt was open in between, and the session or the export function
    // may have changed since the menu was built.
    if (!session || !playlistExport().makeOperation) return;
    // The rename comes first and the name is then read back from the session. The playlist so gets
    // the cleaned and numbered name, or the old one if the typed text was unusable.
    applyRename(typed);
    const std::string name = playlistNameForName(session->name());
    // Counted before the export starts, so tracks played while it runs are not marked as exported.
    const auto count = static_cast<std::int64_t>(session->tracks().size());
    const platform::Value url = session->attributeForKey(VQMediaHistorySession::kSpotifyURLKey);
    const platform::Value last = session->attributeForKey(VQMediaHistorySession::kSpotifyLastTrackIndexKey);
    // Both stored: only the tracks after the last exported one go to the same playlist.
    const bool again = url.kind() == platform::ValueKind::string && !url.toString().empty() && last.isNumber();
    const Ref<VQCHistorySessionExportOperation> operation =
        playlistExport().makeOperation(_session, name, again ? std::optional<platform::URL>(platform::URL::fromString(url.toString())) : std::nullopt,
                                       again ? static_cast<std::int64_t>(last.toDouble()) : -1);
    if (!operation) return;
    // The operation owns its completion block, so the block holds it weakly; a strong reference
    // would keep the operation alive through itself.
    const platform::Weak<VQCHistorySessionExportOperation> weakOperation(operation.get());
    const platform::Weak<VQTHistorySessionViewController> weakScreen(this);
    // Held strongly, unlike the screen, because the result is stored on the session after the
    // screen may have closed.
    const Ref<platform::Object> sessionObject = _session;
    operation->setCompletionBlock([weakOperation, weakScreen, sessionObject, count] {
        const Ref<VQCHistorySessionExportOperation> finished = weakOperation.lock();
        if (!finished) return;
        // The alert and the session's attributes belong on the main thread, and the block may run
        // elsewhere. The strong reference taken above keeps the operation until the posted work
        // has read its result.
        platform::RunLoop::main().post([finished, weakScreen, sessionObject, count] {
            // A cancelled export shows no error and stores nothing, so the values of an earlier
            // export stay valid for the next one.
            if (finished->isCancelled()) return;
            if (const std::optional<platform::Error> error = finished->error()) {
                if (const Ref<VQTHistorySessionViewController> screen = weakScreen.lock()) screen->showError(error->description());
                return;
            }
            // The result belongs to the session even when the screen has gone.
            VQMediaHistorySession* exported = VQMediaHistorySession::fromValue(platform::Value(sessionObject));
            // Without a playlist address there is nothing to continue later, so neither attribute
            // is written.
            if (!exported || finished->playlistURI().empty()) return;
            exported->setAttributeForKey(platform::Value(finished->playlistURI()), VQMediaHistorySession::kSpotifyURLKey);
            // Stored as the index of the last track: after 12 tracks it is 11, and the next export
            // goes on from index 12. The two attributes are written together because a repeated
            // export needs both.
            exported->setAttributeForKey(platform::Value(count - 1), VQMediaHistorySession::kSpotifyLastTrackIndexKey);
        });
    });
    // Queued last: an operation already running could finish before its completion block was set,
    // and its result would be lost.
    queue()->addOperation(operation);
}
