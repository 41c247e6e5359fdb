/*
 * Searches the media library for a typed term and lists the matching songs in a table, grouped by
 * what matched: title, artist or album title. Typed text first waits out a delay on the main run
 * loop. An operation on a background queue then works through the groups and sends each group's
 * songs back to the main queue, where they are merged into the table before a last report closes
 * the run. `_sections` and `_items` are parallel arrays, so they must change together. While
 * `_searching` is set the table ignores both and shows a single blank row. A new term, an emptied
 * text or a cancel stops the run before it, and whatever that run still reports is dropped.
 */
#include "Pellucor/screens/VQMediaSearchViewController.h"

#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQMediaThemeableNavigationBar.h"
#include "Pellucor/look/VQPellucorThemeManager.h"
#include "Pellucor/look/VQTTheme.h"
#include "Pellucor/screens/VQMediaAudioPlayer.h"
#include "Pellucor/screens/VQMediaDataSource.h"
#include "Pellucor/screens/VQMediaEntitiesViewController.h"
#include "Pellucor/screens/VQMediaItemAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaSourceItem.h"
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQMediaTableView.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Pellucor/sources/VQMediaQueryDataSource.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Media/MediaPropertyPredicate.h"
#include "Platform/Media/MediaQuery.h"
#include "Platform/UI/NavigationController.h"

#include <algorithm>
#include <array>

using platform::Ref;
using platform::Value;

namespace {

// Scheduling and cancelling the delayed search must use this same tag, or a cancel would miss the
// search that is waiting.
constexpr const char* kSearchTag = "search";

/// The result sections in their order, with their header texts.
struct SectionKind {
    // Serves twice: as the property the predicate compares, and as the name under which
    // `_sections` remembers the group.
    const char* key;
    // Looked up in the localized strings when a header is asked for, so this is a lookup key and
    // not the final text.
    const char* title;
};
// The order here is the order in which groups are queried and reported. `updateWithSongs` spells
// out the order on screen by itself, so a new kind has to be placed there too. All three groups
// hold songs: "Albums" lists the songs whose album title matches, not albums.
constexpr std::array<SectionKind, 3> kSectionKinds{{{"title", "Songs"}, {"artist", "Artists"}, {"albumTitle", "Albums"}}};

/// The root view: the table fills it, the spinner sits in its centre.
class SearchView final : public platform::View {
public:
    // Every subview except a spinner gets the whole bounds, so a view added later also covers the
    // screen unless it is excluded here.
    void layoutSubviews() override
    {
        const platform::Rect box = bounds();
        for (const Ref<platform::View>& child : subviews()) {
            if (!dynamic_cast<platform::ActivityIndicatorView*>(child.get())) {
                child->setFrame(box);
                continue;
            }
            // The spinner keeps its own size. Rounding down keeps its origin on whole points: in a
            // box 320 wide, a spinner 37 wide goes to floor(141.5) = 141.
            const platform::Rect frame = child->frame();
            child->setFrame({std::floor((box.width - frame.width) / 2.0), std::floor((box.height - frame.height) / 2.0), frame.width, frame.height});
        }
    }
};

/// The songs whose indexed text holds every word of the term, from the index's own search (the
/// term bound to its query): a few candidates that the sections' predicates then sort out,
/// instead of every song of the library. None when the index cannot answer.
std::optional<platform::MediaItemArray> indexedCandidates(const Ref<platform::MediaLibrary>& given, const std::string& term)
{
    // A screen made without a library searches the default one.
    const Ref<platform::MediaLibrary> library = given ? given : platform::MediaLibrary::defaultMediaLibrary();
    const auto contents = library ? library->contents() : nullptr;
    if (!contents) return std::nullopt;
    auto found = library->search(term, {platform::MusicLibraryRoot::music}, contents->items.size());
    // No answer and an empty answer differ: `nullopt` sends the caller to a full library query,
    // while an empty array means that nothing matched and no query follows.
    if (!found) return std::nullopt;
    platform::MediaItemArray candidates;
    // Index records are turned into the library's own item objects by their persistent ID. A
    // record whose ID is not among the contents is left out.
    for (const platform::MusicLibraryRecord& record : *found)
        if (const auto item = contents->itemsByID.find(record.persistentID); item != contents->itemsByID.end()) candidates.push_back(item->second);
    return candidates;
}

/// `songs` in the order of their titles, as the Songs list has them.
platform::MediaItemArray byTitle(const platform::MediaItemArray& songs)
{
    // The shared sort works on arrays of plain objects, so the songs are copied into one and cast
    // back to media items afterwards.
    const VQMediaEntityArray sorted = VQMediaDataSource::sortItems(VQMediaEntityArray(songs.begin(), songs.end()),
                                                                   platform::SortDescriptor(platform::KeyPath("title"), platform::SortDirection::ascending));
    platform::MediaItemArray result;
    result.reserve(sorted.size());
    for (const Ref<platform::Object>& song : sorted) result.push_back(platform::dynamicRefCast<platform::MediaItem>(song));
    return result;
}

}  // namespace

