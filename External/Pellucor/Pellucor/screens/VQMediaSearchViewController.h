#pragma once
#include "Pellucor/look/VQMediaItemCell.h"
#include "Pellucor/look/VQMediaObjectCellDelegate.h"
#include "Pellucor/screens/VQMediaSectionViewController.h"
#include "Pellucor/screens/VQMediaPeekPresenter.h"
#include "Pellucor/screens/VQMediaSearchDisplayViewController.h"

#include "Platform/Foundation/Operation.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaItemCollection.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/UI/TableView.h"

#include <string>
#include <vector>

/// The library search: the songs whose title, artist or album title contains the term typed
/// in the search display, in up to three sections "Songs", "Artists" and "Albums", each shown
/// only while it holds songs. The search runs 0.5 s after the last keystroke, on one queue
/// for every search screen, one query per section, each section merged as its query ends; a
/// new term cancels the run before it. The term is only ever a value the queries compare
/// with, never part of a query's text. A chosen song goes to the library's delegate without
/// a list (index not found, grouping type -1). Main thread.
class VQMediaSearchViewController : public VQMediaSectionViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public VQMediaObjectCellDelegate,
                                    public VQMediaSearchDisplayDelegate {
    QB_OBJECT(VQMediaSearchViewController)
public:
    /// How long the search waits after the last keystroke, in seconds.
    static constexpr double kTypingDelay = 0.5;
    /// How long the spinner waits before it shows, in seconds.
    static constexpr double kSearchSpinnerDelay = 0.3;
    static inline const std::string kSearchingPlaceholderIdentifier = "SearchingPlaceholder";
    static inline const std::string kSongCellIdentifier = "VQMediaItemCell";

    /// Over `library`, the process's default one when null.
    explicit VQMediaSearchViewController(platform::Ref<platform::MediaLibrary> library = nullptr);
    ~VQMediaSearchViewController() override;

    /// The queue every search runs on, one run at a time.
    static platform::Ref<platform::OperationQueue> queue();

    // What the search display tells the screen.
    /// The text in the search field changed: a search of it 0.5 s from now, or, for no text,
    /// no results at once.
    void searchDisplayControllerShouldReloadForSearchString(const std::string& text);
    /// The user left the search.
    void searchDisplayControllerWasCancelled();

    // VQMediaSearchDisplayDelegate: the same steps, told by the display the screen shows in.
    /// Remembers the display the search runs in.
    void searchDisplayControllerWillBeginSearch(VQMediaSearchDisplayViewController& display) override;
    void searchDisplayControllerShouldReloadForSearchString(VQMediaSearchDisplayViewController& display, const std::string& text) override;
    /// Also empties the display's text when the search was still waiting for its results.
    void searchDisplayControllerWasCancelled(VQMediaSearchDisplayViewController& display) override;
    /// The display the last search began in; none before one began.
    platform::Ref<VQMediaSearchDisplayViewController> searchController() const { return _searchController.lock(); }

    /// Starts a run for `term` now.
    void search(const std::string& term);
    bool isSearching() const noexcept { return _searching; }
    /// Whether the last search has put all its sections in place.
    bool isRunFinished() const noexcept { return _runFinished; }
    const std::string& currentSearchTerm() const noexcept { return _currentSearchTerm; }
    /// The result sections' keys ("title", "artist", "albumTitle") in order, none before a
    /// search; and their songs.
    const std::optional<std::vector<std::string>>& sections() const noexcept { return _sections; }
    const std::vector<platform::MediaItemArray>& items() const noexcept { return _items; }
    /// Puts one finished query's songs in place: replaces the section of `key`, removes it for
    /// no songs, or inserts it at its place (titles first, then artists, then albums).
    void updateWithSongs(platform::MediaItemArray songs, const std::string& key);
    /// The results table, made with the view.
    const platform::Ref<platform::TableView>& tableView();

    /// The peek at the songs' rows, made with the view.
    const platform::Ref<VQMediaPeekPresenter>& peekPresenter() const noexcept { return _peek; }
    void loadView() override;
    /// The peek's scrubbing watches the window while the results show.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    double spinnerDelay() const override { return kSearchSpinnerDelay; }
    /// The spinner in the theme's colour of the look the results show in.
    void showLoadingView(bool show) override;

    /// Whether the results show in the wide panel of a tablet (the source's regular width):
    /// they take the theme's "SearchFullScreen…" styles and the search's own background.
    bool isInPopover() const;
    /// The theme prefix of the source the screen searches for ("itunes" without one).
    std::string themePrefix() const;
    /// The theme style name of `suffix` ("TableViewStyles", …) for the look the results show
    /// in: the prefix and "SearchFullScreen" and the suffix in the wide panel, else the prefix
    /// and the suffix.
    std::string themeStyleName(std::string_view suffix) const;
    /// The table's style, the view's background and the style of the bar of the stack that shows
    /// the results, for the look the results show in; the table is drawn again. On appearing,
    /// and after a theme change.
    void updateThemeStyles();
    void viewWillAppear(bool animated) override;

    // The table.
    std::int64_t numberOfSectionsInTableView(platform::TableView& table) override;
    std::int64_t numberOfRowsInSection(platform::TableView& table, std::int64_t section) override;
    platform::Ref<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    /// A section header in the look's style, without its top line.
    platform::Ref<platform::View> viewForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    /// 27 points with a title, none without.
    std::optional<double> heightForHeaderInSection(platform::TableView& table, std::int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

    // VQMediaObjectCellDelegate
    void mediaObjectCellLoadMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCellPreviewMediaObject(platform::View& cell, const platform::Ref<platform::Object>& object) override;
    void mediaObjectCellAddMediaObjectToQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override {}
    void mediaObjectCellRemoveMediaObjectFromQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override {}
    bool mediaObjectCellIsMediaObjectInQueue(platform::View& cell, const platform::Ref<platform::Object>& object) override { return false; }
    bool mediaObjectCellIsMediaObjectInHistory(platform::View& cell, const platform::Ref<platform::Object>& object) override { return false; }
    bool mediaObjectCellIsMediaObjectLoadedInPlayer(platform::View& cell, const platform::Ref<platform::Object>& object) override;

private:
    void cancelPendingSearch();
    void endSearching();
    /// The run's last step: no section at all shows the placeholder.
    void finishRun();
    void notifyDelegate(const platform::Ref<platform::Object>& item);
    /// Gives a song row the styles of the look the results show in.
    void styleSongCell(VQMediaItemCell& cell) const;

    platform::Ref<platform::MediaLibrary> _library;
    platform::Ref<platform::TableView> _tableView;
    platform::Ref<VQMediaPeekPresenter> _peek;
    platform::Ref<platform::Operation> _queryOperation;
    bool _runFinished = false;
    std::vector<platform::MediaItemArray> _items;
    std::optional<std::vector<std::string>> _sections;
    std::string _currentSearchTerm;
    bool _searching = false;
    platform::Weak<VQMediaSearchDisplayViewController> _searchController;
    platform::NotificationCenter::Token _themeChanges;
};
