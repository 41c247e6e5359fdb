/*
 * Shows the content of a media group as a table or as a grid of tiles, with the sorting, loading,
 * error and empty states around it. Binding a group takes its presentation, whose content, error
 * and loading observations then drive the lists. Table and grid share one scheme of section and
 * row, turned into an index in the presentation's content before an object is looked up or handed
 * to the host. What a presentation can do, such as sort, reload or load pages, is found by casting
 * it. The layout and the sort are kept in the defaults, and updates that need the view wait until
 * it is loaded.
 */
#include "Pellucor/screens/VQTMediaGroupViewController.h"

#include "Pellucor/look/VQMediaSectionHeader.h"
#include "Pellucor/look/VQTLoadingCell.h"
#include "Pellucor/look/VQTMediaGroupCell.h"
#include "Pellucor/look/VQTMediaGroupCollectionViewHeaderView.h"
#include "Pellucor/look/VQTMediaGroupCollectionViewSectionHeaderView.h"
#include "Pellucor/look/VQTMediaGroupTableHeaderView.h"
#include "Pellucor/look/VQTMediaObjectCell.h"
#include "Pellucor/look/VQTMediaObjectCollectionViewCell.h"
#include "Pellucor/model/KWCMediaGroupPresentationPagePlaceholder.h"
#include "Pellucor/model/KWCMediaGroupPresentationPlaceholder.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Pellucor/model/KWCMediaObjectExtendedMetadataMediaGroupPresentation.h"
#include "Pellucor/model/KWCPageableMediaGroupPresentation.h"
#include "Pellucor/model/KWCReloadableMediaGroupPresentation.h"
#include "Pellucor/model/KWCSortableMediaGroupPresentation.h"
#include "Pellucor/model/KWCUserInterfaceOptionsMediaGroupPresentation.h"
#include "Pellucor/model/VQMediaHistoryDataSource.h"
#include "Pellucor/model/VQCSortExtensions.h"
#include "Pellucor/model/KWTrack.h"
#include "Pellucor/screens/VQCMediaObjectAudioPlayerItem.h"
#include "Pellucor/screens/VQMediaTableView.h"
#include "Pellucor/screens/VQPellucorViewController.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/ArchivedGeometry.h"
#include "Platform/UI/AutoresizingMask.h"
#include "Platform/UI/ScrollableContent.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/UserInterfaceSizeClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using platform::Ref;

namespace {

// Reuse identifiers. A table cell is asked for under its identifier and, when the table has none
// to reuse, made under the same one, so both uses must agree. The three grid identifiers are
// registered in loadView before the grid can ask for them.
const std::string kMediaGroupCell = "MediaGroupCell";
const std::string kPlaceholderCell = "MediaGroupPresentationPlaceholderCell";
const std::string kLoadingCell = "Loading";
const std::string kEmptyPlaceholderCell = "EmptyPlaceholder";
const std::string kGridCell = "mediaObjectCell";
const std::string kGridHeader = "headerView";
const std::string kGridSectionHeader = "sectionHeaderView";

// Added to the screen's sorting persistence key: a key of "Songs" gives
// "SongsMediaGroupSortOption" and "SongsMediaGroupSortAscending". Other text here would leave
// sorts already saved unread.
const std::string kSortOptionSuffix = "MediaGroupSortOption";
const std::string kSortAscendingSuffix = "MediaGroupSortAscending";

// The arrow goes after the option's name in the sort sheet. sortOptionWithName matches the start
// of the title, so the arrow does not get in its way.
constexpr const char* kUpArrow = " \u2191";
constexpr const char* kDownArrow = " \u2193";

// Null both for no presentation and for one that cannot be sorted, so callers need a single check.
// The pointer is borrowed from the reference and holds no ownership.
KWCSortableMediaGroupPresentation* sortableOf(const Ref<KWCMediaGroupPresentation>& presentation)
{
    return dynamic_cast<KWCSortableMediaGroupPresentation*>(presentation.get());
}

// Null when the presentation offers no interface options; showsListHeader takes that as a list
// without a header.
KWCUserInterfaceOptionsMediaGroupPresentation* optionsOf(const Ref<KWCMediaGroupPresentation>& presentation)
{
    return dynamic_cast<KWCUserInterfaceOptionsMediaGroupPresentation*>(presentation.get());
}

/// The status text when the presentation asks for it (option 0), else nothing.
std::string statusTextOf(const Ref<KWCMediaGroupPresentation>& presentation)
{
    const KWCUserInterfaceOptionsMediaGroupPresentation* options = optionsOf(presentation);
    if (!options) return {};
    // Kept in a local so that begin, end and the comparison below belong to the same vector.
    const std::vector<std::int64_t> enabled = options->enabledUserInterfaceOptions();
    return std::find(enabled.begin(), enabled.end(), 0) != enabled.end() ? options->userInterfaceStatusString() : std::string();
}

}  // namespace