const platform::ClassInfo& VQMediaSearchViewController::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQMediaSearchViewController>("VQMediaSearchViewController", VQMediaSectionViewController::staticClassInfo());
    return info;
}

VQMediaSearchViewController::VQMediaSearchViewController(Ref<platform::MediaLibrary> library) : _library(std::move(library))
{
    setTitle(platform::LocalizedStrings::main().localizedString("Search"));
    // The callback holds a bare `this`, so the observer kept in `_themeChanges` must not outlive
    // the screen. A theme change before the view is loaded needs no work, because `loadView`
    // applies the styles itself.
    _themeChanges = platform::NotificationCenter::defaultCenter().addObserver(VQPellucorThemeDidChangeNotification, nullptr, [this](const platform::Notification&) {
        if (isViewLoaded()) updateThemeStyles();
    });
}

VQMediaSearchViewController::~VQMediaSearchViewController()
{
    // The delayed search is registered for this object and has to go before the object does. A
    // running operation holds only a weak reference to the screen, so cancelling it merely spares
    // needless work.
    platform::RunLoop::main().cancelPerforms(*this, kSearchTag);
    if (_queryOperation) _queryOperation->cancel();
    // The table is reference counted and others may still hold it after the screen is gone, so its
    // links back to the screen are cut here.
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

Ref<platform::OperationQueue> VQMediaSearchViewController::queue()
{
    // Made at the first call and shared by all instances of this screen, so their searches go
    // through the same queue.
    static const Ref<platform::OperationQueue> queue = [] {
        auto made = platform::OperationQueue::named("library search", 1);
        made->setPriority(platform::QueuePriority::background);
        return made;
    }();
    return queue;
}

// Asks for `view()` first, which runs `loadView` if it has not run yet, so the table exists by the
// time it is returned.
const Ref<platform::TableView>& VQMediaSearchViewController::tableView()
{
    (void)view();
    return _tableView;
}

void VQMediaSearchViewController::loadView()
{
    // The root view must be set first: the lines below call `view()` for its bounds and to add the
    // table.
    setView(platform::make<SearchView>());
    _tableView = platform::make<VQMediaTableView>(view()->bounds());
    _tableView->setRowHeight(VQMediaItemCell::kRowHeight);
    _tableView->setSectionHeaderHeight(27.0);
    _tableView->setContentInset({0.0, 0.0, bottomInset(), 0.0});
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    view()->addSubview(_tableView);
    placeholderView()->setThemeStyleName(Value(std::string("searchPlaceholderViewStyles")));
    // The screen owns the presenter, so the callback holds the screen weakly; a strong reference
    // would keep both alive for good. A null result means there is nothing to preview, as with the
    // blank row shown during a search or a row whose cell holds no song.
    _peek = platform::make<VQMediaPeekPresenter>(*this, *_tableView, [weak = platform::Weak<VQMediaSearchViewController>(this)](
                                                                         const platform::IndexPath& row) -> Ref<VQMediaAudioPlayerItem> {
        const Ref<VQMediaSearchViewController> screen = weak.lock();
        if (!screen || screen->_searching) return nullptr;
        const auto* cell = dynamic_cast<VQMediaItemCell*>(screen->_tableView->cellForRowAtIndexPath(row).get());
        const Ref<platform::MediaItem> song = cell ? platform::dynamicRefCast<platform::MediaItem>(cell->entity()) : nullptr;
        if (!song) return nullptr;
        return platform::make<VQMediaItemAudioPlayerItem>(song);
    });
    _peek->updateScrubbingGestureRecognizer();
    // Comes after the table is made, since `updateThemeStyles` returns at once without one.
    updateThemeStyles();
}

// Derived from the device and the source screen's width class, not asked of the search display.
// Without a source screen the answer is false, and the results take the ordinary look.
bool VQMediaSearchViewController::isInPopover() const
{
    const Ref<VQMediaSourceViewController> source = sourceViewController();
    return source && platform::DeviceProfile::current().isTablet() && source->horizontalSizeClass() == platform::UserInterfaceSizeClass::regular;
}

std::string VQMediaSearchViewController::themePrefix() const
{
    const Ref<VQMediaSourceViewController> source = sourceViewController();
    const Ref<VQMediaSourceItem> item = source ? source->sourceItem() : nullptr;
    // Falls back to "itunes" when there is no source screen, no source item or an empty prefix, so
    // a style name never starts with an empty prefix.
    return item && !item->themePrefix().empty() ? item->themePrefix() : std::string("itunes");
}

std::string VQMediaSearchViewController::themeStyleName(std::string_view suffix) const
{
    // With the fallback prefix, "TableViewStyles" becomes "itunesTableViewStyles", or
    // "itunesSearchFullScreenTableViewStyles" in the popover look. The theme has to name its
    // styles by this pattern.
    return themePrefix() + (isInPopover() ? "SearchFullScreen" : "") + std::string(suffix);
}

void VQMediaSearchViewController::updateThemeStyles()
{
    if (!_tableView) return;
    if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme())
        if (const Ref<platform::Color> ground = isInPopover() ? theme->searchViewBackgroundColor() : theme->viewBackgroundColor()) {
            view()->setBackgroundColor(ground);
            // Where the table's set names no ground of its own, it shows the screen's.
            _tableView->setBackgroundColor(ground);
        }
    // Applied after the plain background above, so that a background named by the table's own
    // style set wins.
    if (auto* table = dynamic_cast<VQMediaTableView*>(_tableView.get())) {
        table->setThemeStyleName(Value(themeStyleName("TableViewStyles")));
        table->applyThemeStyle();
    }
    if (const Ref<platform::NavigationController> navigation = navigationController())
        if (auto* bar = dynamic_cast<VQMediaThemeableNavigationBar*>(navigation->navigationBar().get())) {
            bar->setThemeStyleName(Value(themeStyleName("NavigationBarStyles")));
            bar->applyThemeStyle();
        }
    // Visible rows and headers take their style name when the table asks for them, so a reload is
    // what brings them into the new look.
    _tableView->reloadData();
}

