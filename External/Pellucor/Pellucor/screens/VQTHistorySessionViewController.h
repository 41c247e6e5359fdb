#pragma once
#include "Pellucor/look/VQTAbstractMediaObjectCollectionViewCellDelegate.h"
#include "Pellucor/screens/VQMediaCollectionView.h"
#include "Pellucor/screens/VQMediaTrackContainerViewController.h"

#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/DocumentMenu.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VQCHistorySessionExportOperation;
class VQTHistorySessionCollectionHeaderView;
class VQTHistorySessionTableHeaderView;
class VQTRenamePromptViewController;

/// The tracks of one played set: a header with the song count, Rename..., More... and Export
/// above the tracks in play order, as rows (layout 0) or as a grid of track tiles (layout 1)
/// as the History's stored layout says (a narrow width always shows rows). A tapped row or
/// tile loads on a deck (the whole set as the list, grouping -1); rows and tiles preview in
/// the preview bar, and a tile held down shows its peek card; More offers the whole-set
/// actions; Export writes the set as CSV into the temporary folder and offers the file. A
/// hardware controller walks the tracks, loads or previews the highlighted one. The session
/// (a VQMediaHistorySession object) is observed for "tracks" and "name". Main thread.
class VQTHistorySessionViewController : public VQMediaTrackContainerViewController,
                                        public platform::AlertViewDelegate,
                                        public platform::CollectionViewDataSource,
                                        public platform::CollectionViewDelegate,
                                        public VQTAbstractMediaObjectCollectionViewCellDelegate {
    QB_OBJECT(VQTHistorySessionViewController)
public:
    /// The content layouts.
    static constexpr std::int64_t kLayoutTable = 0;
    static constexpr std::int64_t kLayoutGrid = 1;
    /// The History's stored layout, which its layout buttons write.
    static constexpr std::string_view kContentLayoutKey = "historyMediaContentLayout";
    /// Grid tiles and their section insets, in points: the library's grid's.
    static constexpr double kItemWidth = VQMediaCollectionView::kItemWidth;
    static constexpr double kItemHeight = VQMediaCollectionView::kItemHeight;
    static constexpr double kGridInsetTop = VQMediaCollectionView::kGridInsetTop;
    static constexpr double kGridInsetSide = VQMediaCollectionView::kGridInsetSide;
    static constexpr double kHeaderHeight = 58.0;

    /// Tags of the alerts the screen shows.
    static constexpr std::int64_t kMoreSheetTag = 1;
    static constexpr std::int64_t kErrorAlertTag = 2;
    /// The longest name given to a session's file, in bytes.
    static constexpr std::size_t kMaximumNameBytes = 200;

    VQTHistorySessionViewController() = default;
    explicit VQTHistorySessionViewController(platform::Ref<platform::Object> session);
    ~VQTHistorySessionViewController() override;

    const platform::Ref<platform::Object>& session() const noexcept { return _session; }
    /// Shows another set (or none).
    void setSession(platform::Ref<platform::Object> session);
    /// The other sessions' names, which a rename must not take; set by the sessions list.
    void setTakenNames(std::function<std::vector<std::string>()> names) { _takenNames = std::move(names); }
    platform::ValueArray tracks() override;

    const platform::Ref<VQTHistorySessionTableHeaderView>& historySessionTableHeaderView();
    void updateHistorySessionTableHeaderView();
    void updatePlaceholderState();

    /// The rename prompt, offering the current name.
    void rename();
    /// Gives the session `typed` as its name, made safe: see `safeSessionName`. Nothing happens
    /// when nothing is left of it.
    void applyRename(const std::string& typed);
    /// `typed` trimmed, without path separators and control characters, without leading dots,
    /// at most kMaximumNameBytes long; " 2", " 3" … added while it is one of `taken`; empty when
    /// nothing is left.
    static std::string safeSessionName(const std::string& typed, const std::vector<std::string>& taken);
    /// The prompt's OK is enabled for `text`: not empty once trimmed.
    static bool shouldEnableDoneButtonForText(const std::string& text);
    const platform::Ref<VQTRenamePromptViewController>& renamePrompt() const noexcept { return _renamePrompt; }

    /// Writes the set as "<name>.csv" into the temporary folder (replacing an older file) and
    /// offers it; an error shows in an alert.
    void exportSession();
    /// The path of the last export's file.
    const std::string& exportFilePath() const noexcept { return _exportPath; }
    const platform::Ref<platform::DocumentMenu>& exportMenu() const noexcept { return _exportMenu; }
    /// The streaming service's playlist export, when one is installed: whether its user is
    /// signed in, and the operation that puts the session's tracks after `lastIndex` (-1: all)
    /// into the playlist `playlist` (none: a new one named `name`).
    struct PlaylistExport {
        std::function<bool()> isAvailable;
        std::function<platform::Ref<VQCHistorySessionExportOperation>(platform::Ref<platform::Object> session, std::string name,
                                                                       std::optional<platform::URL> playlist, std::int64_t lastIndex)>
            makeOperation;
    };
    static void setPlaylistExport(PlaylistExport exporter) { playlistExport() = std::move(exporter); }
    /// The export menu's streaming entry: the name prompt, then `exportAsPlaylistNamed`.
    void exportAsSpotifyPlaylist();
    /// Exports the session into a playlist named after `typed` (the session is renamed to it
    /// first): the tracks since the last export into the same playlist, or all into a new one;
    /// on success the playlist and the last track's index are stored with the session.
    void exportAsPlaylistNamed(const std::string& typed);
    /// `name` trimmed, "Unnamed Playlist" when empty, at most 255 UTF-16 units.
    static std::string playlistNameForName(const std::string& name);
    /// Runs the playlist exports.
    static platform::Ref<platform::OperationQueue> queue();

    /// The More actions: "Analyze Songs", "Add all to Queue", "Remove all from Queue". In a
    /// popover library or a compact width a sheet over the screen with "Cancel" last; else a
    /// popover pointing at the More button, closed by a tap beside it.
    void showMoreActions();
    const platform::Ref<platform::AlertView>& moreActionSheet() const noexcept { return _moreSheet; }
    const platform::Ref<platform::PopoverController>& moreActionsPopover() const noexcept { return _morePopover; }
    /// Runs the More action of that title; nothing for another title.
    void performMoreAction(const std::string& title);
    const platform::Ref<platform::AlertView>& errorAlert() const noexcept { return _errorAlert; }
    void addAllTracksToQueue();
    void removeAllTracksFromQueue();
    void analyseTracks();

    // Layout: 0 rows, 1 grid.
    std::int64_t contentLayout() const noexcept { return _contentLayout; }
    /// Shows the rows or the grid; an unknown layout shows neither. Observable as "contentLayout".
    void setContentLayout(std::int64_t layout);
    /// Stores the sender's tag as the History's layout, which the screen then follows.
    void toggleContentLayout(platform::Control& sender);
    /// A small screen on its side: a compact width in a window that is itself narrow and lies
    /// wider than tall (the window's shape stands for the device's orientation). The stored layout applies then,
    /// and the screen's own bar holds the layout buttons.
    bool isCompactLandscape();
    /// The bar's right side: the grid and list layout buttons on a small screen on its side,
    /// the shown layout's in the tint and the other quiet; else nothing.
    void updateNavigationButtons() override;
    const platform::Ref<platform::CollectionView>& collectionView() const noexcept { return _collectionView; }
    /// The list of the current layout (rows or grid), or none.
    platform::Ref<platform::View> contentScrollView() const;
    /// The section insets that centre whole columns of tiles in `width` with equal gaps.
    static platform::EdgeInsets sectionInsetForWidth(double width);
    void updateCollectionHeaderView(VQTHistorySessionCollectionHeaderView& header);
    /// The tiles' peek, made with the view.
    const platform::Ref<VQMediaPeekPresenter>& gridPeekPresenter() const noexcept { return _gridPeek; }

    // A hardware controller's browsing of the tracks.
    void externalControlDown() override;
    void externalControlUp() override;
    /// Nothing but the highlight's end: the sessions list goes back.
    void externalControlBack() override;
    /// Loads the highlighted track (a row flashes first).
    void externalControlSelect() override;
    /// Previews the highlighted track from its row or tile.
    void externalControlTogglePreview() override;
    void resetExternalControl() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    /// The grid takes the new look's ground too.
    void themeDidChange() override;
    /// A window turned between lying and standing keeps its width class: the layout and the
    /// bar follow its shape here.
    void viewDidLayoutSubviews() override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

    // Grid
    std::int64_t numberOfSectionsInCollectionView(platform::CollectionView& view) override;
    std::int64_t numberOfItemsInSection(platform::CollectionView& view, std::int64_t section) override;
    platform::Ref<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;
    platform::Ref<platform::CollectionReusableView> viewForSupplementaryElementOfKind(platform::CollectionView& view, const std::string& kind,
                                                                                      const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView& view, const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView& view, std::int64_t section) override;
    std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView& view, std::int64_t section) override;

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

