/*
 * Shows a list of songs as table rows or as a grid of tiles, and tells the host which song was
 * chosen. The data source supplies both lists; rows are addressed by section and row, while tiles
 * use one section whose row is the place in representativeItems. Sort and layout live in the
 * defaults: a chosen sort is put on the source and then loaded, and a chosen layout comes back
 * through an observation that swaps the visible list. The external control methods move one stored
 * highlight, which has to be cleared before the layout changes.
 */
#include "Pellucor/screens/VQMediaItemsViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQTMediaGroupCollectionViewHeaderView.h"
#include "Pellucor/look/VQTMediaItemCollectionViewCell.h"
#include "Pellucor/model/VQCSortExtensions.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaItemAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaLibraryBarItems.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/screens/VQTPreviewPlayerViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MediaPlaylist.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ScrollableContent.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <algorithm>
#include <array>
#include <cstdio>

using platform::Ref;
using platform::Value;

namespace {

std::string localized(std::string_view key) { return platform::LocalizedStrings::main().localizedString(key); }

/// The sheet's options in their order, with the text each shows.
struct SheetOption {
    std::int32_t option;
    const char* text;
};
// The order here is the order of the sheet's buttons. It also decides the lookup after a tap,
// where the first option whose text begins the button's title wins.
constexpr std::array<SheetOption, 5> kSheetOptions{{{VQMediaItemsViewController::kSortBPM, "BPM"},
                                                    {VQMediaItemsViewController::kSortTitle, "Title"},
                                                    {VQMediaItemsViewController::kSortArtist, "Artist"},
                                                    {VQMediaItemsViewController::kSortTime, "Time"},
                                                    {VQMediaItemsViewController::kSortKey, "Key"}}};

// No shared data source counts as no key support. The answer decides both whether the sheet offers
// Key and whether keyForSortOption gives that option a key path.
bool keysSupported()
{
    const Ref<VQMediaObjectExtendedInfoDataSource> info = VQMediaObjectExtendedInfoDataSource::sharedDataSource();
    return info && info->isKeySupported();
}

/// The descriptor of an option with a key: tempi and keys by their own comparators, which
/// order a missing value as -1 whichever side it is on.
platform::SortDescriptor descriptorFor(std::int32_t option, const std::string& key, bool ascending)
{
    // The direction goes into the descriptor alone. The comparators below are not told of it, so
    // they must compare in one fixed order.
    const platform::SortDirection direction = ascending ? platform::SortDirection::ascending : platform::SortDirection::descending;
    if (option == VQMediaItemsViewController::kSortBPM)
        return platform::SortDescriptor(platform::KeyPath(key), direction, [](const Value& a, const Value& b) { return bpmCompare(a, b, true); });
    if (option == VQMediaItemsViewController::kSortKey)
        return platform::SortDescriptor(platform::KeyPath(key), direction, [](const Value& a, const Value& b) { return keyCompare(a, b, true); });
    return platform::SortDescriptor(platform::KeyPath(key), direction);
}

/// The stored option; none stored is no sort, so a new list keeps its own order.
std::int32_t storedSortOption()
{
    // Read as an object, so that a missing or non-numeric value can be told from a stored number
    // and taken as no sort.
    const Value stored = platform::Defaults::standard().objectForKey(VQMediaItemsViewController::kSortOptionKey);
    return stored.isNumber() ? static_cast<std::int32_t>(stored.toInt64()) : VQMediaItemsViewController::kSortReset;
}

bool startsWith(const std::string& text, const std::string& prefix) { return !prefix.empty() && text.rfind(prefix, 0) == 0; }

/// The count line of the headers: "%d Song" for one, "%d Songs" otherwise; empty for none.
std::string songCountText(std::size_t count)
{
    if (count == 0) return {};
    // Text beyond 63 bytes is cut off. The localized format has to take exactly one int, as that
    // is what is passed: a count of 12 with "%d Songs" gives "12 Songs".
    char text[64];
    std::snprintf(text, sizeof text, localized(count == 1 ? "%d Song" : "%d Songs").c_str(), static_cast<int>(count));
    return text;
}

}  // namespace

const platform::ClassInfo& VQMediaItemsViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaItemsViewController>("VQMediaItemsViewController", VQMediaEntitiesViewController::staticClassInfo());
    return info;
}

VQMediaItemsViewController::VQMediaItemsViewController() { setDataSource(platform::make<VQMediaDataSource>()); }

VQMediaItemsViewController::VQMediaItemsViewController(Ref<VQMediaDataSource> dataSource) { setDataSource(std::move(dataSource)); }

// A new source takes the stored sort at once, so a list opens in the order last chosen. This also
// unloads the preview player's item, through applySortOption. Loading the source is not done here.
void VQMediaItemsViewController::setDataSource(Ref<VQMediaDataSource> dataSource)
{
    VQMediaEntitiesViewController::setDataSource(std::move(dataSource));
    applySortOption(storedSortOption(), platform::Defaults::standard().boolForKey(kSortDirectionKey));
}

// These keys become the descriptor's key path and are later compared with it to find the option in
// force, so both uses must keep the same spelling. Reset, an unknown option, and Key without key
// support have no key, which applySortOption takes as removing the sort.
std::optional<std::string> VQMediaItemsViewController::keyForSortOption(std::int32_t option)
{
    switch (option) {
    case kSortBPM: return "bpm";
    case kSortTitle: return "title";
    case kSortArtist: return "artist";
    case kSortTime: return "time";
    case kSortKey:
        if (keysSupported()) return "key";
        return std::nullopt;
    default: return std::nullopt;
    }
}