void VQMediaSearchViewController::viewWillAppear(bool animated)
{
    VQMediaSectionViewController::viewWillAppear(animated);
    // The style names depend on the source screen, its item and its width class, all of which may
    // have changed since the view was loaded or last shown.
    updateThemeStyles();
}

void VQMediaSearchViewController::showLoadingView(bool show)
{
    // The colour is chosen anew at each showing, before the base class brings up the spinner,
    // because both the theme and the popover look can change between searches.
    if (show)
        if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme())
            if (Ref<platform::Color> colour = isInPopover() ? theme->fullscreenActivityIndicatorColor() : theme->activityIndicatorColor())
                loadingView()->setColor(std::move(colour));
    VQMediaSectionViewController::showLoadingView(show);
}

void VQMediaSearchViewController::viewDidAppear(bool animated)
{
    VQMediaSectionViewController::viewDidAppear(animated);
    if (_peek) _peek->screenDidAppear();
}

void VQMediaSearchViewController::viewWillDisappear(bool animated)
{
    VQMediaSectionViewController::viewWillDisappear(animated);
    if (_peek) _peek->screenWillDisappear();
}

void VQMediaSearchViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQMediaSectionViewController::traitCollectionDidChange(previous);
    if (_peek) _peek->updateScrubbingGestureRecognizer();
}