protected:
    /// The grid's tiles in the grid layout, else the table's rows.
    std::vector<platform::IndexPath> externalControlVisibleRows() const override;
    void showExternalControlHighlight(const platform::IndexPath& row) override;
    void notifyDelegateTrackWasSelectedAtIndex(const platform::Ref<platform::Object>& track, std::uint64_t index) override;

private:
    /// The layout the width allows: rows when narrow, else the stored one.
    void applyStoredContentLayout();
    void showViewForCurrentContentLayout();
    /// The cell of `indexPath` in the list shown, if on screen.
    platform::Ref<platform::View> visibleCellAt(const platform::IndexPath& indexPath) const;
    /// Wires the header's buttons to this screen once.
    void wireHeaderButtons(const platform::Ref<platform::Button>& rename, const platform::Ref<platform::Button>& more,
                           const platform::Ref<platform::Button>& share);
    /// The grid's header on screen in the grid layout, else null.
    platform::Ref<VQTHistorySessionCollectionHeaderView> shownGridHeader();
    /// The Rename and More buttons of the header on screen (the grid's or the table's).
    platform::Ref<platform::Button> shownRenameButton();
    platform::Ref<platform::Button> shownMoreButton();
    /// The song count's text for the current tracks, empty without any.
    std::string songCountText();
    static PlaylistExport& playlistExport();
    /// The name prompt titled `title` over the Rename button, offering the session's name;
    /// OK hands the text to `onDone`.
    void showNamePrompt(const std::string& title, std::function<void(VQTHistorySessionViewController&, const std::string&)> onDone);
    void tracksDidChange();
    void nameDidChange();
    platform::ValueArray mediaObjectsOfTracks();
    void showError(const std::string& description);

    platform::Ref<platform::Object> _session;
    platform::Observation _tracksObservation;
    platform::Observation _nameObservation;
    std::function<std::vector<std::string>()> _takenNames;
    platform::Ref<VQTHistorySessionTableHeaderView> _header;
    platform::Ref<VQTRenamePromptViewController> _renamePrompt;
    platform::Ref<platform::PopoverController> _renamePopover;
    platform::Ref<platform::DocumentMenu> _exportMenu;
    platform::Ref<platform::AlertView> _moreSheet;
    platform::Ref<platform::PopoverController> _morePopover;
    /// Whether the bar and the layout were last chosen for a small screen on its side.
    std::optional<bool> _compactLandscape;
    platform::Ref<platform::AlertView> _errorAlert;
    std::string _exportPath;
    platform::Ref<platform::CollectionView> _collectionView;
    platform::Ref<VQMediaPeekPresenter> _gridPeek;
    platform::Observation _layoutObservation;
    platform::Observation _gridScrollObservation;
    std::int64_t _contentLayout = kLayoutTable;
};