// Puts the sort on the source and stores it, but does not load; callers that need the new order
// call load afterwards. The option is stored even when it has no key, while the direction is
// stored with a key alone, so a reset leaves the last direction in the defaults.
void VQMediaItemsViewController::applySortOption(std::int32_t option, bool ascending)
{
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
    platform::Defaults& defaults = platform::Defaults::standard();
    const std::optional<std::string> key = keyForSortOption(option);
    const Ref<VQMediaDataSource>& source = dataSource();
    if (key) {
        if (source) {
            // A list sorted by time is shown without sections; the other options keep them.
            source->setDisplaySectionsWhenSorted(option != kSortTime);
            source->setSortDescriptor(descriptorFor(option, *key, ascending));
        }
        defaults.setBoolForKey(ascending, kSortDirectionKey);
    } else if (source) {
        source->setSortDescriptor(std::nullopt);
    }
    // The grid is reloaded whole, which also brings its header and sort button up to date. In the
    // other layouts just the table header is refreshed here.
    if (isViewLoaded()) {
        if (_contentLayout == VQMediaContentLayout::kGrid) _collectionView->reloadData();
        else updateTableHeaderView();
    }
    defaults.setIntegerForKey(option, kSortOptionKey);
}

// Compares the stored sort with the descriptor the source really has, and reloads on a difference
// alone, so that showing the screen again with the same sort neither reloads the list nor unloads
// the player. For example, a stored title ascending against a source sorted by "title" descending
// counts as changed.
void VQMediaItemsViewController::applyStoredSortIfChanged()
{
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!source) return;
    const std::int32_t option = storedSortOption();
    const bool ascending = platform::Defaults::standard().integerForKey(kSortDirectionKey) != 0;
    const std::optional<platform::SortDescriptor>& current = source->sortDescriptor();
    const std::optional<std::string> key = keyForSortOption(option);
    bool changed = false;
    if (option == kSortReset) changed = current.has_value();
    else if (key) changed = !current || current->keyPath().string() != *key || current->ascending() != ascending;
    else changed = current && current->ascending() != ascending;
    if (!changed) return;
    applySortOption(option, ascending);
    source->load();
}

// Built on first use and then kept, so the two button targets are added once however often the
// header is asked for.
const Ref<VQMediaItemsTableHeaderView>& VQMediaItemsViewController::tableHeaderView()
{
    if (!_header) {
        _header = platform::make<VQMediaItemsTableHeaderView>();
        _header->setThemeStyleName(platform::Value(std::string("itunesTableHeaderViewStyles")));
        _header->sortButton()->setThemeStyleName(platform::Value(std::string("itunesSortButtonStyles")));
        _header->sortButton()->addTarget(*this, &VQMediaItemsViewController::sort, platform::ControlEvent::touchUpInside);
        _header->moreButton()->addTarget(*this, &VQMediaItemsViewController::showMoreActions, platform::ControlEvent::touchUpInside);
    }
    return _header;
}

// The header stands in the table while the source is in state 2 and has at least one item;
// otherwise it is taken out and its count cleared. The sort button is lit by the presence of a
// descriptor, whatever the count.
void VQMediaItemsViewController::updateTableHeaderView()
{
    const Ref<VQMediaItemsTableHeaderView>& header = tableHeaderView();
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::size_t count = source ? source->representativeItems().size() : 0;
    if (source && source->state() == 2 && count > 0) {
        header->itemCountLabel()->setText(songCountText(count));
        header->setNeedsLayout();
        // The header is handed over when it is not already in place, so a mere change of count
        // does not set it again.
        if (tableView()->tableHeaderView() != header) tableView()->setTableHeaderView(header);
    } else {
        header->itemCountLabel()->setText({});
        tableView()->setTableHeaderView(nullptr);
    }
    header->setSortActive(source && source->sortDescriptor().has_value());
}

void VQMediaItemsViewController::sort(platform::Control& /*sender*/)
{
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::optional<platform::SortDescriptor> current = source ? source->sortDescriptor() : std::nullopt;
    const std::optional<std::string> currentKey = current ? std::optional<std::string>(current->keyPath().string()) : std::nullopt;
    std::vector<std::string> buttons;
    if (currentKey) buttons.push_back(localized("Reset"));
    const std::string mark = current && current->ascending() ? " \u2191" : " \u2193";
    for (const SheetOption& option : kSheetOptions) {
        if (option.option == kSortKey && !keysSupported()) continue;
        std::string text = localized(option.text);
        // currentKey is tested first because two empty optionals compare equal, which would put an
        // arrow on an option without a key.
        if (currentKey && keyForSortOption(option.option) == currentKey) text += mark;
        buttons.push_back(std::move(text));
    }
    // The sheet is kept in a member so that the delegate method can tell by address which of the
    // two sheets was tapped.
    _sortSheet = platform::make<platform::AlertView>(localized("Sort songs by:"), std::string(), sheetCancelTitle(),
                                                     std::move(buttons));
    _sortSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _sortSheet->show();
}

std::string VQMediaItemsViewController::sheetCancelTitle()
{
    // A wide full-screen library shows its sheets at their buttons, where they need no Cancel.
    const bool withCancel = displayMode() == 0 || platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::compact;
    return withCancel ? localized("Cancel") : std::string();
}