// Drops only a search still waiting out its delay. One that has already started is stopped through
// `_queryOperation`.
void VQMediaSearchViewController::cancelPendingSearch() { platform::RunLoop::main().cancelPerforms(*this, kSearchTag); }

void VQMediaSearchViewController::endSearching()
{
    // Does nothing outside a search, so callers need not check first. It clears only the waiting
    // state; the operation itself goes on unless the caller cancels it.
    if (!_searching) return;
    _searching = false;
    showLoadingView(false);
}

void VQMediaSearchViewController::searchDisplayControllerShouldReloadForSearchString(const std::string& text)
{
    if (!text.empty()) {
        // Each change of text restarts the delay, so only the last one leads to a search: "b",
        // "be" and "bea" typed in quick succession run one search, for "bea". An earlier run that
        // is already under way goes on until `search` replaces it.
        cancelPendingSearch();
        _currentSearchTerm = text;
        platform::RunLoop::main().performAfterDelay<VQMediaSearchViewController>(
            *this, platform::secondsToDuration(kTypingDelay), [text](VQMediaSearchViewController& screen) { screen.search(text); }, kSearchTag);
        // With no results yet, the screen counts as waiting from the first keystroke, so a cancel
        // during the delay is treated like one during the query. Once there are results, they stay
        // up while the user types.
        if (!_sections) _searching = true;
        return;
    }
    // An emptied text takes effect at once, without the delay. Both arrays are cleared before the
    // table reloads, and the operation is cancelled so that reports already on their way to the
    // main queue are refused.
    _items.clear();
    _sections.reset();
    cancelPendingSearch();
    if (_queryOperation) _queryOperation->cancel();
    endSearching();
    _currentSearchTerm.clear();
    if (isViewLoaded()) {
        _tableView->reloadData();
        showPlaceholderLabel(false, true);
    }
}