const platform::ClassInfo& VQTMediaGroupViewController::staticClassInfo()
{
    // Built on the first call and kept, so each later call returns the same object.
    static const auto info = platform::ClassInfo::describe<VQTMediaGroupViewController>("VQTMediaGroupViewController",
                                                                                       VQTMediaObjectContainerViewController::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQTMediaGroupViewController);

VQTMediaGroupViewController::VQTMediaGroupViewController() = default;

// Binds before there is a view. The list, header, loading, pull and placeholder updates return
// while the view is not loaded, and loadView runs them once the lists exist.
VQTMediaGroupViewController::VQTMediaGroupViewController(Ref<KWCMediaGroup> group) { setMediaGroup(std::move(group)); }

VQTMediaGroupViewController::~VQTMediaGroupViewController()
{
    // loadView makes this screen the grid's data source and delegate. Both are cut here so that a
    // grid still held elsewhere cannot call a destroyed screen. The grid is null when the view was
    // never loaded.
    if (_collectionView) {
        _collectionView->setDataSource(nullptr);
        _collectionView->setDelegate(nullptr);
    }
}

std::string VQTMediaGroupViewController::localizedText(std::string_view key) const
{
    return platform::LocalizedStrings::main().localizedString(key);
}

// Binding --------------------------------------------------------------------------------------

void VQTMediaGroupViewController::setMediaGroup(Ref<KWCMediaGroup> group)
{
    // The old group's observations go first, so it can no longer report into this screen, and a
    // restore still waiting for it is dropped rather than run on the new group.
    _nameObservation = {};
    _loadedObservation = {};
    _restoreWhenLoaded = false;
    _group = std::move(group);
    // A null group passes a null presentation on, which empties the lists; there is then nothing
    // to observe.
    setMediaGroupPresentation(_group ? _group->presentation() : nullptr);
    if (!_group) return;
    // Reports later changes of the name. The name the group has now reaches the title in
    // viewWillAppear.
    _nameObservation = _group->observe(platform::KeyPath("name"), platform::Observe::none, [this](const platform::Change&) { nameDidChange(); });
    _loadedObservation = _group->observe(platform::KeyPath(KWCMediaGroup::kLoaded.name()), platform::Observe::none,
                                         [this](const platform::Change&) { loadedDidChange(); });
}

void VQTMediaGroupViewController::loadedDidChange()
{
    // Acts when viewWillAppear found the group still loading and left the flag set. The flag is
    // cleared before the restore is queued, so a further report of the loaded state does not
    // restore, and scroll, a second time.
    if (!_restoreWhenLoaded || !_group || !_group->isLoaded()) return;
    _restoreWhenLoaded = false;
    queueRestoreState();
}

void VQTMediaGroupViewController::queueRestoreState()
{
    // The restore runs in a later turn of the main run loop, after the appearance or load report
    // that asked for it has finished. The weak reference lets a screen that went away in between
    // be skipped.
    platform::RunLoop::main().post([weak = platform::Weak<VQTMediaGroupViewController>(this)] {
        if (const Ref<VQTMediaGroupViewController> screen = weak.lock()) screen->initiateRestoreState();
    });
}

void VQTMediaGroupViewController::setMediaGroupPresentation(Ref<KWCMediaGroupPresentation> presentation)
{
    // Observations of the old presentation end before it is replaced, so none of its reports is
    // read against the new one. Clearing _wasLoading keeps the new presentation's first report
    // from passing for the end of a load.
    _contentObservation = {};
    _errorObservation = {};
    _loadingObservation = {};
    _presentation = std::move(presentation);
    _wasLoading = false;
    // A highlighted row is a position in the old content and means nothing in the new.
    resetExternalControl();
    if (!_presentation) {
        // No presentation: an empty list.
        reloadLists();
        // With no observation to make a first report, the states are brought up to date by hand.
        updateLoadingState();
        updatePlaceholderState();
        updatePullToReload();
        return;
    }
    // Observing with the initial option reports at once, so the lists and the placeholder are
    // filled here without a separate call. The same holds for the error and loading observations
    // below.
    _contentObservation = _presentation->observe(platform::KeyPath("content"), platform::Observe::initial,
                                                 [this](const platform::Change&) { contentDidChange(); });
    _errorObservation =
        _presentation->observe(platform::KeyPath("error"), platform::Observe::initial, [this](const platform::Change&) { updatePlaceholderState(); });
    // The sort changes only through this screen, which then saves it and redraws the header.
    updateSortingOption();
    // Must come before the loading observation: its first report runs updateLoadingState, which
    // asks the table whether pulling is allowed.
    updatePullToReload();
    _loadingObservation =
        _presentation->observe(platform::KeyPath("loading"), platform::Observe::initial, [this](const platform::Change&) { loadingDidChange(); });
}

void VQTMediaGroupViewController::contentDidChange()
{
    // The delegate is told last, when the placeholder and both lists already show the new content.
    updatePlaceholderState();
    reloadLists();
    if (const auto watcher = _delegate.lock()) watcher->mediaGroupViewControllerMediaGroupContentDidChange(*this);
}

void VQTMediaGroupViewController::loadingDidChange()
{
    updateLoadingState();
    updatePlaceholderState();
    // A load has ended when the last report said loading and this one does not. For example, a
    // saved offset of 900 may have stopped at 400 while few rows were there; at the end of the
    // load it is set again and then forgotten, so later loads leave the user's scrolling alone. A
    // zero point means that nothing is pending.
    const bool loading = _presentation && _presentation->isLoading();
    // A restored position that the list could not reach before its content came.
    if (_wasLoading && !loading && _restoreContentOffset != platform::Point{}) {
        if (const Ref<platform::View> list = contentScrollView()) platform::ScrollableContent::setContentOffset(*list, _restoreContentOffset.y);
        _restoreContentOffset = {};
    }
    // Updated last, as the comparison above needs the state of the previous report.
    _wasLoading = loading;
}

void VQTMediaGroupViewController::sortDidChange()
{
    // The header shows whether a sort is active, also on a screen without a persistence key, so it
    // is refreshed before the check that ends the method for such screens.
    updateTableHeaderView();
    KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    if (_sortingPersistenceKey.empty() || !sortable) return;
    platform::Defaults& defaults = platform::Defaults::standard();
    const Ref<KWCMediaGroupPresentationSortOption> option = sortable->sortOption();
    // The attribute name is stored, not the shown name, so the saved sort does not depend on the
    // language. With no option the entry is removed, which updateSortingOption reads as an empty
    // name, that is, unsorted.
    if (option) defaults.setObjectForKey(platform::Value(option->mediaObjectAttributeName()), _sortingPersistenceKey + kSortOptionSuffix);
    else defaults.removeObjectForKey(_sortingPersistenceKey + kSortOptionSuffix);
    // Written without an option too, as false, so no old direction stays behind after a reset.
    defaults.setBoolForKey(option && option->ascending(), _sortingPersistenceKey + kSortAscendingSuffix);
}

void VQTMediaGroupViewController::nameDidChange()
{
    if (_group) setTitle(_group->name());
}

void VQTMediaGroupViewController::reloadLists()
{
    // The grid is null until loadView has made it. After that both lists are reloaded, including
    // the one that is not in the view at the moment.
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    updateTableHeaderView();
    _collectionView->reloadData();
}

// Content --------------------------------------------------------------------------------------

std::int64_t VQTMediaGroupViewController::numberOfContentSections() const
{
    // Three cases: no presentation has no sections, a presentation with sections has as many as it
    // lists, and one without has a single section for the whole content, even when that is empty.
    if (!_presentation) return 0;
    if (const auto& sections = _presentation->sections()) return static_cast<std::int64_t>(sections->size());
    return 1;
}

std::int64_t VQTMediaGroupViewController::numberOfContentRows(std::int64_t section) const
{
    // With sections the count is the length of the section's range; without them section 0 holds
    // the whole content. Any section out of range, negative ones included, has 0 rows, and
    // contentIndexForIndexPath relies on that.
    if (!_presentation || section < 0) return 0;
    if (const auto& sections = _presentation->sections()) {
        if (section >= static_cast<std::int64_t>(sections->size())) return 0;
        return static_cast<std::int64_t>((*sections)[static_cast<std::size_t>(section)]->range().length);
    }
    const auto& content = _presentation->content();
    return section == 0 && content ? static_cast<std::int64_t>(content->size()) : 0;
}

std::optional<std::size_t> VQTMediaGroupViewController::contentIndexForIndexPath(const platform::IndexPath& indexPath) const
{
    // A negative row is refused before the cast to unsigned below. A section out of range has 0
    // rows, so no row passes for it and the section lookup further down stays in range. With 5
    // entries and no sections, row 4 gives index 4 and row 5 gives nothing.
    if (!_presentation || indexPath.row < 0 || indexPath.row >= numberOfContentRows(indexPath.section)) return std::nullopt;
    const auto& content = _presentation->content();
    if (!content) return std::nullopt;
    std::uint64_t index = static_cast<std::uint64_t>(indexPath.row);
    // In a sectioned list the row counts from the section's start, so the section translates it to
    // a place in the whole content.
    if (const auto& sections = _presentation->sections()) index = (*sections)[static_cast<std::size_t>(indexPath.section)]->contentIndexForRow(index);
    // A section that reaches past the content names no row.
    if (index >= content->size()) return std::nullopt;
    return static_cast<std::size_t>(index);
}

Ref<platform::Object> VQTMediaGroupViewController::contentObjectAtIndexPath(const platform::IndexPath& indexPath) const
{
    // An index is returned only when there is content that holds it, so the content can be read
    // here without another check.
    const std::optional<std::size_t> index = contentIndexForIndexPath(indexPath);
    return index ? (*_presentation->content())[*index] : nullptr;
}

platform::ValueArray VQTMediaGroupViewController::mediaObjectsOfContent() const
{
    // Groups and placeholders among the entries are left out, so positions in this array can
    // differ from content indexes. It serves the actions on all songs, never a lookup by index.
    platform::ValueArray objects;
    if (_presentation && _presentation->content())
        for (const Ref<platform::Object>& entry : *_presentation->content())
            if (platform::dynamicRefCast<KWCMediaObject>(entry)) objects.emplace_back(entry);
    return objects;
}

// View -----------------------------------------------------------------------------------------

void VQTMediaGroupViewController::loadView()
{
    // The base comes first: the root view and the table it provides are used throughout what
    // follows.
    VQTMediaObjectContainerViewController::loadView();
    const Ref<platform::View> root = view();
    // The grid is made here but not yet put into the view; showViewForCurrentContentLayout inserts
    // it when the grid layout is chosen.
    _collectionView = platform::make<VQMediaCollectionView>(root->bounds());
    _collectionView->useTileLayout();
    _collectionView->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth | platform::AutoresizingMask::flexibleHeight);
    _collectionView->setBackgroundColor(tableView()->backgroundColor());
    _collectionView->setThemeStyleName(platform::Value(themePrefix() + "CollectionViewStyles"));
    _collectionView->registerCellClass<VQTMediaObjectCollectionViewCell>(kGridCell);
    // Both header classes are registered for the same element kind and told apart by identifier.
    // viewForSupplementaryElementOfKind decides which one a section gets.
    _collectionView->registerSupplementaryViewClass<VQTMediaGroupCollectionViewHeaderView>(platform::CollectionView::kElementKindSectionHeader, kGridHeader);
    _collectionView->registerSupplementaryViewClass<VQTMediaGroupCollectionViewSectionHeaderView>(platform::CollectionView::kElementKindSectionHeader,
                                                                                                 kGridSectionHeader);
    _collectionView->setDataSource(this);
    _collectionView->setDelegate(this);
    _gridScrollObservation = unloadStillPreviewWhenScrolled(*_collectionView);
    // A held row or tile of an object peeks at it; group rows have no peek.
    const auto itemForRow = [weak = platform::Weak<VQTMediaGroupViewController>(this)](const platform::IndexPath& row) -> Ref<VQMediaAudioPlayerItem> {
        // The closure goes to peek presenters that this screen owns. A strong reference in it
        // would form a cycle and keep the screen alive; with the weak one a screen that is gone
        // simply yields no item.
        const Ref<VQTMediaGroupViewController> screen = weak.lock();
        const Ref<KWCMediaObject> object = screen ? platform::dynamicRefCast<KWCMediaObject>(screen->contentObjectAtIndexPath(row)) : nullptr;
        if (!object) return nullptr;
        return platform::make<VQCMediaObjectAudioPlayerItem>(object);
    };
    // One closure serves both presenters, because an index path names the same object in the table
    // and in the grid.
    _tablePeek = platform::make<VQMediaPeekPresenter>(*this, *tableView(), itemForRow);
    _gridPeek = platform::make<VQMediaPeekPresenter>(*this, *_collectionView, itemForRow);
    _tablePeek->updateScrubbingGestureRecognizer();
    updateScrollInsets();
    tableView()->setSectionHeaderHeight(kSectionHeaderHeight);
    // The pull control exists only on this kind of table. The target is added once here; whether
    // pulling is allowed follows the presentation, in updatePullToReload.
    if (const auto table = platform::dynamicRefCast<VQMediaTableView>(tableView()))
        table->refreshControl()->addTarget(*this, &VQTMediaGroupViewController::reload, platform::ControlEvent::valueChanged);
    // Comes before updateLoadingState below, which reads whether the table allows pulling.
    updatePullToReload();
    // The key marks follow the playing track while the list is sorted by key.
    if (const Ref<VQPellucorViewController> library = libraryViewController(); library && library->historyDataSource())
        _currentTrackObservation = library->historyDataSource()->observe(platform::KeyPath("currentTrack"), platform::Observe::none,
                                                                          [this](const platform::Change&) {
                                                                              // Under another sort keyMatchesCurrentTrack answers
                                                                              // false whatever is playing, so a new track changes
                                                                              // no mark and the lists need no reload.
                                                                              if (isSortedByKey()) reloadLists();
                                                                          });
    updateTableHeaderView();
    updateLoadingState();
    updatePlaceholderState();
    // The stored layout's first report puts the chosen list into the view.
    _layoutObservation = platform::Defaults::standard().observe(platform::KeyPath(contentLayoutDefaultsKey()), platform::Observe::initial,
                                                                [this](const platform::Change&) {
                                                                    setContentLayout(platform::Defaults::standard().integerForKey(contentLayoutDefaultsKey()));
                                                                });
    // setContentLayout returns early when the stored layout is already the current one, so the
    // choice of list is settled here as well. If the right list is already the only one in the
    // view, this call does nothing.
    showViewForCurrentContentLayout();
}