void VQMediaItemsViewController::showMoreActions(platform::Control& /*sender*/)
{
    _moreSheet = platform::make<platform::AlertView>(std::string(), std::string(), sheetCancelTitle(), std::vector<std::string>{localized("Analyze Songs")});
    _moreSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _moreSheet->show();
}

// Sends the whole list for analysis, not a selection. It does nothing without a source, a library
// screen or its delegate, and an empty list is not sent.
void VQMediaItemsViewController::analyseSongs()
{
    const Ref<VQMediaDataSource>& source = dataSource();
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewControllerDelegate* delegate = library ? library->delegate() : nullptr;
    if (!source || !delegate) return;
    platform::ValueArray songs;
    for (const Ref<platform::Object>& entry : source->representativeItems()) songs.emplace_back(entry);
    if (!songs.empty()) delegate->libraryViewControllerShouldAnalyseMediaObjects(*library, songs);
}

// Serves both sheets. An index counts the cancel button too, so the first other button's index is
// subtracted and the result checked against the titles before use. If the other buttons begin at
// 1, index 3 is title 2: with Reset, BPM and Title that is Title.
void VQMediaItemsViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    if (&alert == _moreSheet.get()) {
        const std::int64_t other = index - alert.firstOtherButtonIndex();
        if (index != alert.cancelButtonIndex() && other >= 0 && other < static_cast<std::int64_t>(alert.otherButtonTitles().size()) &&
            alert.otherButtonTitles()[static_cast<std::size_t>(other)] == localized("Analyze Songs"))
            analyseSongs();
        return;
    }
    if (&alert != _sortSheet.get()) return;
    // Moving the sheet out empties the member but holds the sheet until the method returns.
    // Without this local reference, `alert` and the title taken from it below could be left
    // dangling.
    const Ref<platform::AlertView> sheet = std::move(_sortSheet);
    if (index == alert.cancelButtonIndex()) return;
    const std::int64_t other = index - alert.firstOtherButtonIndex();
    if (other < 0 || other >= static_cast<std::int64_t>(alert.otherButtonTitles().size())) return;
    const std::string& title = alert.otherButtonTitles()[static_cast<std::size_t>(other)];
    // Reset is the starting value, so a title that begins with no option's text, as the English
    // "Reset" does, ends the sort.
    std::int32_t option = kSortReset;
    for (const SheetOption& candidate : kSheetOptions)
        if (startsWith(title, localized(candidate.text))) {
            option = candidate.option;
            break;
        }
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::optional<platform::SortDescriptor> current = source ? source->sortDescriptor() : std::nullopt;
    const std::optional<std::string> key = keyForSortOption(option);
    // The option in force flips its direction; another starts ascending.
    const bool ascending = current && key && current->keyPath().string() == *key ? !current->ascending() : true;
    // The descriptor has to be on the source before it loads, or the load would still use the
    // former order.
    applySortOption(option, ascending);
    if (source) source->load();
}

// In the table layout the entity already shown by the cell is preferred, and the source is asked
// when there is no cell or the cell is empty. An album-like collection from the source is replaced
// by its representative song, but a playlist, although a collection too, stays whole.
Ref<platform::Object> VQMediaItemsViewController::itemAtIndexPath(const platform::IndexPath& indexPath)
{
    if (_contentLayout == VQMediaContentLayout::kTable)
        if (const auto* cell = dynamic_cast<VQMediaItemCell*>(tableView()->cellForRowAtIndexPath(indexPath).get()); cell && cell->entity())
            return cell->entity();
    const Ref<VQMediaDataSource>& source = dataSource();
    Ref<platform::Object> entity = source ? source->entityAtIndexPath(indexPath) : nullptr;
    if (auto* collection = dynamic_cast<platform::MediaItemCollection*>(entity.get()); collection && !dynamic_cast<platform::MediaPlaylist*>(collection))
        entity = collection->representativeItem();
    return entity;
}

// Tells the host the chosen item together with the whole list it came from. The index must count
// within representativeItems, the list sent along: table callers convert their index path first,
// while grid callers can pass the tile's row as it is. Without a library screen or delegate
// nothing is sent.
void VQMediaItemsViewController::notifyDelegateItemWasSelectedAtIndex(const Ref<platform::Object>& item, std::uint64_t index)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewControllerDelegate* delegate = library ? library->delegate() : nullptr;
    if (!delegate) return;
    platform::ValueArray objects;
    if (const Ref<VQMediaDataSource>& source = dataSource())
        for (const Ref<platform::Object>& entry : source->representativeItems()) objects.emplace_back(entry);
    delegate->libraryViewControllerDidSelectMediaObject(*library, Value(item), index, objects, _representedCollection, _groupingType);
}

void VQMediaItemsViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!source) return;
    // A path that leads to no item ends here, after the row has been deselected but before the
    // host hears of anything.
    const Ref<platform::Object> item = itemAtIndexPath(indexPath);
    if (!item) return;
    notifyDelegateItemWasSelectedAtIndex(item, static_cast<std::uint64_t>(source->indexInItemsArrayForIndexPath(indexPath)));
}