void VQMediaSearchViewController::searchDisplayControllerWasCancelled()
{
    cancelPendingSearch();
    if (_queryOperation) _queryOperation->cancel();
    // A cancel before any result forgets the term. After results have come, the term, the sections
    // and the songs are all kept.
    if (_searching) {
        _currentSearchTerm.clear();
        endSearching();
    }
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

void VQMediaSearchViewController::searchDisplayControllerWillBeginSearch(VQMediaSearchDisplayViewController& display)
{
    // Held weakly because a display holds its results screen strongly, and two strong references
    // would keep each other alive.
    _searchController = platform::Weak<VQMediaSearchDisplayViewController>(&display);
}

void VQMediaSearchViewController::searchDisplayControllerShouldReloadForSearchString(VQMediaSearchDisplayViewController&,
                                                                                      const std::string& text)
{
    searchDisplayControllerShouldReloadForSearchString(text);
}

void VQMediaSearchViewController::searchDisplayControllerWasCancelled(VQMediaSearchDisplayViewController& display)
{
    // Must be read before the next call, which clears `_searching`. The bar's text is emptied only
    // if no results had come; otherwise it stays, matching the results that are kept.
    const bool waiting = _searching;
    searchDisplayControllerWasCancelled();
    if (waiting) display.setSearchText({});
}

void VQMediaSearchViewController::search(const std::string& term)
{
    if (_queryOperation) _queryOperation->cancel();
    _searching = false;
    _runFinished = false;
    // Sections of an earlier term are not cleared here. Each report of the new run replaces or
    // removes its own section, which also leaves `_sections` set for the whole run.
    if (!_sections) {
        _sections.emplace();
        _items.clear();
    }
    // With the default switched on, songs flagged as cloud items are kept out of every group. The
    // setting is read once per run, on the calling thread.
    std::vector<platform::MediaPropertyPredicate> filter;
    if (platform::Defaults::standard().boolForKey(VQMediaHideiTunesMatchItemsKey))
        filter.push_back(platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyIsCloudItem.name(), Value(false)));
    const Ref<platform::MediaLibrary> library = _library;
    const platform::Weak<VQMediaSearchViewController> weak(this);
    // Runs on the background queue, so it works on copies of the term, filter and library and
    // reaches the screen only through `report`.
    const auto operation = platform::make<platform::BlockOperation>([weak, term, filter, library](const platform::Operation& self) {
        // Only compared with the screen's current operation, never followed, since the report may
        // run after this operation has ended.
        const platform::Operation* identity = &self;
        // Each report is put in place only while this run is still the screen's run.
        const auto report = [weak, identity](std::function<void(VQMediaSearchViewController&)> step) {
            platform::DispatchQueue::main().async([weak, identity, step = std::move(step)] {
                // These checks run on the main queue, when the report arrives. A check made on the
                // background queue would miss a cancel or a new search that came in between.
                const auto screen = weak.lock();
                if (screen && screen->_queryOperation.get() == identity && !screen->_queryOperation->isCancelled()) step(*screen);
            });
        };
        // Fetched once for all three groups; each group then narrows the same candidates by its
        // own property.
        const std::optional<platform::MediaItemArray> candidates = indexedCandidates(library, term);
        for (const SectionKind& kind : kSectionKinds) {
            // Cancelling does not interrupt a query, so the flag is checked before each group and
            // once more before the closing report.
            if (self.isCancelled()) return;
            std::vector<platform::MediaPropertyPredicate> predicates = filter;
            // The term is a value the predicate compares with, whatever characters it holds.
            predicates.push_back(platform::MediaPropertyPredicate::containing(kind.key, term));
            predicates.push_back(platform::MediaPropertyPredicate::equal(platform::MediaItem::kPropertyMediaType.name(), Value(0xFFFFULL)));
            platform::MediaItemArray songs;
            if (candidates) {
                // A song must pass every predicate, but each group tests separately, so one song
                // can appear in several. For "blue", a song titled "Blue" on an album titled
                // "Blue" is listed under both Songs and Albums.
                for (const Ref<platform::MediaItem>& item : *candidates)
                    if (std::all_of(predicates.begin(), predicates.end(), [&](const auto& predicate) { return predicate.matches(*item); }))
                        songs.push_back(item);
                songs = byTitle(songs);
            } else {
                // Without an index answer, the library itself is queried with the same predicates.
                // They are moved because this is their last use in the round.
                const auto query = platform::make<platform::MediaQuery>(std::move(predicates), library);
                query->setGroupingType(platform::MediaQuery::title);
                songs = query->items();
            }
            // Empty results are reported too: that is how a section left from an earlier term gets
            // removed.
            report([songs = std::move(songs), key = std::string(kind.key)](VQMediaSearchViewController& screen) mutable {
                screen.updateWithSongs(std::move(songs), key);
            });
        }
        if (self.isCancelled()) return;
        // Queued after the group reports, so by the time `finishRun` is called the sections are
        // complete.
        report([](VQMediaSearchViewController& screen) { screen.finishRun(); });
    });
    // From here on only this operation's reports pass the check in `report`; those of the run
    // before no longer match.
    _queryOperation = operation;
    _searching = true;
    if (isViewLoaded()) showLoadingView(true);
    queue()->addOperation(operation);
    // Swaps whatever was listed for the blank row until the first report arrives.
    if (isViewLoaded()) _tableView->reloadData();
}