void VQTMediaGroupViewController::viewWillAppear(bool animated)
{
    VQTMediaObjectContainerViewController::viewWillAppear(animated);
    // The name observation makes no first report, so a name set before the screen appeared is
    // taken over here.
    if (_group) setTitle(_group->name());
    if (_contentLayout == kLayoutTable) updateTableHeaderView();
    applyStoredContentLayout();
    if (_group && doRestoreStateAfterInitialisation()) {
        // A group still loading, as on a fresh start, is restored once it has loaded.
        _restoreWhenLoaded = !_group->isLoaded();
        // A loaded group is restored in the next turn of the run loop; for one still loading the
        // flag stays set and loadedDidChange queues the restore.
        if (!_restoreWhenLoaded) queueRestoreState();
    }
    // Picks up a sort stored under the same key since this screen last read it. When nothing
    // differs the call returns without sorting again.
    updateSortingOption();
}

void VQTMediaGroupViewController::viewDidAppear(bool animated)
{
    VQTMediaObjectContainerViewController::viewDidAppear(animated);
    if (_tablePeek) _tablePeek->screenDidAppear();
}

void VQTMediaGroupViewController::viewWillDisappear(bool animated)
{
    VQTMediaObjectContainerViewController::viewWillDisappear(animated);
    if (_tablePeek) _tablePeek->screenWillDisappear();
    if (_gridPeek) _gridPeek->endPeek();
}

void VQTMediaGroupViewController::updateScrollInsets()
{
    VQTMediaObjectContainerViewController::updateScrollInsets();
    // The grid is null until loadView has made it; loadView calls this method again after that, so
    // the grid gets its insets too.
    if (_collectionView) applyScrollInsets(*_collectionView);
}

bool VQTMediaGroupViewController::saveState(platform::StateArchive& archive)
{
    // The base writes its keys in any case. Without a persistence key the answer is false and no
    // offset is added.
    VQTMediaObjectContainerViewController::saveState(archive);
    if (!statePersistenceKey()) return false;
    const Ref<platform::View> list = contentScrollView();
    // Taken from whichever list is shown, with the horizontal part fixed at 0: a list scrolled to
    // 350 is kept as the point (0, 350). Without a loaded view there is no list and 0 is kept.
    const double offset = list ? platform::ScrollableContent::contentOffset(*list) : 0.0;
    archive.encodeValue(kContentOffsetKey, platform::ArchivedGeometry::valueOfPoint({0.0, offset}));
    return true;
}

void VQTMediaGroupViewController::restoreState(const platform::StateArchive& archive)
{
    VQTMediaObjectContainerViewController::restoreState(archive);
    // An archive without a readable offset leaves the list where it is.
    if (const std::optional<platform::Point> offset = platform::ArchivedGeometry::pointOfValue(archive.decodeValue(kContentOffsetKey)))
        scrollToSavedContentOffset(*offset);
}

void VQTMediaGroupViewController::scrollToSavedContentOffset(platform::Point offset)
{
    // A screen just pushed makes its lists now, and lays them out to know their heights.
    view()->layoutIfNeeded();
    const Ref<platform::View> list = contentScrollView();
    if (!list) return;
    // A negative offset means the list stood at its top, under the bars. The inset may differ now,
    // so the present one is used: a saved -64 becomes -88 when the top inset is 88. This also
    // keeps such an offset from leaving a gap or hiding the first row.
    if (offset.y < 0.0) offset.y = -platform::ScrollableContent::contentInset(*list).top;
    list->layoutIfNeeded();
    platform::ScrollableContent::setContentOffset(*list, offset.y);
    // Rows still to come would cut the scroll short; a later reload must not scroll again.
    _restoreContentOffset = _presentation && _presentation->isLoading() ? offset : platform::Point{};
}

void VQTMediaGroupViewController::traitCollectionDidChange(platform::UserInterfaceSizeClass previous)
{
    VQTMediaObjectContainerViewController::traitCollectionDidChange(previous);
    // Screens pushed in a narrow width do not stay once the width is regular.
    if (previous == platform::UserInterfaceSizeClass::compact && horizontalSizeClass() == platform::UserInterfaceSizeClass::regular)
        if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->popToRootViewController(false);
    // The delegate is asked anew whether the grid is supported, so a change of width can switch
    // the list shown.
    if (isViewLoaded()) applyStoredContentLayout();
    if (_tablePeek) _tablePeek->updateScrubbingGestureRecognizer();
}

void VQTMediaGroupViewController::applyStoredContentLayout()
{
    // A refused grid shows the table but leaves the stored choice untouched, so the grid comes
    // back when it is supported again.
    setContentLayout(isContentLayoutSupported(kLayoutGrid) ? platform::Defaults::standard().integerForKey(contentLayoutDefaultsKey()) : kLayoutTable);
}

std::string VQTMediaGroupViewController::contentLayoutDefaultsKey() const
{
    // The key is derived from the theme prefix, so screens with the same prefix share one stored
    // layout and follow each other's changes to it.
    return VQMediaContentLayout::defaultsKey(themePrefix());
}

bool VQTMediaGroupViewController::isContentLayoutSupported(std::int64_t layout)
{
    // An answer from the delegate is final, yes or no. Without a delegate, or when it gives no
    // answer, the table and the grid are supported and any other number is not.
    if (const auto watcher = _delegate.lock())
        if (const std::optional<bool> answer = watcher->mediaGroupViewControllerIsContentLayoutSupported(*this, layout)) return *answer;
    return layout == kLayoutTable || layout == kLayoutGrid;
}

void VQTMediaGroupViewController::setContentLayout(std::int64_t layout)
{
    // An unsupported layout falls back to the table, which is not itself asked about. An unchanged
    // layout ends the method, so the list keeps its scroll position and its highlight.
    const std::int64_t chosen = isContentLayoutSupported(layout) ? layout : kLayoutTable;
    if (chosen == _contentLayout) return;
    // Must come before _contentLayout changes: highlightableCellAt looks in the list of the
    // current layout and afterwards would no longer find the old list's cell.
    if (isViewLoaded()) resetExternalControl();
    _contentLayout = chosen;
    if (isViewLoaded()) showViewForCurrentContentLayout();
}

void VQTMediaGroupViewController::toggleContentLayout(platform::Control& sender)
{
    // The sender's tag is the layout number. Only the default is written here; the observation
    // made in loadView sees the change and calls setContentLayout.
    platform::Defaults::standard().setIntegerForKey(sender.tag(), contentLayoutDefaultsKey());
}