void VQMediaItemsViewController::mediaObjectCellLoadMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    // The cast is what gives access to the cell's index path, from which the flat index is worked
    // out. A view of another class is ignored.
    const auto* itemCell = dynamic_cast<VQMediaTableViewCell*>(&cell);
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!itemCell || !source || !object) return;
    notifyDelegateItemWasSelectedAtIndex(object, static_cast<std::uint64_t>(source->indexInItemsArrayForIndexPath(itemCell->indexPath())));
}

void VQMediaItemsViewController::mediaObjectCellPreviewMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    previewSong(cell, object);
}

bool VQMediaItemsViewController::mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View&, const Ref<platform::Object>& object)
{
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const Ref<VQMediaAudioPlayerItem> current = player ? player->currentItem() : nullptr;
    // Compares addresses, not song IDs, so a second object standing for the same song does not
    // count as loaded.
    return current && object && current->mediaObject().as<platform::Object>() == object.get();
}

Ref<VQMediaAudioPlayerItem> VQMediaItemsViewController::peekItemFor(const Ref<platform::Object>& item)
{
    // A peek can play a song alone. A playlist, or no item, gives null.
    const Ref<platform::MediaItem> song = platform::dynamicRefCast<platform::MediaItem>(item);
    if (!song) return nullptr;
    return platform::make<VQMediaItemAudioPlayerItem>(song);
}

void VQMediaItemsViewController::loadView()
{
    VQMediaEntitiesViewController::loadView();
    updateTableHeaderView();
    // Makes one lookup function for each list; the flag decides whether a path is read as a tile's
    // row or as a table path. The screen is held weakly, so a presenter that keeps the function
    // does not keep the screen alive, and a lookup after its end gives null.
    const auto peekItem = [weak = platform::Weak<VQMediaItemsViewController>(this)](bool grid) {
        return [weak, grid](const platform::IndexPath& at) -> Ref<VQMediaAudioPlayerItem> {
            const Ref<VQMediaItemsViewController> screen = weak.lock();
            if (!screen) return nullptr;
            return peekItemFor(grid ? screen->gridItemAtRow(at.row) : screen->itemAtIndexPath(at));
        };
    };
    _peek = platform::make<VQMediaPeekPresenter>(*this, *tableView(), peekItem(false));
    _peek->updateScrubbingGestureRecognizer();

    const Ref<platform::View> root = view();
    const std::string prefix = themePrefix();
    _collectionView = platform::make<VQMediaCollectionView>(root->bounds());
    _collectionView->useTileLayout();
    _collectionView->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    // Ground and insets are copied from the table, which the base loadView must therefore have set
    // up before this point.
    _collectionView->setBackgroundColor(tableView()->backgroundColor());
    _collectionView->setContentInset(tableView()->contentInset());
    _collectionView->setThemeStyleName(platform::Value(prefix + "CollectionViewStyles"));
    _collectionView->registerCellClass<VQTMediaItemCollectionViewCell>(std::string(kGridCellReuseIdentifier));
    _collectionView->registerSupplementaryViewClass<VQTMediaGroupCollectionViewHeaderView>(platform::CollectionView::kElementKindSectionHeader,
                                                                                          std::string(kGridHeaderReuseIdentifier));
    _collectionView->setDataSource(this);
    _collectionView->setDelegate(this);
    _gridPeek = platform::make<VQMediaPeekPresenter>(*this, *_collectionView, peekItem(true));

    // The stored layout's first report puts the chosen list into the view.
    _layoutKey = VQMediaContentLayout::defaultsKey(prefix);
    // This observation must come last. Its initial report runs storedContentLayout, which needs
    // _layoutKey and would answer table without it, and may show the grid, which needs
    // _collectionView. Later reports are how a tap on a layout button takes effect.
    _layoutObservation = platform::Defaults::standard().observe(platform::KeyPath(_layoutKey), platform::Observe::initial,
                                                                [this](const platform::Change&) { setContentLayout(storedContentLayout()); });
}

// The prefix begins the names of the theme styles, so the fallback yields names such as
// "itunesCollectionViewStyles". The layout's defaults key is made from it too, which lets sources
// with different prefixes remember different layouts.
std::string VQMediaItemsViewController::themePrefix() const
{
    const Ref<VQMediaSourceViewController> source = sourceViewController();
    const std::string prefix = source ? source->sourceItem()->themePrefix() : std::string();
    return prefix.empty() ? std::string("itunes") : prefix;
}

std::int64_t VQMediaItemsViewController::storedContentLayout() const
{
    return _layoutKey.empty() ? VQMediaContentLayout::kTable : platform::Defaults::standard().integerForKey(_layoutKey);
}

// An unchanged layout returns at once, without a notice or a reload. The highlight must be reset
// before _contentLayout is assigned, because resetExternalControl reads it to decide whether a
// tile has to be unlit. Before the view is loaded the value is merely kept, with its change
// notices sent.
void VQMediaItemsViewController::setContentLayout(std::int64_t layout)
{
    if (layout == _contentLayout) return;
    // The highlight ends on the layout it was lit in.
    if (isViewLoaded()) resetExternalControl();
    willChangeValueForKey(kContentLayout);
    _contentLayout = layout;
    didChangeValueForKey(kContentLayout);
    if (!isViewLoaded()) return;
    showViewForCurrentContentLayout();
    updateNavigationButtons();
}

// The button's tag is the layout it stands for. It is written to the defaults alone, and the
// observation made in loadView then does the switch; until the key is set there, a tap has no
// effect.
void VQMediaItemsViewController::toggleContentLayout(platform::Control& sender)
{
    if (_layoutKey.empty()) return;
    platform::Defaults::standard().setIntegerForKey(sender.tag(), _layoutKey);
}

