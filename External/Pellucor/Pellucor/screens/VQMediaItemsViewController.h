#pragma once
#include "Pellucor/look/VQMediaItemsTableHeaderView.h"
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCellDelegate.h"
#include "Pellucor/screens/VQMediaCollectionView.h"
#include "Pellucor/screens/VQMediaContentLayout.h"
#include "Pellucor/screens/VQMediaEntitiesViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/CollectionView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class VQMediaAudioPlayerItem;
class VQMediaPeekPresenter;
class VQTMediaGroupCollectionViewHeaderView;

/// The songs list: a list data source's songs, as rows (the table, layout 0, in the data
/// source's sections) or as a grid of cover tiles (layout 1, the whole list in its order in one
/// section), under a header that counts them ("12 Songs") and offers "Sort" and
/// "More...". The songs sort by tempo, title, artist, time or key; the choice, made in the sort
/// sheet, is stored once for every songs list. The layout is the source's stored choice, so
/// every list of a source follows one layout button (a narrow width starts with rows). A
/// chosen song goes to the library's delegate with its index in the list, the whole list, the
/// collection it came from and the list's grouping type. Main thread.
class VQMediaItemsViewController : public VQMediaEntitiesViewController,
                                   public VQMediaObjectCellDelegate,
                                   public platform::AlertViewDelegate,
                                   public platform::CollectionViewDataSource,
                                   public platform::CollectionViewDelegate,
                                   public VQTAbstractMediaObjectCollectionViewCellDelegate {
    QB_OBJECT(VQMediaItemsViewController)
public:
    /// Observable: the layout shown.
    static inline const platform::Key kContentLayout{"contentLayout"};
    /// The grid's reuse identifiers: the song tiles and the list header.
    static constexpr std::string_view kGridCellReuseIdentifier = "VQMediaDataSourceCollectionViewCellReuseIdentifier";
    static constexpr std::string_view kGridHeaderReuseIdentifier = "VQMediaDataSourceCollectionViewHeaderViewReuseIdentifier";
    /// The height of the grid's header, in points.
    static constexpr double kGridHeaderHeight = 58.0;
    static constexpr std::string_view kSortOptionKey = "VQMediaItemsSortOption";
    static constexpr std::string_view kSortDirectionKey = "VQMediaItemsSortDirection";
    static constexpr std::string_view kPreviewModeEnabledKey = "VQMediaPreviewModeEnabled";
    static constexpr std::string_view kPreCueingEnabledKey = "VQMediaPreCueingEnabled";
    /// The sort options.
    static constexpr std::int32_t kSortBPM = 0;
    static constexpr std::int32_t kSortTitle = 1;
    static constexpr std::int32_t kSortArtist = 2;
    static constexpr std::int32_t kSortTime = 3;
    static constexpr std::int32_t kSortReset = 4;
    static constexpr std::int32_t kSortKey = 5;

    /// Over an empty data source, which never loads.
    VQMediaItemsViewController();
    explicit VQMediaItemsViewController(platform::Ref<VQMediaDataSource> dataSource);

    /// Also applies the stored sort to it; it does not load it.
    void setDataSource(platform::Ref<VQMediaDataSource> dataSource) override;
    bool bulkQueueActionsAllowed() const noexcept { return _bulkQueueActionsAllowed; }
    void setBulkQueueActionsAllowed(bool allowed) { _bulkQueueActionsAllowed = allowed; }
    /// Passed to the host with every chosen song: 0 all songs, 1 album, 2 artist, 3 genre,
    /// 4 playlist; -1 until set.
    std::int32_t groupingType() const noexcept { return _groupingType; }
    void setGroupingType(std::int32_t type) { _groupingType = type; }
    const platform::Value& representedCollection() const noexcept { return _representedCollection; }
    void setRepresentedCollection(platform::Value collection) { _representedCollection = std::move(collection); }

    // Layout: 0 table, 1 grid (VQMediaContentLayout).
    std::int64_t contentLayout() const noexcept { return _contentLayout; }
    /// Shows the table or the grid; the layout shown changes nothing. Ends the controller's
    /// highlight and draws the bar anew.
    void setContentLayout(std::int64_t layout);
    /// Stores the sender's tag (a layout button's) as the source's layout, which every list of
    /// the source then follows.
    void toggleContentLayout(platform::Control& sender);
    /// The key of the source's stored layout, set when the view loads.
    const std::string& contentLayoutDefaultsObserverKey() const noexcept { return _layoutKey; }
    /// The theme prefix of the list's source ("itunes" outside one).
    std::string themePrefix() const;
    /// The grid, made with the view; in the view only in layout 1.
    const platform::Ref<VQMediaCollectionView>& collectionView() const noexcept { return _collectionView; }
    /// The list of the current layout, or none before the view loads.
    platform::Ref<platform::View> contentScrollView();
    /// Puts the current layout's list, reloaded and at its top, in place of the other.
    void showViewForCurrentContentLayout();
    /// The grid's header: hidden with no height once loaded without songs; the count, the sort
    /// button lit while sorted, Sort and More... sending their actions to this list.
    void updateCollectionHeaderView(VQTMediaGroupCollectionViewHeaderView& header);
    /// The tiles' peek, made with the view.
    const platform::Ref<VQMediaPeekPresenter>& collectionPeekPresenter() const noexcept { return _gridPeek; }

    /// The header above the table, made on first use.
    const platform::Ref<VQMediaItemsTableHeaderView>& tableHeaderView();
    /// The count ("%d Song", "%d Songs") and the header itself while the list holds songs;
    /// the sort button lit while a sort is in force.
    void updateTableHeaderView();

    /// The property an option sorts by; none for "Reset", unknown options and "Key" where the
    /// host knows no keys.
    static std::optional<std::string> keyForSortOption(std::int32_t option);
    /// Shows the sort sheet: "Reset" while sorted, the options (the one in force marked with
    /// its direction, " ↑" or " ↓"), "Cancel" in a popover.
    void sort(platform::Control& sender);
    /// The sort sheet while it is shown.
    const platform::Ref<platform::AlertView>& sortActionSheet() const noexcept { return _sortSheet; }
    /// Shows the More sheet: "Analyze Songs", and "Cancel" in a popover.
    void showMoreActions(platform::Control& sender);
    const platform::Ref<platform::AlertView>& moreActionSheet() const noexcept { return _moreSheet; }
    /// Asks the host to analyse every song of the list; nothing for an empty list.
    void analyseSongs();
    /// Sets the data source's sort (none for an option without key) and stores the option,
    /// and the direction with a key; it does not load.
    void applySortOption(std::int32_t option, bool ascending);
    /// Hands the song to the library's delegate.
    void notifyDelegateItemWasSelectedAtIndex(const platform::Ref<platform::Object>& item, std::uint64_t index);
    /// The song a row shows: its cell's, or the data source's entry (a collection by its
    /// representative item).
    platform::Ref<platform::Object> itemAtIndexPath(const platform::IndexPath& indexPath);

    /// The rows' peek, made with the view.
    const platform::Ref<VQMediaPeekPresenter>& peekPresenter() const noexcept { return _peek; }
    void loadView() override;
    void viewWillAppear(bool animated) override;
    /// The peek's scrubbing watches the window while the list shows.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// The layout again: rows on a tablet-like narrow width or a narrow window standing
    /// upright, else the stored one.
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    /// The grid's columns follow the width.
    void layoutListView() override;
    /// A list of songs inside a source's stack: in a popover or a narrow width the search and
    /// the preview-mode switch at the right, where pre-cueing is on; on a small screen on its
    /// side the two layout buttons; nothing at the left (the stack's back button).
    void updateNavigationButtons() override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

    // A hardware controller's commands, each guarded (a failure is logged and ends the
    // highlight). Down and Up move the highlight (across the table's sections, along the
    // grid's tiles: there Down on the last tile does nothing and Up on the first keeps it) and
    // close a preview; Select flashes
    // the highlighted row and hands its song to the host; TogglePreview previews the
    // highlighted song or closes its preview; Back closes the library when this list is the screen on show
    // and not reached through the More list, and ends the highlight.
    void externalControlDown() override;
    void externalControlUp() override;
    void externalControlSelect() override;
    void externalControlBack() override;
    void externalControlTogglePreview() override;
    void resetExternalControl() override;

    // VQMediaObjectCellDelegate
    void mediaObjectCellLoadMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCellPreviewMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCellAddMediaObjectToQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override {}
    void mediaObjectCellRemoveMediaObjectFromQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override {}
    bool mediaObjectCellIsMediaObjectInQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override { return false; }
    bool mediaObjectCellIsMediaObjectInHistory(platform::View& cell, const platform::Ref<platform::Object>& object) override { return false; }
    bool mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View& cell, const platform::Ref<platform::Object>& object) override;

    // Grid: one section, the whole list in display order.
    std::int64_t numberOfItemsInSection(platform::CollectionView& view, std::int64_t section) override;
    platform::Ref<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;
    platform::Ref<platform::CollectionReusableView> viewForSupplementaryElementOfKind(platform::CollectionView& view, const std::string& kind,
                                                                                      const platform::IndexPath& indexPath) override;
    /// The song of the grid's tile `row`: the list's entry there (a collection by its
    /// representative item, a playlist itself); none past the end.
    platform::Ref<platform::Object> gridItemAtRow(std::int64_t row) const;
    /// A clicked tile's song goes to the host with its place in the list, as a clicked row's does.
    void didSelectItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;
    void willBeginDragging(platform::CollectionView& view) override { resetExternalControl(); }
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView& view, std::int64_t section) override;
    std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView& view, std::int64_t section) override;

    // Grid tiles: as the rows.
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