Ref<platform::View> VQTMediaGroupViewController::contentScrollView() const
{
    if (!isViewLoaded()) return nullptr;
    // The one place that maps the layout to a list; saving, restoring and showing go through it.
    // Null before the view is loaded.
    return _contentLayout == kLayoutGrid ? Ref<platform::View>(_collectionView) : Ref<platform::View>(tableView());
}

void VQTMediaGroupViewController::showViewForCurrentContentLayout()
{
    if (!isViewLoaded()) return;
    const Ref<platform::View> wanted = contentScrollView();
    const Ref<platform::View> other = _contentLayout == kLayoutGrid ? Ref<platform::View>(tableView()) : Ref<platform::View>(_collectionView);
    // Nothing to do when the wanted list is in the view and the other is not. This keeps repeated
    // calls from scrolling the list back to its top.
    if (wanted->superview() && !other->superview()) return;
    other->removeFromSuperview();
    // The list coming in is reloaded first, so it does not appear with old rows; the table's
    // header is refreshed along with its rows.
    if (_contentLayout == kLayoutGrid) _collectionView->reloadData();
    else {
        updateTableHeaderView();
        tableView()->reloadData();
    }
    const Ref<platform::View> root = view();
    // A list outside the view does not follow the view's size, so its frame is set before it goes
    // in. It is inserted at the bottom, beneath whatever else the view holds.
    wanted->setFrame(root->bounds());
    if (!wanted->superview()) root->insertSubview(wanted, 0);
    // The top of a list lies at minus its top inset: with an inset of 64 the offset is -64, and 0
    // would put the first 64 points under the bar.
    if (_contentLayout == kLayoutGrid) _collectionView->setContentOffset(-_collectionView->contentInset().top);
    else tableView()->setContentOffset(-tableView()->contentInset().top);
    // An empty or error state stays above the new list.
    if (placeholderView()->superview()) placeholderView()->superview()->bringSubviewToFront(*placeholderView());
}

void VQTMediaGroupViewController::viewDidLayoutSubviews()
{
    VQTMediaObjectContainerViewController::viewDidLayoutSubviews();
    // The grid's sections and insets depend on its width.
    if (_collectionView && _collectionView->bounds().width != _gridWidth) {
        // Remembered before the reload, so a layout pass caused by the reload finds the same width
        // and does not start another.
        _gridWidth = _collectionView->bounds().width;
        _collectionView->reloadData();
    }
}

// Headers and states ---------------------------------------------------------------------------

bool VQTMediaGroupViewController::showsListHeader() const
{
    // The header needs both interface options and at least one entry. A presentation that can be
    // sorted but offers no options gets none.
    return _presentation && optionsOf(_presentation) && _presentation->content() && !_presentation->content()->empty();
}

const Ref<VQTMediaGroupTableHeaderView>& VQTMediaGroupViewController::tableHeaderView()
{
    // The header and its button targets are made once. The style names are set on each call, so a
    // changed theme prefix reaches a header that already exists; an empty header style leaves the
    // one it has.
    if (!_tableHeader) {
        _tableHeader = platform::make<VQTMediaGroupTableHeaderView>(platform::Rect{0, 0, 320, kHeaderHeight});
        _tableHeader->setAutoresizingMask(platform::AutoresizingMask::flexibleWidth);
        _tableHeader->sortButton()->addTarget(*this, &VQTMediaGroupViewController::sort, platform::ControlEvent::touchUpInside);
        _tableHeader->moreButton()->addTarget(*this, &VQTMediaGroupViewController::showMoreActions, platform::ControlEvent::touchUpInside);
    }
    if (!tableHeaderThemeStyleName().empty()) _tableHeader->setThemeStyleName(platform::Value(tableHeaderThemeStyleName()));
    _tableHeader->sortButton()->setThemeStyleName(platform::Value(themePrefix() + "SortButtonStyles"));
    return _tableHeader;
}

void VQTMediaGroupViewController::updateTableHeaderView()
{
    if (!isViewLoaded()) return;
    if (!showsListHeader()) {
        // Takes the header off the table but keeps the object, which is used again when content
        // returns.
        tableView()->setTableHeaderView(nullptr);
        return;
    }
    const Ref<VQTMediaGroupTableHeaderView>& header = tableHeaderView();
    const KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    header->setSortEnabled(sortable != nullptr);
    header->setSortActive(sortable && sortable->sortOption());
    header->itemCountLabel()->setText(statusTextOf(_presentation));
    header->setNeedsLayout();
    // The table is given the header only when it does not have it yet; a refresh of the same
    // header changes its text and buttons in place.
    if (tableView()->tableHeaderView() != header) tableView()->setTableHeaderView(header);
}

void VQTMediaGroupViewController::updateCollectionHeaderView(VQTMediaGroupCollectionViewHeaderView& header)
{
    const bool shown = showsListHeader();
    header.setHidden(!shown);
    platform::Rect frame = header.frame();
    frame.height = shown ? kHeaderHeight : 0.0;
    header.setFrame(frame);
    if (!tableHeaderThemeStyleName().empty()) header.setThemeStyleName(platform::Value(tableHeaderThemeStyleName()));
    header.sortButton()->setThemeStyleName(platform::Value(themePrefix() + "SortButtonStyles"));
    // The grid hands the same header back for reuse with its targets still on it. Removing this
    // screen first keeps one press from calling the action twice; the sort button below is treated
    // the same way.
    header.moreButton()->removeTarget(this);
    header.moreButton()->addTarget(*this, &VQTMediaGroupViewController::showMoreActions, platform::ControlEvent::touchUpInside);
    header.sortButton()->removeTarget(this);
    const KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    // A reused header may come from a sortable presentation, so the target is added again only
    // when this one can sort.
    if (sortable) header.sortButton()->addTarget(*this, &VQTMediaGroupViewController::sort, platform::ControlEvent::touchUpInside);
    header.setSortEnabled(sortable != nullptr);
    header.sortButton()->setActive(sortable && sortable->sortOption());
    header.itemCountLabel()->setText(statusTextOf(_presentation));
}

void VQTMediaGroupViewController::reload(platform::Control&)
{
    // Serves both the pull control and the "Try Again" button; does nothing for a presentation
    // that cannot reload.
    if (auto* reloadable = dynamic_cast<KWCReloadableMediaGroupPresentation*>(_presentation.get())) reloadable->reloadContent();
}

void VQTMediaGroupViewController::updateLoadingState()
{
    if (!isViewLoaded()) return;
    const bool empty = !_presentation || !_presentation->content() || _presentation->content()->empty();
    const auto table = platform::dynamicRefCast<VQMediaTableView>(tableView());
    // Null unless the table currently allows pulling, so the code below treats a table without a
    // pull control and one with pulling switched off alike.
    const Ref<platform::RefreshControl> pull = table && table->allowsPullToReload() ? table->refreshControl() : nullptr;
    // The loading view is for a load with nothing to show yet. Rows already there stay uncovered
    // while more are loaded.
    if (_presentation && _presentation->isLoading() && empty) {
        // A pulled table shows the load already.
        if (!pull || !pull->isRefreshing()) showLoadingView(true);
        return;
    }
    showLoadingView(false);
    if (pull && pull->isRefreshing()) pull->endRefreshing();
}

void VQTMediaGroupViewController::updatePullToReload()
{
    if (!isViewLoaded()) return;
    // Pulling is offered exactly when the presentation can reload; a null presentation fails the
    // cast and turns it off.
    if (const auto table = platform::dynamicRefCast<VQMediaTableView>(tableView()))
        table->setAllowsPullToReload(dynamic_cast<KWCReloadableMediaGroupPresentation*>(_presentation.get()) != nullptr);
}

void VQTMediaGroupViewController::updatePlaceholderState()
{
    if (!isViewLoaded()) return;
    const Ref<VQMediaPlaceholderView>& placeholder = placeholderView();
    // A view that is not in a window has nobody to show the change to, so it is made without
    // animation.
    const bool animate = static_cast<bool>(view()->window());
    placeholder->setShowImageIniPhoneLandscape(false);
    // An error takes precedence over the empty state and is shown even when there are rows.
    if (_presentation && _presentation->error()) {
        platform::log("%@ [Line %@] [%@] Failed to content: %@", __func__, __LINE__, _group ? _group->name() : std::string(),
                      _presentation->error()->description());
        placeholder->label()->setText(_presentation->error()->description());
        const bool reloadable = dynamic_cast<KWCReloadableMediaGroupPresentation*>(_presentation.get()) != nullptr;
        placeholder->actionButton()->setNormalTitle(reloadable ? localizedText("Try Again") : std::string());
        // This method runs on every content, error and loading report, so the target is removed
        // before it is added; otherwise one press would reload several times.
        placeholder->actionButton()->removeTarget(this);
        if (reloadable) placeholder->actionButton()->addTarget(*this, &VQTMediaGroupViewController::reload, platform::ControlEvent::touchUpInside);
        showPlaceholderLabel(true, animate);
        return;
    }
    // Clears the title and target that an earlier error may have left, as the same placeholder
    // shows "No Items" without a button.
    placeholder->actionButton()->setNormalTitle({});
    placeholder->actionButton()->removeTarget(this);
    const bool empty = _presentation && (!_presentation->content() || _presentation->content()->empty());
    // "No Items" waits until the group is loaded and the presentation is idle, so it does not
    // flash up before the first rows arrive. Without a presentation neither text is shown.
    const bool settled = _group && _group->isLoaded() && _presentation && !_presentation->isLoading();
    if (empty && settled) {
        placeholder->label()->setText(localizedText("No Items"));
        showPlaceholderLabel(true, animate);
    } else showPlaceholderLabel(false, animate);
}