// Gives the list that belongs to the current layout. A value that is neither grid nor table gives
// null, and showViewForCurrentContentLayout then leaves both lists out.
Ref<platform::View> VQMediaItemsViewController::contentScrollView()
{
    if (!isViewLoaded()) return nullptr;
    if (_contentLayout == VQMediaContentLayout::kGrid) return _collectionView;
    if (_contentLayout == VQMediaContentLayout::kTable) return tableView();
    return nullptr;
}

void VQMediaItemsViewController::showViewForCurrentContentLayout()
{
    if (!isViewLoaded()) return;
    const Ref<platform::View> root = view();
    // Both lists are taken out before the wanted one goes in, so the two do not lie on top of each
    // other. A list with another superview is left where it is.
    for (const Ref<platform::View>& list : {Ref<platform::View>(tableView()), Ref<platform::View>(_collectionView)})
        if (list->superview() == root) list->removeFromSuperview();
    const Ref<platform::View> wanted = contentScrollView();
    if (!wanted) return;
    // The hidden list may have missed changes to the source, so the wanted one is reloaded before
    // it is shown.
    if (_contentLayout == VQMediaContentLayout::kGrid) _collectionView->reloadData();
    else {
        updateTableHeaderView();
        tableView()->reloadData();
    }
    wanted->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    wanted->setFrame(root->bounds());
    // Under the spinner and the placeholder.
    root->insertSubview(wanted, 0);
    applyScrollInsets(*wanted);
    // Starts the list at its top, just below the inset: a top inset of 64 gives an offset of -64,
    // where 0 would leave the first 64 points under the bar.
    platform::ScrollableContent::setContentOffset(*wanted, -platform::ScrollableContent::contentInset(*wanted).top);
    // The rows' scrubbing watches the window the rows are in, which they may only now have.
    if (_onScreen && _peek && _contentLayout == VQMediaContentLayout::kTable) _peek->screenDidAppear();
}

void VQMediaItemsViewController::applyContentLayoutForWidth()
{
    // A narrow width has room for rows only, but on a small screen on its side.
    _layoutSizeClass = horizontalSizeClass();
    // The narrow case overrides the stored layout without writing to the defaults, so the user's
    // choice returns when the width grows. The size class remembered above is what layoutListView
    // compares with later.
    const bool narrow = *_layoutSizeClass == platform::UserInterfaceSizeClass::compact;
    setContentLayout(narrow && !VQMediaLibraryBarItems::isCompactLandscape(*this) ? VQMediaContentLayout::kTable : storedContentLayout());
}

void VQMediaItemsViewController::layoutListView()
{
    VQMediaEntitiesViewController::layoutListView();
    // A list that appeared before it stood in its window (a view outside one counts as wide)
    // learns its width here: the window tells no trait change.
    if (_layoutSizeClass && *_layoutSizeClass != horizontalSizeClass()) applyContentLayoutForWidth();
    // The columns and their insets follow the width.
    if (_collectionView && _collectionView->bounds().width != _gridWidth) {
        // The width is noted before the layout is invalidated, so the layout pass that follows
        // finds it unchanged and does not invalidate again.
        _gridWidth = _collectionView->bounds().width;
        _collectionView->invalidateLayout();
    }
}

// Grid -----------------------------------------------------------------------------------------

std::int64_t VQMediaItemsViewController::numberOfItemsInSection(platform::CollectionView&, std::int64_t section)
{
    // All tiles are in section 0, even when the sorted table has sections. That is why a tile's
    // row can serve directly as an index into representativeItems.
    const Ref<VQMediaDataSource>& source = dataSource();
    return source && section == 0 ? static_cast<std::int64_t>(source->representativeItems().size()) : 0;
}

// Out-of-range rows give null, which covers a highlight left over from a longer list. Collections
// are reduced to a song in the same way as in itemAtIndexPath, with playlists again kept whole.
Ref<platform::Object> VQMediaItemsViewController::gridItemAtRow(std::int64_t row) const
{
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!source || row < 0) return nullptr;
    const VQMediaEntityArray entries = source->representativeItems();
    if (row >= static_cast<std::int64_t>(entries.size())) return nullptr;
    Ref<platform::Object> entity = entries[static_cast<std::size_t>(row)];
    if (auto* collection = dynamic_cast<platform::MediaItemCollection*>(entity.get()); collection && !dynamic_cast<platform::MediaPlaylist*>(collection))
        entity = collection->representativeItem();
    return entity;
}