// Merges one group into the table data. A section exists only while it has songs, which lets
// `finishRun` take an empty `_sections` to mean that nothing was found.
void VQMediaSearchViewController::updateWithSongs(platform::MediaItemArray songs, const std::string& key)
{
    // The first report ends the waiting state even when it brings no songs, so the table goes back
    // to real sections at that point.
    if (_searching) {
        endSearching();
        if (isViewLoaded()) _tableView->reloadData();
    }
    if (!_sections) _sections.emplace();
    std::vector<std::string>& keys = *_sections;
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found != keys.end()) {
        // The index is taken before the erase, which invalidates `found`, and is used to change
        // `_items` at the same place.
        const auto position = static_cast<std::size_t>(found - keys.begin());
        if (songs.empty()) {
            keys.erase(found);
            _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(position));
        } else {
            _items[position] = std::move(songs);
        }
    } else if (!songs.empty()) {
        // Keeps the order title, artist, album title whichever groups are present. "artist" goes
        // to 1 in [title, albumTitle] but to 0 in [albumTitle]; "albumTitle" keeps the default and
        // goes to the end.
        std::size_t position = keys.size();
        if (key == "title") position = 0;
        else if (key == "artist") position = !keys.empty() && keys.front() == "title" ? 1 : 0;
        position = std::min(position, keys.size());
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(position), key);
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(position), std::move(songs));
    }
    if (isViewLoaded()) _tableView->reloadData();
}

void VQMediaSearchViewController::finishRun()
{
    _runFinished = true;
    // Still waiting here means that no group report was put in place during this run, so the data
    // is reset as if there had been no search.
    if (_searching) {
        endSearching();
        _items.clear();
        _sections.reset();
        if (isViewLoaded()) _tableView->reloadData();
        return;
    }
    if (!isViewLoaded()) return;
    // The placeholder is shown when no group had a match and hidden otherwise, which also clears
    // one left by an earlier run.
    const bool none = !_sections || _sections->empty();
    showPlaceholderLabel(none, none);
}

std::int64_t VQMediaSearchViewController::numberOfSectionsInTableView(platform::TableView&)
{
    // This must agree with the row count and the cell below: one section with one row, the blank
    // one, whatever `_items` holds.
    if (_searching) return 1;
    return _sections ? static_cast<std::int64_t>(_sections->size()) : 0;
}

std::int64_t VQMediaSearchViewController::numberOfRowsInSection(platform::TableView&, std::int64_t section)
{
    if (_searching) return 1;
    if (section < 0 || section >= static_cast<std::int64_t>(_items.size())) return 0;
    return static_cast<std::int64_t>(_items[static_cast<std::size_t>(section)].size());
}

Ref<platform::TableViewCell> VQMediaSearchViewController::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    if (_searching) {
        // The blank row that stands while the first query runs.
        auto cell = platform::make<platform::TableViewCell>(kSearchingPlaceholderIdentifier);
        if (const Ref<VQTTheme>& theme = VQPellucorThemeManager::sharedManager().theme())
            if (Ref<platform::Color> ground = isInPopover() ? theme->searchViewBackgroundColor() : theme->viewBackgroundColor())
                cell->setBackgroundColor(std::move(ground));
        // The blank row stands for no song, so it must not react to touches.
        cell->setUserInteractionEnabled(false);
        return cell;
    }
    auto cell = platform::dynamicRefCast<VQMediaItemCell>(table.dequeueReusableCellWithIdentifier(kSongCellIdentifier));
    if (!cell) {
        // Property names and delegate are set once, when the cell is made, and stay with it
        // through reuse. The song, index path and look are set on every pass.
        cell = platform::make<VQMediaItemCell>(kSongCellIdentifier);
        styleSongCell(*cell);
        cell->setTitlePropertyName("title");
        cell->setArtistPropertyName("artist");
        cell->setArtworkPropertyName("artwork");
        cell->setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate>(this));
        cell->setShowInQueueImage(true);
        cell->setShowInHistoryImage(true);
    }
    // Stays null when the index path lies outside the data. The cell then gets a null entity
    // instead of keeping the song of the row it showed before.
    Ref<platform::Object> song;
    if (indexPath.section >= 0 && indexPath.section < static_cast<std::int64_t>(_items.size())) {
        const platform::MediaItemArray& songs = _items[static_cast<std::size_t>(indexPath.section)];
        if (indexPath.row >= 0 && indexPath.row < static_cast<std::int64_t>(songs.size())) song = songs[static_cast<std::size_t>(indexPath.row)];
    }
    styleSongCell(*cell);
    cell->setEntity(std::move(song));
    cell->setIndexPath(indexPath);
    return cell;
}