// Table ----------------------------------------------------------------------------------------

std::optional<std::string> VQTMediaGroupViewController::titleForHeaderInSection(platform::TableView&, std::int64_t section)
{
    // The header's view and height both ask this method, so they agree on which sections have a
    // strip. An unsectioned list or an empty name gives none.
    if (!_presentation || !_presentation->sections() || section < 0 || section >= static_cast<std::int64_t>(_presentation->sections()->size()))
        return std::nullopt;
    const std::string& name = (*_presentation->sections())[static_cast<std::size_t>(section)]->name();
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

Ref<platform::View> VQTMediaGroupViewController::viewForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    const std::optional<std::string> title = titleForHeaderInSection(table, section);
    if (!title) return nullptr;
    auto header = VQMediaSectionHeader::headerWithTitle(*title, tableSectionHeaderThemeStyleName());
    header->setFrame({0, 0, table.bounds().width, kSectionHeaderHeight});
    return header;
}

std::optional<double> VQTMediaGroupViewController::heightForHeaderInSection(platform::TableView& table, std::int64_t section)
{
    // A section without a title gets height 0 and so leaves no gap.
    return titleForHeaderInSection(table, section) ? kSectionHeaderHeight : 0.0;
}

Ref<platform::TableViewCell> VQTMediaGroupViewController::cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    // The kind of the entry picks the kind of row: a group, a song, a placeholder that stands for
    // a group, or a page still to come.
    const Ref<platform::Object> object = contentObjectAtIndexPath(indexPath);
    Ref<platform::TableViewCell> made;
    if (const Ref<KWCMediaGroup> group = platform::dynamicRefCast<KWCMediaGroup>(object)) {
        Ref<VQTMediaGroupCell> cell = platform::dynamicRefCast<VQTMediaGroupCell>(table.dequeueReusableCellWithIdentifier(kMediaGroupCell));
        if (!cell) cell = platform::make<VQTMediaGroupCell>(kMediaGroupCell);
        cell->setMediaGroup(group);
        cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
        cell->setIndexPath(indexPath);
        if (const auto watcher = _delegate.lock()) watcher->mediaGroupViewControllerConfigureTableViewCell(*this, *cell, group);
        made = cell;
    } else if (platform::dynamicRefCast<KWCMediaObject>(object)) {
        Ref<VQTMediaObjectCell> cell = platform::dynamicRefCast<VQTMediaObjectCell>(table.dequeueReusableCellWithIdentifier(kMediaObjectCellIdentifier));
        if (!cell) {
            // Set when the row is made, since these settings are the same for all song rows here.
            // What belongs to one entry is set below, where reused rows pass too.
            cell = platform::make<VQTMediaObjectCell>(kMediaObjectCellIdentifier);
            cell->setThemeStylePrefix(themePrefix());
            cell->setDisplayTrackNumber(_displayMediaObjectPosition);
            cell->setShowQueueActions(true);
            cell->setShowInQueueImage(true);
            cell->setShowInHistoryImage(true);
        }
        cell->setDelegate(platform::WeakInterface<VQMediaObjectCellDelegate>(this));
        cell->setIndexPath(indexPath);
        cell->setMediaObject(object);
        // Tempo and key are fetched as the rows come into view.
        if (auto* extended = dynamic_cast<KWCMediaObjectExtendedMetadataMediaGroupPresentation*>(_presentation.get()))
            if (const std::optional<std::size_t> index = contentIndexForIndexPath(indexPath))
                extended->loadMediaObjectExtendedMetadata(static_cast<std::int64_t>(*index));
        made = cell;
    } else if (const Ref<KWCMediaGroupPresentationPlaceholder> placeholder = platform::dynamicRefCast<KWCMediaGroupPresentationPlaceholder>(object)) {
        Ref<VQMediaTableViewCell> cell = platform::dynamicRefCast<VQMediaTableViewCell>(table.dequeueReusableCellWithIdentifier(kPlaceholderCell));
        if (!cell) {
            cell = platform::make<VQMediaTableViewCell>(kPlaceholderCell);
            cell->setAccessoryType(platform::CellAccessory::disclosureIndicator);
            cell->setDrawSpacer(false);
        }
        cell->setIndexPath(indexPath);
        cell->detailsView()->setTitle(placeholder->name());
        cell->detailsView()->setNeedsDisplay();
        made = cell;
    } else if (platform::dynamicRefCast<KWCMediaGroupPresentationPagePlaceholder>(object)) {
        Ref<VQTLoadingCell> cell = platform::dynamicRefCast<VQTLoadingCell>(table.dequeueReusableCellWithIdentifier(kLoadingCell));
        if (!cell) cell = platform::make<VQTLoadingCell>(kLoadingCell);
        cell->setLoading(true);
        made = cell;
    } else {
        // An index path that names no object, or an entry of another kind, still has to give the
        // table a cell, so it gets a plain one and leaves a note in the log.
        platform::log("%@ [Line %@] Unexpected object at row %@ of section %@", __func__, __LINE__, indexPath.row, indexPath.section);
        made = table.dequeueReusableCellWithIdentifier(kEmptyPlaceholderCell);
        if (!made) made = platform::make<platform::TableViewCell>(kEmptyPlaceholderCell);
    }
    willDisplayCell(*made, indexPath);
    return made;
}

void VQTMediaGroupViewController::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath)
{
    const Ref<platform::Object> object = contentObjectAtIndexPath(indexPath);
    // True means a group was opened and its row stays selected. On false the row is deselected,
    // and if the entry is a song it goes to the host.
    if (itemWasSelected(object)) return;
    table.deselectRowAtIndexPath(indexPath, true);
    // The host is given the content index, not the row, so the song is found again in the content
    // array that goes with it.
    const Ref<KWCMediaObject> mediaObject = platform::dynamicRefCast<KWCMediaObject>(object);
    if (const std::optional<std::size_t> index = contentIndexForIndexPath(indexPath); mediaObject && index)
        notifyDelegateMediaObjectWasSelectedAtIndex(mediaObject, *index);
}

// Grid -----------------------------------------------------------------------------------------

void VQTMediaGroupViewController::didEndScrolling(platform::TableView& table)
{
    // Loads the next page when the scroll ends with the very last row on screen. Presentations
    // without pages are left alone.
    auto* pageable = dynamic_cast<KWCPageableMediaGroupPresentation*>(_presentation.get());
    if (!pageable) return;
    table.layoutIfNeeded();   // the rows the scroll brought on screen
    const std::vector<platform::IndexPath> visible = table.indexPathsForVisibleRows();
    const std::int64_t lastSection = table.numberOfSections() - 1;
    if (visible.empty() || lastSection < 0) return;
    // Takes the greatest visible index path, so the order in which the table lists them does not
    // matter. With two sections and 20 rows in the last, the next page is asked for when this is
    // section 1, row 19.
    const platform::IndexPath last = *std::max_element(visible.begin(), visible.end());
    if (last == platform::IndexPath{lastSection, table.numberOfRowsInSection(lastSection) - 1}) pageable->loadNextPage();
}

std::int64_t VQTMediaGroupViewController::numberOfSectionsInCollectionView(platform::CollectionView& view)
{
    // Too narrow for one tile: nothing, not even the header.
    if (view.bounds().width <= kItemWidth) return 0;
    return numberOfContentSections();
}