Ref<platform::CollectionViewCell> VQMediaItemsViewController::cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath)
{
    const auto cell = platform::dynamicRefCast<VQTMediaItemCollectionViewCell>(view.dequeueReusableCell(std::string(kGridCellReuseIdentifier), indexPath));
    if (!cell) return nullptr;
    cell->setDelegate(platform::WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(this));
    // The tiles read what the rows read.
    const Ref<VQMediaDataSource>& source = dataSource();
    // The property names come from the source's template row. Without a template of that class the
    // tile keeps the names it has.
    if (const auto* row = source ? dynamic_cast<VQMediaItemCell*>(source->templateTableViewCell().get()) : nullptr) {
        cell->setTitlePropertyName(row->titlePropertyName());
        cell->setArtistPropertyName(row->artistPropertyName());
        cell->setArtworkPropertyName(row->artworkPropertyName());
    }
    const std::string prefix = themePrefix();
    cell->setThemeStyleName(platform::Value(prefix + "CollectionCellViewStyles"));
    cell->detailsView()->setThemeStyleName(platform::Value(prefix + "CollectionCellDetailsViewStyles"));
    cell->contextMenuButton()->setThemeStyleName(platform::Value(prefix + "CollectionCellContextMenuButtonStyles"));
    cell->setShowInQueueImage(true);
    cell->setShowInHistoryImage(true);
    cell->setMediaObject(gridItemAtRow(indexPath.row));
    // Tiles are reused, so the highlight is set either way: a tile that was lit elsewhere is
    // unlit, and a highlighted one that was off screen is lit as it arrives. With no highlight
    // stored the comparison is false.
    cell->setHighlighted(externalControlIndexPathForHighlightedRow() == indexPath);
    return cell;
}

Ref<platform::CollectionReusableView> VQMediaItemsViewController::viewForSupplementaryElementOfKind(platform::CollectionView& view, const std::string&,
                                                                                                   const platform::IndexPath& indexPath)
{
    const auto header = platform::dynamicRefCast<VQTMediaGroupCollectionViewHeaderView>(
        view.dequeueReusableSupplementaryView(platform::CollectionView::kElementKindSectionHeader, std::string(kGridHeaderReuseIdentifier), indexPath));
    if (header) updateCollectionHeaderView(*header);
    return header;
}

// The header collapses and hides when the source is in state 2 without items. In other states it
// keeps its height even with a count of zero, and songCountText then leaves the label empty.
void VQMediaItemsViewController::updateCollectionHeaderView(VQTMediaGroupCollectionViewHeaderView& header)
{
    const Ref<VQMediaDataSource>& source = dataSource();
    const std::size_t count = source ? source->representativeItems().size() : 0;
    const bool empty = source && source->state() == 2 && count == 0;
    platform::Rect frame = header.frame();
    frame.height = empty ? 0.0 : kGridHeaderHeight;
    header.setFrame(frame);
    header.setHidden(empty);
    const std::string prefix = themePrefix();
    header.setThemeStyleName(platform::Value(prefix + "TableHeaderViewStyles"));
    header.sortButton()->setThemeStyleName(platform::Value(prefix + "SortButtonStyles"));
    // A header is used again and again: its buttons lead here once.
    header.sortButton()->removeTarget(this, platform::ControlEvent::touchUpInside);
    header.moreButton()->removeTarget(this, platform::ControlEvent::touchUpInside);
    header.sortButton()->addTarget(*this, &VQMediaItemsViewController::sort, platform::ControlEvent::touchUpInside);
    header.moreButton()->addTarget(*this, &VQMediaItemsViewController::showMoreActions, platform::ControlEvent::touchUpInside);
    header.sortButton()->setActive(source && source->sortDescriptor().has_value());
    header.itemCountLabel()->setText(songCountText(count));
}

std::optional<platform::Size> VQMediaItemsViewController::referenceSizeForHeaderInSection(platform::CollectionView&, std::int64_t)
{
    // This test has to agree with the one in updateCollectionHeaderView, or the grid would reserve
    // room for a hidden header or give none to a visible one.
    const Ref<VQMediaDataSource>& source = dataSource();
    const bool empty = source && source->state() == 2 && source->representativeItems().empty();
    return platform::Size{0.0, empty ? 0.0 : kGridHeaderHeight};
}

std::optional<platform::EdgeInsets> VQMediaItemsViewController::insetForSection(platform::CollectionView& view, std::int64_t)
{
    return VQMediaCollectionView::centredSectionInset(view.bounds().width);
}

void VQMediaItemsViewController::didSelectItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath)
{
    // The touch selection and any external highlight are cleared before the host is told, so
    // neither mark stays on the tile.
    view.deselectItemAtIndexPath(indexPath);
    resetExternalControl();
    if (const Ref<platform::Object> item = gridItemAtRow(indexPath.row)) notifyDelegateItemWasSelectedAtIndex(item, static_cast<std::uint64_t>(indexPath.row));
}

void VQMediaItemsViewController::mediaObjectCollectionViewCellLoadMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell, const Ref<platform::Object>& object)
{
    // The grid is asked for the tile's place at the moment of the tap. A tile that has no place in
    // it any more has no index, so the request is dropped.
    const std::optional<platform::IndexPath> item = _collectionView ? _collectionView->indexPathForCell(cell) : std::nullopt;
    if (!item || !object) return;
    notifyDelegateItemWasSelectedAtIndex(object, static_cast<std::uint64_t>(item->row));
}

void VQMediaItemsViewController::mediaObjectCollectionViewCellPreviewMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                 const Ref<platform::Object>& object)
{
    // The preview is given the context menu button as its view, not the whole tile.
    previewSong(*cell.contextMenuButton(), object);
}

// This and the three methods after it pass the tile on to the row methods, so tiles and rows share
// one handling of queue and history.
void VQMediaItemsViewController::mediaObjectCollectionViewCellAddMediaObjectToQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                    const Ref<platform::Object>& object)
{
    mediaObjectCellAddMediaObjectToQueue(cell, object);
}

void VQMediaItemsViewController::mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                         const Ref<platform::Object>& object)
{
    mediaObjectCellRemoveMediaObjectFromQueue(cell, object);
}