void VQMediaSearchViewController::styleSongCell(VQMediaItemCell& cell) const
{
    // The look the results show in now: a row made in the other one is styled anew, a row
    // already in it is left as it is.
    const Value rowStyle(themeStyleName("TableCellViewStyles"));
    if (cell.themeStyleName() != rowStyle) cell.setThemeStyleName(rowStyle);
    const Value detailsStyle(themeStyleName("TableCellDetailsViewStyles"));
    if (cell.detailsView()->themeStyleName() != detailsStyle) cell.detailsView()->setThemeStyleName(detailsStyle);
}

Ref<platform::View> VQMediaSearchViewController::viewForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    // Without a title there is no header view, and the height method answers 0 for the same case;
    // the two must agree.
    const std::optional<std::string> title = titleForHeaderInSection(table, section);
    if (!title) return nullptr;
    auto header = platform::make<VQMediaSectionHeader>(platform::Rect{0, 0, table.bounds().width, VQMediaEntitiesViewController::kSectionHeaderHeight});
    header->label()->setText(*title);
    header->setDrawTopBorder(false);
    header->setThemeStyleName(Value(themeStyleName("TableSectionHeaderViewStyles")));
    return header;
}

std::optional<double> VQMediaSearchViewController::heightForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    return titleForHeaderInSection(table, section) ? VQMediaEntitiesViewController::kSectionHeaderHeight : 0.0;
}

std::optional<std::string> VQMediaSearchViewController::titleForHeaderInSection(platform::TableView&, std::int64_t section)
{
    // No titles during a search, so the blank row stands without a header even when earlier
    // sections are still stored.
    if (_searching || !_sections || section < 0 || section >= static_cast<std::int64_t>(_sections->size())) return std::nullopt;
    const std::string& key = (*_sections)[static_cast<std::size_t>(section)];
    for (const SectionKind& kind : kSectionKinds)
        if (key == kind.key) return platform::LocalizedStrings::main().localizedString(kind.title);
    return std::nullopt;
}

void VQMediaSearchViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    if (_searching) return;
    table.deselectRowAtIndexPath(indexPath, true);
    // The song is taken from the cell and not from `_items`, so the one reported is the one the
    // row shows. A row without a cell or a song is ignored.
    if (const auto* cell = dynamic_cast<VQMediaItemCell*>(table.cellForRowAtIndexPath(indexPath).get()); cell && cell->entity())
        notifyDelegate(cell->entity());
}

// Row taps and the cells' own load action both end here. The choice is passed on only if the
// screen sits in a library screen that has a delegate; otherwise nothing happens.
void VQMediaSearchViewController::notifyDelegate(const Ref<platform::Object>& item)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewControllerDelegate* delegate = library ? library->delegate() : nullptr;
    if (delegate)
        delegate->libraryViewControllerDidSelectMediaObject(*library, Value(item), static_cast<std::uint64_t>(VQMediaDataSource::kNotFound), {}, {}, -1);
}

void VQMediaSearchViewController::mediaObjectCellLoadMediaObject(platform::View&, const Ref<platform::Object>& object)
{
    if (object) notifyDelegate(object);
}

void VQMediaSearchViewController::mediaObjectCellPreviewMediaObject(platform::View& cell, const Ref<platform::Object>& object)
{
    previewSong(cell, object);
}

bool VQMediaSearchViewController::mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View&, const Ref<platform::Object>& object)
{
    const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer();
    const Ref<VQMediaAudioPlayerItem> current = player ? player->currentItem() : nullptr;
    // Compares object identity, not song IDs: a second object for the same song does not count as
    // loaded. Without a player, a current item or an object the answer is false.
    return current && object && current->mediaObject().as<platform::Object>() == object.get();
}