Ref<platform::CollectionViewCell> VQTMediaGroupViewController::cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath)
{
    const Ref<VQTMediaObjectCollectionViewCell> cell = platform::dynamicRefCast<VQTMediaObjectCollectionViewCell>(view.dequeueReusableCell(kGridCell, indexPath));
    if (!cell) return nullptr;
    // The grid makes its tiles itself from the registered class, so there is no branch for a new
    // tile as in the table, and everything is set each time a tile is taken.
    cell->setDelegate(platform::WeakInterface<VQTAbstractMediaObjectCollectionViewCellDelegate>(this));
    cell->setThemeStyleName(platform::Value(themePrefix() + "CollectionCellViewStyles"));
    cell->detailsView()->setThemeStyleName(platform::Value(themePrefix() + "CollectionCellDetailsViewStyles"));
    cell->contextMenuButton()->setThemeStyleName(platform::Value(themePrefix() + "CollectionCellContextMenuButtonStyles"));
    cell->setShowInQueueImage(true);
    cell->setShowInHistoryImage(true);
    const Ref<platform::Object> object = contentObjectAtIndexPath(indexPath);
    // A tile shows songs only; for any other entry it is given null, which also clears the song it
    // showed before.
    cell->setMediaObject(platform::dynamicRefCast<KWCMediaObject>(object) ? object : nullptr);
    // Setting this either way takes the highlight off a reused tile and lights the tile of the
    // highlighted item when it scrolls into view.
    cell->setHighlighted(externalControlIndexPathForHighlightedRow() == indexPath);
    return cell;
}

Ref<platform::CollectionReusableView> VQTMediaGroupViewController::viewForSupplementaryElementOfKind(platform::CollectionView& view, const std::string&,
                                                                                                   const platform::IndexPath& indexPath)
{
    const std::string kind = platform::CollectionView::kElementKindSectionHeader;
    const auto& sections = _presentation ? _presentation->sections() : std::nullopt;
    // An unsectioned list gets the list header. In a sectioned one, section 0 gets the list header
    // with its own title strip stacked in it when the presentation has interface options. Every
    // other section gets the strip alone.
    const bool stacked = sections && indexPath.section == 0 && optionsOf(_presentation);
    if (!sections || stacked) {
        const auto header = platform::dynamicRefCast<VQTMediaGroupCollectionViewHeaderView>(view.dequeueReusableSupplementaryView(kind, kGridHeader, indexPath));
        if (!header) return nullptr;
        header->setShowSectionHeaderView(stacked);
        updateCollectionHeaderView(*header);
        if (stacked) {
            // Element 0 exists here: an empty sections list gives the grid no sections, so it asks
            // for no header.
            header->sectionHeaderView()->label()->setText((*sections)[0]->name());
            header->sectionHeaderView()->setThemeStyleName(platform::Value(tableSectionHeaderThemeStyleName()));
        }
        return header;
    }
    const auto strip = platform::dynamicRefCast<VQTMediaGroupCollectionViewSectionHeaderView>(view.dequeueReusableSupplementaryView(kind, kGridSectionHeader, indexPath));
    if (!strip) return nullptr;
    if (indexPath.section >= 0 && indexPath.section < static_cast<std::int64_t>(sections->size()))
        strip->label()->setText((*sections)[static_cast<std::size_t>(indexPath.section)]->name());
    strip->setThemeStyleName(platform::Value(tableSectionHeaderThemeStyleName()));
    return strip;
}

std::optional<platform::Size> VQTMediaGroupViewController::referenceSizeForHeaderInSection(platform::CollectionView&, std::int64_t section)
{
    const bool stacked = _presentation && _presentation->sections() && section == 0 && optionsOf(_presentation);
    // Must use the same condition as viewForSupplementaryElementOfKind: a stacked header holds two
    // parts and needs twice the height.
    return platform::Size{0.0, stacked ? 2.0 * kHeaderHeight : kHeaderHeight};
}

std::optional<platform::EdgeInsets> VQTMediaGroupViewController::insetForSection(platform::CollectionView& view, std::int64_t)
{
    return centredSectionInset(view.bounds().width);
}

void VQTMediaGroupViewController::didSelectItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath)
{
    const Ref<platform::Object> object = contentObjectAtIndexPath(indexPath);
    if (const Ref<KWCMediaObject> mediaObject = platform::dynamicRefCast<KWCMediaObject>(object)) {
        view.deselectItemAtIndexPath(indexPath);
        if (const std::optional<std::size_t> index = contentIndexForIndexPath(indexPath)) notifyDelegateMediaObjectWasSelectedAtIndex(mediaObject, *index);
        return;
    }
    itemWasSelected(object);
}

// Choosing -------------------------------------------------------------------------------------

Ref<VQMediaSectionViewController> VQTMediaGroupViewController::viewControllerForMediaGroup(const Ref<KWCMediaGroup>& group)
{
    // A subgroup opens in another screen of this kind, so groups can nest to any depth.
    // itemWasSelected treats a null result as nothing opened.
    return platform::make<VQTMediaGroupViewController>(group);
}

bool VQTMediaGroupViewController::itemWasSelected(const Ref<platform::Object>& object)
{
    Ref<KWCMediaGroup> group = platform::dynamicRefCast<KWCMediaGroup>(object);
    // A placeholder opens the group it stands for. Any other entry leaves the group null, and the
    // answer is then false.
    if (const auto placeholder = platform::dynamicRefCast<KWCMediaGroupPresentationPlaceholder>(object)) group = placeholder->mediaGroup();
    if (!group) return false;
    const Ref<VQMediaSectionViewController> child = viewControllerForMediaGroup(group);
    if (!child) return false;
    // Set before the child's view is made, because loadView reads the library to observe the
    // current track and would otherwise skip that.
    child->setLibraryViewController(libraryViewController().get());
    (void)child->view();
    // Comes after the view has been made, so the styles are applied to a screen whose lists exist.
    applyThemeStylesToController(*child);
    const auto watcher = _delegate.lock();
    // The delegate is asked about the highlight before it hears of the new screen. No answer
    // counts as yes for the highlight and for the push, so only an explicit false holds either
    // back.
    std::optional<bool> highlight = watcher ? watcher->mediaGroupViewControllerShouldHighlightMediaGroupOnSelection(*this, group) : std::nullopt;
    const std::optional<bool> push =
        watcher ? watcher->mediaGroupViewControllerWillPresentViewController(*this, Ref<platform::ViewController>(child), group) : std::nullopt;
    if (push.value_or(true))
        if (const Ref<platform::NavigationController> navigation = navigationController()) navigation->pushViewController(child, true);
    // Tells the table whether to keep the row selected, not whether the screen was pushed.
    return highlight.value_or(true);
}

void VQTMediaGroupViewController::notifyDelegateMediaObjectWasSelectedAtIndex(const Ref<KWCMediaObject>& object, std::uint64_t index)
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewControllerDelegate* host = library ? library->delegate() : nullptr;
    if (!host || !object) return;
    // The whole content goes along, entries that are not songs included, because the index counts
    // them. With a placeholder at 0 and songs at 1 and 2, the second song is index 2; in a list of
    // songs alone it would be 1.
    platform::ValueArray content;
    if (_presentation && _presentation->content())
        for (const Ref<platform::Object>& entry : *_presentation->content()) content.emplace_back(entry);
    host->libraryViewControllerDidSelectMediaObject(*library, platform::Value(Ref<platform::Object>(object)), index, content,
                                                    platform::Value(Ref<platform::Object>(_group)), _groupingType);
}

// Sorting and the More sheet -------------------------------------------------------------------

std::string VQTMediaGroupViewController::sheetCancelTitle()
{
    // Cancel is offered in display mode 0 or at a compact width. Otherwise the title is empty.
    const bool withCancel = displayMode() == 0 || platform::horizontalSizeClassOf(*view()) == platform::UserInterfaceSizeClass::compact;
    return withCancel ? localizedText("Cancel") : std::string();
}

void VQTMediaGroupViewController::sort(platform::Control&)
{
    KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    if (!sortable) return;
    const Ref<KWCMediaGroupPresentationSortOption> current = sortable->sortOption();
    std::vector<std::string> buttons;
    // Offered only while a sort is active. Its title is expected to match no option, which makes
    // sortOptionWithName return null and chooseSortOption clear the sort.
    if (current) buttons.push_back(localizedText("Reset"));
    for (const Ref<KWCMediaGroupPresentationSortOption>& option : sortable->availableSortOptions()) {
        std::string title = option->name();
        if (current && option->isEqualToSortOption(*current)) title += current->ascending() ? kUpArrow : kDownArrow;
        buttons.push_back(std::move(title));
    }
    // Kept in a member because the answer arrives later, and alertViewClickedButtonAtIndex tells
    // the sort sheet from the More sheet by identity.
    _sortSheet = platform::make<platform::AlertView>(localizedText(kSortTitle), std::string(), sheetCancelTitle(), std::move(buttons));
    _sortSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _sortSheet->show();
}

Ref<KWCMediaGroupPresentationSortOption> VQTMediaGroupViewController::sortOptionWithName(const std::string& title)
{
    KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    if (!sortable) return nullptr;
    // The title may carry an arrow, so the option's name is compared with its start: "Title ↑"
    // finds the option "Title". The first match in the offered order is taken.
    for (const Ref<KWCMediaGroupPresentationSortOption>& option : sortable->availableSortOptions())
        if (title.starts_with(option->name())) return option;
    return nullptr;
}