bool VQMediaItemsViewController::mediaObjectCollectionViewCellIsMediaObjectInQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                   const Ref<platform::Object>& object)
{
    return mediaObjectCellIsMediaObjectInQueue(cell, object);
}

bool VQMediaItemsViewController::mediaObjectCollectionViewCellIsMediaObjectInHistory(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                     const Ref<platform::Object>& object)
{
    return mediaObjectCellIsMediaObjectInHistory(cell, object);
}

void VQMediaItemsViewController::viewDidAppear(bool animated)
{
    VQMediaEntitiesViewController::viewDidAppear(animated);
    // Remembered because a switch to the table later on must tell the peek presenter itself that
    // the screen has appeared; see showViewForCurrentContentLayout.
    _onScreen = true;
    if (_peek) _peek->screenDidAppear();
}

void VQMediaItemsViewController::viewWillDisappear(bool animated)
{
    VQMediaEntitiesViewController::viewWillDisappear(animated);
    _onScreen = false;
    if (_peek) _peek->screenWillDisappear();
    // The grid's presenter is not told of the screen appearing, so there is just an open peek to
    // end.
    if (_gridPeek) _gridPeek->endPeek();
}

void VQMediaItemsViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaEntitiesViewController::traitCollectionDidChange(previous);
    if (isViewLoaded()) applyContentLayoutForWidth();
    if (_peek) _peek->updateScrubbingGestureRecognizer();
}

// Builds the right side afresh on each call. Search shows in display mode 0 or at compact width;
// the preview mode button also needs pre-cueing enabled in the defaults. The layout buttons are
// added on a compact screen in landscape, the one narrow case where applyContentLayoutForWidth
// allows the grid.
void VQMediaItemsViewController::updateNavigationButtons()
{
    platform::NavigationItem::Items right;
    const bool compact = horizontalSizeClass() == platform::UserInterfaceSizeClass::compact;
    if (displayMode() == 0 || compact) {
        appendSearchItem(right);
        if (platform::Defaults::standard().boolForKey(VQPellucorViewController::kPreCueingEnabledKey))
            if (Ref<platform::BarButtonItem> mode = VQMediaLibraryBarItems::previewModeItem(*this, !compact, displayMode() == 1, barRedraw()))
                right.push_back(std::move(mode));
    }
    if (VQMediaLibraryBarItems::isCompactLandscape(*this)) appendContentLayoutItems(right, false);
    setBarItems({}, std::move(right));
}

// The handler casts its target back to this class, which holds because *this is what is passed as
// the target. The current layout is passed along with the buttons' target.
void VQMediaItemsViewController::appendContentLayoutItems(platform::NavigationItem::Items& right, bool regularWidth)
{
    for (Ref<platform::BarButtonItem>& item : VQMediaLibraryBarItems::contentLayoutItems(
             *this, [](platform::Object& target, platform::Control& sender, platform::Event*) {
                 static_cast<VQMediaItemsViewController&>(target).toggleContentLayout(sender);
             }, _contentLayout, regularWidth))
        right.push_back(std::move(item));
}

void VQMediaItemsViewController::viewWillAppear(bool animated)
{
    VQMediaEntitiesViewController::viewWillAppear(animated);
    scheduleRemainingTimeUpdateTimer();
    // The sort is kept in the defaults under one key, so a sort chosen on another list while this
    // one was away is picked up here.
    applyStoredSortIfChanged();
    if (isViewLoaded()) {
        _layoutSizeClass = horizontalSizeClass();
        setContentLayout(*_layoutSizeClass == platform::UserInterfaceSizeClass::compact ? VQMediaContentLayout::kTable : storedContentLayout());
    }
    if (_contentLayout == VQMediaContentLayout::kTable) updateTableHeaderView();
}

// The table header is refreshed whichever layout is showing, so it is already right after a
// switch. The grid reloads once the base has dealt with the change, since its tiles and header
// height depend on the source's state and items.
void VQMediaItemsViewController::dataSourceStateDidChange(std::int32_t previous)
{
    if (isViewLoaded()) updateTableHeaderView();
    VQMediaEntitiesViewController::dataSourceStateDidChange(previous);
    if (isViewLoaded() && _contentLayout == VQMediaContentLayout::kGrid) _collectionView->reloadData();
}