protected:
    void dataSourceStateDidChange(std::int32_t previous) override;
    /// The stored sort, applied and loaded when the data source's differs from it.
    void applyStoredSortIfChanged();
    /// "Cancel" where the sheets need one: in a popover or a narrow window.
    std::string sheetCancelTitle();
    /// After a move of the highlight: the preview bar goes and the preview stops.
    void closePreviewAfterMove();
    /// The layout buttons at the end of `right`, the shown layout's lit; 12 points wider in a
    /// regular width.
    void appendContentLayoutItems(platform::NavigationItem::Items& right, bool regularWidth);

private:
    /// The stored layout of the source; the table where nothing is stored or registered.
    std::int64_t storedContentLayout() const;
    /// The tile of the highlight, while on screen.
    platform::Ref<platform::CollectionViewCell> highlightedTile();
    /// One step of the highlight through the tiles; false when Down stood on the last one.
    bool walkGrid(bool down);
    /// The player item a held row or tile of `item` peeks at.
    static platform::Ref<VQMediaAudioPlayerItem> peekItemFor(const platform::Ref<platform::Object>& item);
    /// The layout a change of width leaves: rows in a narrow width, but on a small screen on its
    /// side, else the stored one.
    void applyContentLayoutForWidth();

    platform::Ref<VQMediaItemsTableHeaderView> _header;
    platform::Ref<VQMediaCollectionView> _collectionView;
    platform::Ref<VQMediaPeekPresenter> _gridPeek;
    platform::Observation _layoutObservation;
    std::string _layoutKey;
    double _gridWidth = 0.0;
    /// The width class the layout was last chosen for; none before the list first appears.
    std::optional<platform::UserInterfaceSizeClass> _layoutSizeClass;
    /// Between appearing and disappearing.
    bool _onScreen = false;
    std::int64_t _contentLayout = VQMediaContentLayout::kTable;
    platform::Ref<platform::AlertView> _sortSheet;
    platform::Ref<platform::AlertView> _moreSheet;
    platform::Ref<VQMediaPeekPresenter> _peek;
    platform::Value _representedCollection;
    std::int32_t _groupingType = -1;
    bool _bulkQueueActionsAllowed = false;
};