void VQTMediaGroupViewController::chooseSortOption(const std::string& title)
{
    KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    if (!sortable) return;
    // Null when the title names no option, as with "Reset"; the sort is then cleared in the last
    // branch below.
    const Ref<KWCMediaGroupPresentationSortOption> chosen = sortOptionWithName(title);
    const Ref<KWCMediaGroupPresentationSortOption> current = sortable->sortOption();
    if (chosen && current && chosen->isEqualToSortOption(*current)) {
        // The same option again turns its direction; setting it again sorts anew.
        chosen->setAscending(!current->ascending());
        sortable->setSortOption(chosen);
    } else {
        // An option object can still hold the direction of an earlier use, so a newly chosen one
        // is set to ascending before it is applied.
        if (chosen) chosen->setAscending(true);
        sortable->setSortOption(chosen);
    }
    // Redraws the header and saves the choice, a reset included, for which the stored option is
    // removed.
    sortDidChange();
}

void VQTMediaGroupViewController::updateSortingOption()
{
    KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    // Nothing is read without a persistence key, so such a screen keeps the sort its presentation
    // has.
    if (_sortingPersistenceKey.empty() || !sortable) return;
    const platform::Defaults& defaults = platform::Defaults::standard();
    const platform::Value stored = defaults.objectForKey(_sortingPersistenceKey + kSortOptionSuffix);
    const std::string name = stored.isNoneOrNull() ? std::string() : stored.toString();
    const bool ascending = defaults.boolForKey(_sortingPersistenceKey + kSortAscendingSuffix);
    const Ref<KWCMediaGroupPresentationSortOption> current = sortable->sortOption();
    // Returns when the presentation already matches the defaults, either with the same attribute
    // and direction or with no sort on both sides. This spares a new sort each time the screen
    // appears.
    if (current ? (current->mediaObjectAttributeName() == name && current->ascending() == ascending) : name.empty()) return;
    Ref<KWCMediaGroupPresentationSortOption> found;
    if (!name.empty())
        for (const Ref<KWCMediaGroupPresentationSortOption>& option : sortable->availableSortOptions())
            if (option->mediaObjectAttributeName() == name) {
                found = option;
                break;
            }
    // The direction is set before the option is applied, so the content is sorted once and the
    // right way. A stored name that is no longer offered leaves the option null and the list
    // unsorted.
    if (found) found->setAscending(ascending);
    sortable->setSortOption(found);
    // Only the header is refreshed. The sort came from the defaults, so there is nothing to save.
    updateTableHeaderView();
}

void VQTMediaGroupViewController::showMoreActions(platform::Control&)
{
    std::vector<std::string> buttons;
    // The sheet is put together from what is allowed at this moment; the answer is matched by
    // title, so a missing entry does not shift the meaning of the others.
    if (_analyseSongsEnabled) buttons.push_back(localizedText(kAnalyzeSongs));
    if (bulkQueueActionsAllowed()) {
        buttons.push_back(localizedText(kAddAllToQueue));
        buttons.push_back(localizedText(kRemoveAllFromQueue));
    }
    _moreSheet = platform::make<platform::AlertView>(std::string(), std::string(), sheetCancelTitle(), std::move(buttons));
    _moreSheet->setDelegate(platform::WeakInterface<platform::AlertViewDelegate>(this));
    _moreSheet->show();
}

void VQTMediaGroupViewController::addAllMediaObjectsToQueue()
{
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->addMediaObjectsToQueue(mediaObjectsOfContent());
}

void VQTMediaGroupViewController::removeAllMediaObjectsFromQueue()
{
    if (const Ref<VQPellucorViewController> library = libraryViewController()) library->removeMediaObjectsFromQueue(mediaObjectsOfContent());
}

void VQTMediaGroupViewController::analyseSongs()
{
    const Ref<VQPellucorViewController> library = libraryViewController();
    VQPellucorViewControllerDelegate* host = library ? library->delegate() : nullptr;
    const platform::ValueArray objects = mediaObjectsOfContent();
    // The host is not called when the content holds no songs.
    if (host && !objects.empty()) host->libraryViewControllerShouldAnalyseMediaObjects(*library, objects);
}

void VQTMediaGroupViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    // Turns the button's index into a place among the other titles: with the first of them at 1,
    // index 3 is place 2, the third title. Cancel and indexes outside the titles count as not
    // chosen.
    const std::int64_t other = index - alert.firstOtherButtonIndex();
    const bool chosen = index != alert.cancelButtonIndex() && other >= 0 && other < static_cast<std::int64_t>(alert.otherButtonTitles().size());
    const std::string title = chosen ? alert.otherButtonTitles()[static_cast<std::size_t>(other)] : std::string();
    if (&alert == _sortSheet.get()) {
        // Moved into a local so the member is empty before the sort is applied, while the sheet
        // itself stays alive until this method returns.
        const Ref<platform::AlertView> sheet = std::move(_sortSheet);
        if (chosen) chooseSortOption(title);
        return;
    }
    if (&alert != _moreSheet.get() || !chosen) return;
    // Compared with the same localized keys that showMoreActions used for the buttons; a text
    // changed in one place has to be changed in the other.
    if (title == localizedText(kAddAllToQueue)) addAllMediaObjectsToQueue();
    else if (title == localizedText(kRemoveAllFromQueue)) removeAllMediaObjectsFromQueue();
    else if (title == localizedText(kAnalyzeSongs)) analyseSongs();
}

// Grid tiles -----------------------------------------------------------------------------------

void VQTMediaGroupViewController::mediaObjectCollectionViewCellLoadMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell, const Ref<platform::Object>& object)
{
    // A tile that the grid no longer places has no index path, and its press is then dropped. The
    // index is looked up now, not kept in the tile.
    const std::optional<platform::IndexPath> item = _collectionView ? _collectionView->indexPathForCell(cell) : std::nullopt;
    const std::optional<std::size_t> index = item ? contentIndexForIndexPath(*item) : std::nullopt;
    if (const Ref<KWCMediaObject> mediaObject = platform::dynamicRefCast<KWCMediaObject>(object); mediaObject && index)
        notifyDelegateMediaObjectWasSelectedAtIndex(mediaObject, *index);
}

void VQTMediaGroupViewController::mediaObjectCollectionViewCellPreviewMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                  const Ref<platform::Object>& object)
{
    // A second press on the tile whose song is being previewed closes the player and ends here;
    // otherwise the preview opens at the tile's menu button.
    if (dismissPreviewPlayerShowing(object.get())) return;
    previewMediaObject(platform::dynamicRefCast<KWCMediaObject>(cell.mediaObject()), *cell.contextMenuButton(), true);
}

void VQTMediaGroupViewController::mediaObjectCollectionViewCellAddMediaObjectToQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                     const Ref<platform::Object>& object)
{
    // The grid's queue and history questions go to the same methods as the table's, so a song gets
    // the same answer in both layouts.
    mediaObjectCellAddMediaObjectToQueue(cell, object);
}

void VQTMediaGroupViewController::mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                          const Ref<platform::Object>& object)
{
    mediaObjectCellRemoveMediaObjectFromQueue(cell, object);
}

bool VQTMediaGroupViewController::mediaObjectCollectionViewCellIsMediaObjectInQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                    const Ref<platform::Object>& object)
{
    return mediaObjectCellIsMediaObjectInQueue(cell, object);
}

bool VQTMediaGroupViewController::mediaObjectCollectionViewCellIsMediaObjectInHistory(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                                      const Ref<platform::Object>& object)
{
    return mediaObjectCellIsMediaObjectInHistory(cell, object);
}

// A hardware controller's browsing -------------------------------------------------------------

bool VQTMediaGroupViewController::isSortedByKey() const
{
    const KWCSortableMediaGroupPresentation* sortable = sortableOf(_presentation);
    const Ref<KWCMediaGroupPresentationSortOption> option = sortable ? sortable->sortOption() : nullptr;
    return option && option->mediaObjectAttributeName() == KWCMediaObjectKeyKey;
}

// Decides the key mark for rows and tiles alike. It holds only under a sort by key, and each
// missing link on the way, be it the library, its history, a playing track or that track's media
// object, gives false.
bool VQTMediaGroupViewController::keyMatchesCurrentTrack(const Ref<platform::Object>& object) const
{
    if (!isSortedByKey()) return false;
    const Ref<VQPellucorViewController> library = libraryViewController();
    const auto* history = library ? dynamic_cast<VQMediaHistoryDataSource*>(library->historyDataSource().get()) : nullptr;
    const Ref<platform::Object> playing = history ? history->currentTrack() : nullptr;
    const auto* track = dynamic_cast<KWTrack*>(playing.get());
    const auto playingObject = track ? platform::dynamicRefCast<KWCMediaObject>(track->mediaObject()) : nullptr;
    const auto asked = platform::dynamicRefCast<KWCMediaObject>(object);
    if (!playingObject || !asked) return false;
    const platform::Value playingKey = playingObject->key();
    const platform::Value askedKey = asked->key();
    // Two tracks of unknown key are not in key with each other.
    if (keyNumberOf(playingKey) < 0 || keyNumberOf(askedKey) < 0) return false;
    return keyMatchCompare(playingKey, askedKey) == 0;
}

