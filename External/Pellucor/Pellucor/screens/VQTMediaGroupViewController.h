#pragma once
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCellDelegate.h"
#include "Pellucor/model/KWCMediaGroup.h"
#include "Pellucor/model/KWCMediaGroupPresentation.h"
#include "Pellucor/screens/VQMediaCollectionView.h"
#include "Pellucor/screens/VQMediaContentLayout.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQTMediaGroupViewControllerDelegate.h"
#include "Pellucor/screens/VQTMediaObjectContainerViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Point.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class VQTMediaGroupCollectionViewHeaderView;
class VQTMediaGroupTableHeaderView;

/// The contents of one media group (an album, a playlist, a folder, a chart) through the
/// group's presentation, as a table of rows or as a grid of artwork tiles, in sections when
/// the presentation has them. A chosen media object goes to the host with its content index
/// (its place in the whole content, whatever section it stands in), the whole content, the
/// group and the grouping type; a chosen child group opens a further group screen on the
/// navigation stack. The layout is the source's stored choice, so every group screen of a
/// source follows one layout button. A sortable presentation sorts through the sort sheet,
/// remembered per key; the More sheet queues, unqueues or analyses all objects. The lists
/// follow the presentation's content, loading state and error. Main thread.
class VQTMediaGroupViewController : public VQTMediaObjectContainerViewController,
                                    public platform::CollectionViewDataSource,
                                    public platform::CollectionViewDelegate,
                                    public VQTAbstractMediaObjectCollectionViewCellDelegate,
                                    public platform::AlertViewDelegate {
    QB_OBJECT(VQTMediaGroupViewController)
public:
    /// Grid tiles and their section insets, in points: the library's grid's.
    static constexpr double kItemWidth = VQMediaCollectionView::kItemWidth;
    static constexpr double kItemHeight = VQMediaCollectionView::kItemHeight;
    static constexpr double kGridInsetTop = VQMediaCollectionView::kGridInsetTop;
    static constexpr double kGridInsetSide = VQMediaCollectionView::kGridInsetSide;
    /// Titled sections' headers and the lists' headers, in points.
    static constexpr double kSectionHeaderHeight = 27.0;
    static constexpr double kHeaderHeight = 58.0;
    /// The content layouts.
    static constexpr std::int64_t kLayoutTable = VQMediaContentLayout::kTable;
    static constexpr std::int64_t kLayoutGrid = VQMediaContentLayout::kGrid;
    /// The sheets' texts.
    static constexpr std::string_view kSortTitle = "Sort songs by:";
    static constexpr std::string_view kAnalyzeSongs = "Analyze Songs";
    static constexpr std::string_view kAddAllToQueue = "Add all to Queue";
    static constexpr std::string_view kRemoveAllFromQueue = "Remove all from Queue";

    VQTMediaGroupViewController();
    explicit VQTMediaGroupViewController(platform::Ref<KWCMediaGroup> group);
    ~VQTMediaGroupViewController() override;

    platform::WeakInterface<VQTMediaGroupViewControllerDelegate>::Pinned delegate() const { return _delegate.lock(); }
    void setDelegate(platform::WeakInterface<VQTMediaGroupViewControllerDelegate> delegate) { _delegate = std::move(delegate); }

    const platform::Ref<KWCMediaGroup>& mediaGroup() const noexcept { return _group; }
    /// Shows `group` through a new presentation of it, titled with its name while it has one.
    void setMediaGroup(platform::Ref<KWCMediaGroup> group);
    const platform::Ref<KWCMediaGroupPresentation>& mediaGroupPresentation() const noexcept { return _presentation; }
    void setMediaGroupPresentation(platform::Ref<KWCMediaGroupPresentation> presentation);

    bool displayStandardNavigationBarItems() const noexcept { return _displayStandardNavigationBarItems; }
    void setDisplayStandardNavigationBarItems(bool display) { _displayStandardNavigationBarItems = display; }
    /// Object rows made while it is set number their tracks.
    bool displayMediaObjectPosition() const noexcept { return _displayMediaObjectPosition; }
    void setDisplayMediaObjectPosition(bool display) { _displayMediaObjectPosition = display; }
    /// The More sheet offers "Analyze Songs".
    bool analyseSongsEnabled() const noexcept { return _analyseSongsEnabled; }
    void setAnalyseSongsEnabled(bool enabled) { _analyseSongsEnabled = enabled; }
    /// The prefix of the stored sort's keys; none: the sort is not stored.
    const std::string& sortingPersistenceKey() const noexcept { return _sortingPersistenceKey; }
    void setSortingPersistenceKey(std::string key) { _sortingPersistenceKey = std::move(key); }
    /// Passed to the host with every chosen object: 4 (a playlist or other group) at first.
    std::int32_t groupingType() const noexcept { return _groupingType; }
    void setGroupingType(std::int32_t type) { _groupingType = type; }

    // Content: row r of section s is content index r plus the start of section s.
    std::int64_t numberOfContentSections() const;
    std::int64_t numberOfContentRows(std::int64_t section) const;
    std::optional<std::size_t> contentIndexForIndexPath(const platform::IndexPath& indexPath) const;
    platform::Ref<platform::Object> contentObjectAtIndexPath(const platform::IndexPath& indexPath) const;

    // Layout: 0 table, 1 grid.
    std::int64_t contentLayout() const noexcept { return _contentLayout; }
    /// The asked layout when supported, else the table; swaps the lists when the view stands.
    void setContentLayout(std::int64_t layout);
    virtual bool isContentLayoutSupported(std::int64_t layout);
    /// Stores the sender's tag as the source's layout, which every group screen of it follows.
    void toggleContentLayout(platform::Control& sender);
    /// The stored layout's key: the lower-cased theme prefix and "MediaContentLayout".
    std::string contentLayoutDefaultsKey() const;
    const platform::Ref<VQMediaCollectionView>& collectionView() const noexcept { return _collectionView; }
    /// The peeks at the table's rows and the grid's tiles of objects (the table's also scrubs),
    /// made with the view.
    const platform::Ref<VQMediaPeekPresenter>& tablePeekPresenter() const noexcept { return _tablePeek; }
    const platform::Ref<VQMediaPeekPresenter>& collectionPeekPresenter() const noexcept { return _gridPeek; }
    /// The list of the current layout, in the view.
    platform::Ref<platform::View> contentScrollView() const;

    // Choosing.
    /// Opens a child group (a group row or a placeholder's group); false for anything else.
    virtual bool itemWasSelected(const platform::Ref<platform::Object>& object);
    /// The screen a child group opens: a new group screen in the base.
    virtual platform::Ref<VQMediaSectionViewController> viewControllerForMediaGroup(const platform::Ref<KWCMediaGroup>& group);
    void notifyDelegateMediaObjectWasSelectedAtIndex(const platform::Ref<KWCMediaObject>& object, std::uint64_t index) override;

    // Headers and states.
    const platform::Ref<VQTMediaGroupTableHeaderView>& tableHeaderView();
    virtual void updateTableHeaderView();
    void updateCollectionHeaderView(VQTMediaGroupCollectionViewHeaderView& header);
    void updateLoadingState();
    /// Loads a reloadable presentation's content again ("Try Again", or the table pulled down
    /// past its top); nothing for others.
    void reload(platform::Control& sender);
    /// The table offers pull to reload exactly while the presentation is reloadable.
    void updatePullToReload();
    virtual void updatePlaceholderState();

    // Sorting and the More sheet.
    void sort(platform::Control& sender);
    void showMoreActions(platform::Control& sender);
    const platform::Ref<platform::AlertView>& sortActionSheet() const noexcept { return _sortSheet; }
    const platform::Ref<platform::AlertView>& moreActionSheet() const noexcept { return _moreSheet; }
    /// The first available option whose name begins `title`.
    platform::Ref<KWCMediaGroupPresentationSortOption> sortOptionWithName(const std::string& title);
    /// Applies the stored sort when it differs from the presentation's.
    void updateSortingOption();
    void addAllMediaObjectsToQueue();
    void removeAllMediaObjectsFromQueue();
    void analyseSongs();
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

    // A hardware controller's browsing; each command runs guarded (a failure is logged and ends
    // the highlight).
    /// The next or the previous row or tile, across sections, scrolled to the middle when on
    /// screen; the first one on screen when nothing is highlighted yet.
    void externalControlDown() override;
    void externalControlUp() override;
    /// Reports the highlighted object to the host, or opens the highlighted group.
    void externalControlSelect() override;
    /// Ends the highlight; leaving the list is for the screens around it.
    void externalControlBack() override;
    void externalControlTogglePreview() override;
    /// The user's selection becomes the highlight, and is no longer selected.
    void externalControlClearSelection() override;

    // Saved state: the visible list's scroll position under "contentOffset".
    static constexpr std::string_view kContentOffsetKey = "contentOffset";
    /// Writes the scroll position when the screen has a state key; whether it did.
    bool saveState(platform::StateArchive& archive) override;
    /// Scrolls to the saved position through `scrollToSavedContentOffset`.
    void restoreState(const platform::StateArchive& archive) override;
    /// Scrolls the visible list to a saved position (one above the top: to the top); while the
    /// presentation is loading it is kept and applied again once loading ends.
    void scrollToSavedContentOffset(platform::Point offset);
    /// The restored position still to apply once loading ends; (0, 0) for none.
    platform::Point restoreContentOffset() const noexcept { return _restoreContentOffset; }

    /// The table's and the grid's insets.
    void updateScrollInsets() override;

    void loadView() override;
    /// Also restores the saved state, after this pass, when asked to once the group is loaded.
    void viewWillAppear(bool animated) override;
    /// The peek's scrubbing watches the window while the screen shows.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    /// A width that turns regular pops the stack to its root; the stored layout is read again.
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;

    // Table
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override { return numberOfContentSections(); }
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override { return numberOfContentRows(section); }
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    /// Scrolled to rest with the last row of the last section on screen: a paged presentation
    /// loads its next page.
    void didEndScrolling(platform::TableView& table) override;

    // Grid
    std::int64_t numberOfSectionsInCollectionView(platform::CollectionView& view) override;
    std::int64_t numberOfItemsInSection(platform::CollectionView& view, std::int64_t section) override { return numberOfContentRows(section); }
    platform::Ref<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;
    platform::Ref<platform::CollectionReusableView> viewForSupplementaryElementOfKind(platform::CollectionView& view, const std::string& kind,
                                                                                      const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;
    /// A drag of the tiles takes the controller's highlight off, as one of the rows does.
    void willBeginDragging(platform::CollectionView& view) override { resetExternalControl(); }
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView& view, std::int64_t section) override;
    std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView& view, std::int64_t section) override;
    /// The insets that centre a row of tiles in `width` with equal gaps.
    static platform::EdgeInsets centredSectionInset(double width) { return VQMediaCollectionView::centredSectionInset(width); }

    // Grid tiles
    void mediaObjectCollectionViewCellLoadMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCollectionViewCellPreviewMediaObject(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                         const platform::Ref<platform::Object>& object) override;
    void mediaObjectCollectionViewCellAddMediaObjectToQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                            const platform::Ref<platform::Object>& object) override;
    void mediaObjectCollectionViewCellRemoveMediaObjectFromQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                 const platform::Ref<platform::Object>& object) override;
    bool mediaObjectCollectionViewCellIsMediaObjectInQueue(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                           const platform::Ref<platform::Object>& object) override;
    bool mediaObjectCollectionViewCellIsMediaObjectInHistory(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                             const platform::Ref<platform::Object>& object) override;
    bool mediaObjectCollectionViewCellDoesMediaObjectKeyMatchCurrentTrack(VQTAbstractMediaObjectCollectionViewCell& cell,
                                                                          const platform::Ref<platform::Object>& object) override;
    // Rows
    bool mediaObjectCellDoesMediaObjectKeyMatchCurrentTrack(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    /// While the list is sorted by key: whether `object`'s key is the playing track's or its
    /// relative major or minor. An unknown key on either side matches nothing.
    bool keyMatchesCurrentTrack(const platform::Ref<platform::Object>& object) const;

protected:
    platform::Ref<platform::View> highlightableCellAt(const platform::IndexPath& indexPath) override;

private:
    void contentDidChange();
    void loadingDidChange();
    void sortDidChange();
    void nameDidChange();
    /// The group has loaded (or unloaded): a restore waiting for it is queued.
    void loadedDidChange();
    /// Queues `initiateRestoreState` after the pass running now, while the screen lives.
    void queueRestoreState();
    void showViewForCurrentContentLayout();
    /// The source's stored layout where the grid may show, else the table.
    void applyStoredContentLayout();
    void reloadLists();
    void chooseSortOption(const std::string& title);
    platform::ValueArray mediaObjectsOfContent() const;
    /// Whether the list would show a header: content and a presentation with interface options.
    bool showsListHeader() const;
    bool isSortedByKey() const;
    void moveHighlight(int step);
    /// Scrolls the current list, without animation, to put the row or tile in its middle.
    void scrollToMiddle(const platform::IndexPath& indexPath);
    /// What a failed command leaves: no highlight.
    void forgetHighlight();
    std::string localizedText(std::string_view key) const;
    std::string sheetCancelTitle();

    platform::WeakInterface<VQTMediaGroupViewControllerDelegate> _delegate;
    platform::Ref<KWCMediaGroup> _group;
    platform::Ref<KWCMediaGroupPresentation> _presentation;
    platform::Observation _nameObservation;
    platform::Observation _contentObservation;
    platform::Observation _errorObservation;
    platform::Observation _loadingObservation;
    platform::Observation _loadedObservation;
    platform::Observation _layoutObservation;
    platform::Observation _gridScrollObservation;
    platform::Observation _currentTrackObservation;
    platform::Ref<VQTMediaGroupTableHeaderView> _tableHeader;
    platform::Ref<VQMediaCollectionView> _collectionView;
    platform::Ref<VQMediaPeekPresenter> _tablePeek;
    platform::Ref<VQMediaPeekPresenter> _gridPeek;
    platform::Ref<platform::AlertView> _sortSheet;
    platform::Ref<platform::AlertView> _moreSheet;
    std::string _sortingPersistenceKey;
    double _gridWidth = 0.0;
    std::int64_t _contentLayout = kLayoutTable;
    std::int32_t _groupingType = 4;
    platform::Point _restoreContentOffset;
    bool _displayStandardNavigationBarItems = true;
    bool _displayMediaObjectPosition = false;
    bool _analyseSongsEnabled = false;
    bool _wasLoading = false;
    /// Set when the screen appeared to restore its state before its group had loaded.
    bool _restoreWhenLoaded = false;
};