// A preview belongs to the highlighted song, so when the highlight moves the preview is dismissed
// without animation and the player gives up its item.
void VQMediaItemsViewController::closePreviewAfterMove()
{
    if (previewPlayerViewController()) dismissPreviewPlayer(false);
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

// On the grid's last tile walkGrid returns false and an open preview stays open, as the highlight
// has not moved. In the table the preview is closed whatever the base did. The second function
// given to runGuarded drops the stored highlight.
void VQMediaItemsViewController::externalControlDown()
{
    runGuarded(
        [this] {
            if (_contentLayout == VQMediaContentLayout::kGrid) {
                if (walkGrid(true)) closePreviewAfterMove();
                return;
            }
            VQMediaEntitiesViewController::externalControlDown();
            closePreviewAfterMove();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

void VQMediaItemsViewController::externalControlUp()
{
    runGuarded(
        [this] {
            if (_contentLayout == VQMediaContentLayout::kGrid) walkGrid(false);
            else VQMediaEntitiesViewController::externalControlUp();
            closePreviewAfterMove();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

// Null when nothing is highlighted or the grid has no cell for that path, so callers must check.
Ref<platform::CollectionViewCell> VQMediaItemsViewController::highlightedTile()
{
    const std::optional<platform::IndexPath> highlighted = externalControlIndexPathForHighlightedRow();
    return highlighted && _collectionView ? _collectionView->cellForItemAtIndexPath(*highlighted) : nullptr;
}

// Moves the highlight by one tile and returns false when there is no source or no next tile.
// Without a highlight, either direction starts at the first visible tile, or at row 0 if none is
// visible. Going up from row 5 of 10 gives min(5, 10) - 1 = 4; from row 9 in a list that shrank to
// 4 it gives 3; from row 0 the -1 is raised to 0.
bool VQMediaItemsViewController::walkGrid(bool down)
{
    const Ref<VQMediaDataSource>& source = dataSource();
    if (!source) return false;
    const std::int64_t count = static_cast<std::int64_t>(source->representativeItems().size());
    const std::optional<platform::IndexPath> highlighted = externalControlIndexPathForHighlightedRow();
    platform::IndexPath next{0, 0};
    if (!highlighted) {
        const std::vector<platform::IndexPath> visible = _collectionView->indexPathsForVisibleItems();
        if (!visible.empty()) next = *std::min_element(visible.begin(), visible.end());
    } else if (down) {
        if (highlighted->row + 1 >= count) return false;   // the last tile: nothing at all
        next = {0, highlighted->row + 1};
    } else {
        // The first tile stays; a highlight beyond a list that shrank lands on its last tile.
        next = {0, std::max<std::int64_t>(0, std::min(highlighted->row, count) - 1)};
    }
    // The old tile must be unlit before the new path is stored, since it is found through the
    // stored path.
    if (highlighted != next) resetExternalControl();
    setExternalControlIndexPathForHighlightedRow(next);
    // A tile on screen comes whole into view, lit; one off screen is lit when it comes.
    if (const Ref<platform::CollectionViewCell> tile = highlightedTile()) {
        _collectionView->scrollToItemAtIndexPath(next);
        tile->setHighlighted(true);
    }
    return true;
}

// Sends the highlighted song to the host as a tap would, but keeps the highlight where it is. With
// no highlight or no source nothing happens.
void VQMediaItemsViewController::externalControlSelect()
{
    runGuarded(
        [this] {
            const std::optional<platform::IndexPath> highlighted = externalControlIndexPathForHighlightedRow();
            const Ref<VQMediaDataSource>& source = dataSource();
            if (!highlighted || !source) return;
            // The row flashes as its song goes to the host.
            if (const Ref<platform::TableViewCell> cell = _contentLayout == VQMediaContentLayout::kTable ? highlightedCell() : nullptr) {
                cell->setHighlighted(false);
                cell->setHighlighted(true);
            }
            if (_contentLayout == VQMediaContentLayout::kGrid) {
                // A tile's index is its place in the grid, which holds the whole list.
                if (const Ref<platform::Object> item = gridItemAtRow(highlighted->row))
                    notifyDelegateItemWasSelectedAtIndex(item, static_cast<std::uint64_t>(highlighted->row));
                return;
            }
            // A table path may lie in any section, so its index is converted to the flat list,
            // unlike a tile's row above.
            const Ref<platform::Object> item = itemAtIndexPath(*highlighted);
            if (!item) return;
            notifyDelegateItemWasSelectedAtIndex(item, static_cast<std::uint64_t>(source->indexInItemsArrayForIndexPath(*highlighted)));
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

void VQMediaItemsViewController::externalControlBack()
{
    const Ref<platform::NavigationController> navigation = navigationController();
    // The library is cancelled when this screen is on top of its navigation stack and not inside
    // the tab bar's More screen. In other cases the call just clears the highlight.
    const bool onShow = navigation && navigation->topViewController().get() == this;
    if (onShow && !isInTabBarMoreViewController())
        if (const Ref<VQPellucorViewController> library = libraryViewController()) library->cancel();
    resetExternalControl();
}

void VQMediaItemsViewController::externalControlTogglePreview()
{
    runGuarded(
        [this] {
            if (_contentLayout == VQMediaContentLayout::kGrid) {
                // A highlighted tile off screen has no cell, and the cast of null then gives null,
                // so nothing is previewed.
                if (auto* tile = dynamic_cast<VQTMediaItemCollectionViewCell*>(highlightedTile().get())) tile->preview();
                return;
            }
            const Ref<platform::TableViewCell> cell = highlightedCell();
            auto* row = dynamic_cast<VQMediaItemCell*>(cell.get());
            if (!row) return;
            // The row is unlit before its preview opens, but the stored path stays, so the next
            // move continues from this row. A tile, in contrast, stays lit.
            row->setHighlighted(false);
            row->preview();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}

void VQMediaItemsViewController::resetExternalControl()
{
    runGuarded(
        [this] {
            // The tile is unlit before the base method runs, while the stored path can still lead
            // to it. Outside the grid no tile is looked up and the base does all the work.
            if (const Ref<platform::CollectionViewCell> tile = _contentLayout == VQMediaContentLayout::kGrid ? highlightedTile() : nullptr)
                tile->setHighlighted(false);
            VQMediaEntitiesViewController::resetExternalControl();
        },
        [this] { setExternalControlIndexPathForHighlightedRow(std::nullopt); });
}