bool VQTMediaGroupViewController::mediaObjectCellDoesMediaObjectKeyMatchCurrentTrack(platform::View&, const Ref<platform::Object>& object)
{
    return keyMatchesCurrentTrack(object);
}

bool VQTMediaGroupViewController::mediaObjectCollectionViewCellDoesMediaObjectKeyMatchCurrentTrack(VQTAbstractMediaObjectCollectionViewCell&,
                                                                                                  const Ref<platform::Object>& object)
{
    return keyMatchesCurrentTrack(object);
}

Ref<platform::View> VQTMediaGroupViewController::highlightableCellAt(const platform::IndexPath& indexPath)
{
    // The counterpart of the base's lookup in the table. Null when the grid has no tile for that
    // place, and callers check for that.
    if (_contentLayout == kLayoutGrid) return _collectionView ? Ref<platform::View>(_collectionView->cellForItemAtIndexPath(indexPath)) : nullptr;
    return VQTMediaObjectContainerViewController::highlightableCellAt(indexPath);
}

void VQTMediaGroupViewController::moveHighlight(int step)
{
    if (!isViewLoaded()) return;
    // Without a highlight, either direction starts at the first entry on screen rather than at the
    // top of the list.
    const std::optional<platform::IndexPath> from = externalControlIndexPathForHighlightedRow();
    std::optional<platform::IndexPath> target;
    if (!from) {
        const std::vector<platform::IndexPath> visible =
            _contentLayout == kLayoutGrid ? _collectionView->indexPathsForVisibleItems() : tableView()->indexPathsForVisibleRows();
        target = visible.empty() ? platform::IndexPath{0, 0} : *std::min_element(visible.begin(), visible.end());
    } else if (step > 0) {
        // Steps cross section borders: with sections of 3 and 2 rows, down from section 0, row 2
        // leads to section 1, row 0, and up from there leads back.
        if (from->row + 1 < numberOfContentRows(from->section)) target = platform::IndexPath{from->section, from->row + 1};
        else if (from->section + 1 < numberOfContentSections()) target = platform::IndexPath{from->section + 1, 0};
    } else {
        if (from->row > 0) target = platform::IndexPath{from->section, from->row - 1};
        else if (from->section > 0 && numberOfContentRows(from->section - 1) > 0)
            target = platform::IndexPath{from->section - 1, numberOfContentRows(from->section - 1) - 1};
    }
    // At either end of the list there is no target, and the highlight and a running preview stay
    // as they are.
    if (!target) return;
    // The old cell loses its light before the new index path is stored, as the reset also forgets
    // the stored one.
    if (target != from) resetExternalControl();
    setExternalControlIndexPathForHighlightedRow(target);
    // A highlight on screen comes to the middle of the list; one scrolled away stays unlit.
    if (highlightableCellAt(*target)) {
        scrollToMiddle(*target);
        // The cell is looked up again because scrolling may have given the entry another cell than
        // the one found above.
        if (const Ref<platform::View> cell = highlightableCellAt(*target)) setCellHighlighted(cell.get(), true);
    }
    // The preview belonged to the entry the highlight has left, so its player is closed and its
    // item unloaded.
    dismissPreviewPlayer(false);
    if (const Ref<VQMediaAudioPlayer> player = VQMediaAudioPlayer::sharedPlayer()) player->unloadCurrentItem();
}

void VQTMediaGroupViewController::scrollToMiddle(const platform::IndexPath& indexPath)
{
    if (_contentLayout != kLayoutGrid) {
        tableView()->scrollToRowAtIndexPath(indexPath, platform::TableViewScrollPosition::middle, false);
        return;
    }
    const platform::Rect item = _collectionView->frameForItemAtIndexPath(indexPath);
    // Puts the tile's middle at the middle of the visible height: a tile from 600 to 800 in a grid
    // 500 high gives 700 - 250 = 450.
    _collectionView->setContentOffset(item.midY() - _collectionView->bounds().height / 2.0);
    // Lays the grid out at once, so the tile exists when moveHighlight asks for it right after
    // this.
    _collectionView->layoutIfNeeded();
}

// Passed as the second function of each guarded controller command. It drops the stored index path
// and touches no cell.
void VQTMediaGroupViewController::forgetHighlight() { setExternalControlIndexPathForHighlightedRow(std::nullopt); }

void VQTMediaGroupViewController::externalControlDown()
{
    runGuarded([this] { moveHighlight(1); }, [this] { forgetHighlight(); });
}

void VQTMediaGroupViewController::externalControlUp()
{
    runGuarded([this] { moveHighlight(-1); }, [this] { forgetHighlight(); });
}

void VQTMediaGroupViewController::externalControlTogglePreview()
{
    runGuarded(
        [this] {
            // With no highlight, or with its cell not available, there is no cell to ask and the
            // command does nothing. The same goes for rows that are not songs.
            const std::optional<platform::IndexPath> row = externalControlIndexPathForHighlightedRow();
            const Ref<platform::View> cell = row ? highlightableCellAt(*row) : nullptr;
            // The row's own preview button: it opens the bar, or closes the bar that shows this row.
            if (auto* tableRow = dynamic_cast<VQTMediaObjectCell*>(cell.get())) {
                tableRow->setHighlighted(false);
                tableRow->preview();
            } else if (auto* tile = dynamic_cast<VQTMediaObjectCollectionViewCell*>(cell.get())) {
                tile->preview();
            }
        },
        [this] { forgetHighlight(); });
}

void VQTMediaGroupViewController::externalControlSelect()
{
    runGuarded(
        [this] {
            const std::optional<platform::IndexPath> row = externalControlIndexPathForHighlightedRow();
            if (!row || !isViewLoaded()) return;
            if (_contentLayout == kLayoutGrid) {
                // The delegate method is called directly, so a controller opens an item by the
                // same path as a touch.
                didSelectItemAtIndexPath(*_collectionView, *row);
                return;
            }
            // A song's row flashes as it goes to the host; any other row is selected first.
            const Ref<platform::TableView>& table = tableView();
            if (platform::dynamicRefCast<KWCMediaObject>(contentObjectAtIndexPath(*row))) {
                if (const Ref<platform::TableViewCell> cell = table->cellForRowAtIndexPath(*row)) {
                    // Switched off first, since a row that is already highlighted would show no
                    // change from switching it on alone.
                    cell->setHighlighted(false);
                    cell->setHighlighted(true);
                }
            } else {
                // Selected beforehand so that an opened group's row stays selected, where
                // externalControlClearSelection can find it; didSelectRowAtIndexPath deselects it
                // when nothing was opened.
                table->selectRowAtIndexPath(*row, false);
            }
            didSelectRowAtIndexPath(*table, *row);
        },
        [this] { forgetHighlight(); });
}

void VQTMediaGroupViewController::externalControlBack()
{
    // Takes the highlight away; the next step up or down then starts from the entries on screen.
    runGuarded([this] { resetExternalControl(); }, [this] { forgetHighlight(); });
}

void VQTMediaGroupViewController::externalControlClearSelection()
{
    runGuarded(
        [this] {
            if (!isViewLoaded()) return;
            // Turns the selection into the highlight, so browsing goes on from the entry last
            // opened. Without a selection the highlight is simply cleared.
            std::optional<platform::IndexPath> selected;
            if (_contentLayout == kLayoutTable) {
                selected = tableView()->indexPathForSelectedRow();
                if (selected) tableView()->deselectRowAtIndexPath(*selected, false);
            } else if (_contentLayout == kLayoutGrid) {
                const std::vector<platform::IndexPath> items = _collectionView->indexPathsForSelectedItems();
                if (!items.empty()) {
                    selected = items.front();
                    _collectionView->deselectItemAtIndexPath(*selected);
                }
            }
            // The reset comes before the new index path is stored, as it would forget it
            // otherwise. The cell is lit only if it is there; the stored place counts either way.
            resetExternalControl();
            setExternalControlIndexPathForHighlightedRow(selected);
            if (selected)
                if (const Ref<platform::View> cell = highlightableCellAt(*selected)) setCellHighlighted(cell.get(), true);
        },
        [this] { forgetHighlight(); });
}
