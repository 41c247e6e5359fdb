#pragma once
#include "Pellucor/look/VQMediaNavigationTitleView.h"
#include "Pellucor/look/VQMediaPlaceholderView.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/StateArchive.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class VQMediaSourceViewController;
class VQPellucorViewController;
class VQMediaAudioPlayerItem;
class VQTPreviewPlayerViewController;

/// The base of the library's list screens: the library screen they report to, the display
/// mode it is shown in, the empty-state placeholder and the loading spinner, which starts only
/// when it is still asked for 0.5 s later, so that a quick load shows none. Main thread.
class VQMediaSectionViewController : public platform::ViewController {
    QB_OBJECT(VQMediaSectionViewController)
public:
    /// How long the spinner waits before it shows, in seconds.
    static constexpr double kSpinnerDelay = 0.5;
    /// Where the list's content ends above the bottom, in points: on a phone, on a tablet.
    static constexpr double kPhoneBottomInset = 48.0;
    static constexpr double kTabletBottomInset = 55.0;

    VQMediaSectionViewController();
    ~VQMediaSectionViewController() override;

    /// The library screen the list reports to; not retained.
    platform::Ref<VQPellucorViewController> libraryViewController() const;
    void setLibraryViewController(VQPellucorViewController* library);
    /// The library's display mode: 0 in a popover, 1 full screen; 0 without a library.
    std::int32_t displayMode() const;

    /// The source container the screen lives in; not retained. Its search display takes the
    /// screen's search bar.
    platform::Ref<VQMediaSourceViewController> sourceViewController() const;
    void setSourceViewController(VQMediaSourceViewController* source);
    /// The theme's set of `suffix` for the screen's source: the source's theme prefix joined to
    /// the suffix (My Music's "itunes" without a source).
    std::string sourceStyleName(std::string_view suffix) const;

    /// The screen's search bar, made anew by every `setupSearchBar`.
    const platform::Ref<platform::SearchBar>& searchBar() const noexcept { return _searchBar; }
    /// Takes the old bar off the screen and makes a new one for `mode`: 240 points wide in the
    /// bar of a full-screen library, else as wide as its place.
    virtual void setupSearchBar(std::int32_t mode);
    /// The search's place in the navigation bar: the bar itself full screen in the regular width
    /// class (where typing opens the results below it), else a button sending `search:`.
    platform::Ref<platform::BarButtonItem> searchNavigationItem();
    /// Whether the search bar itself stands in the navigation bar.
    bool showsSearchBarInNavigationBar();
    /// Starts a search: the source's search display takes the bar (in a panel or a narrow
    /// width, where the results screen shows it) and the place of the current tab, and the bar
    /// takes the keyboard. Nothing without a source that offers search.
    virtual void search();
    static constexpr std::string_view kSearchAction = "search:";
    /// Hands the search bar to the source's search display, when there is one.
    void handSearchBarToSearchDisplay();
    /// Places `searchNavigationItem` among the bar's buttons; the base places none.
    virtual void updateSearchNavigationItem() {}
    /// The library went to the popover or to full screen: a search bar for the new mode, placed.
    void displayModeDidChange();

    /// The screen's title in the navigation bar, with the information line under it (the time
    /// the other deck has left): 44 points high, styled "navigationTitleViewStyles", made on
    /// first use. The lists put it into their navigation item with their buttons.
    const platform::Ref<VQMediaNavigationTitleView>& navigationTitleView();
    static inline const std::string kNavigationTitleViewStyleName = "navigationTitleViewStyles";
    /// What every list's bar shares, run with the list's own buttons: the left buttons stand
    /// beside the back button but full screen, the title view shows the screen's title, and its
    /// information line is refreshed.
    virtual void updateNavigationButtons();
    /// Puts the list's own buttons on the bar's sides and the title view in the middle, after
    /// what every list's bar shares (the section's `updateNavigationButtons`).
    void placeBarItems(platform::NavigationItem::Items left, platform::NavigationItem::Items right);
    /// How often the information line asks the library again, in seconds.
    static constexpr double kRemainingTimeInterval = 0.5;
    /// Whether the title shows the information line: on a phone always, on a tablet only full
    /// screen.
    bool remainingTimeDisplayApplies() const;
    /// Where the line applies, refreshes it now and every 0.5 s after, replacing a timer already
    /// running, until the screen leaves; elsewhere nothing.
    void scheduleRemainingTimeUpdateTimer();
    /// The line the library answers (none for no answer) where it applies, else none.
    void updateRemainingTime();
    /// The timer that refreshes the line, while one runs.
    const std::shared_ptr<platform::Timer>& remainingTimeUpdateTimer() const noexcept { return _remainingTimeUpdateTimer; }
    /// Run after the screen's view has laid its children out: the title view lays itself out
    /// again.
    virtual void viewDidLayoutSubviews();

    /// Shows the songs of `artist` (a song or an artist's collection): the library's screen
    /// answers; the artists list shows them itself.
    virtual void showArtist(const platform::Ref<platform::Object>& artist);
    /// Shows the songs of `album` (an album's collection): as `showArtist`.
    virtual void showAlbum(const platform::Ref<platform::Object>& album);

    /// The empty-state view, made on first use.
    const platform::Ref<VQMediaPlaceholderView>& placeholderView();
    bool isPlaceholderShown() const noexcept { return _placeholderShown; }
    /// Puts the placeholder over the view, or takes it off.
    virtual void showPlaceholderLabel(bool show, bool animate);
    /// The spinner, made on first use.
    const platform::Ref<platform::ActivityIndicatorView>& loadingView();
    /// Showing centres the spinner in the view and starts it `spinnerDelay()` later; hiding
    /// cancels a start still to come and stops it.
    virtual void showLoadingView(bool show);
    /// How long the spinner waits before it shows, in seconds: `kSpinnerDelay`.
    virtual double spinnerDelay() const { return kSpinnerDelay; }
    /// The bottom inset of the device's idiom.
    static double bottomInset();

    /// Loads `item` (made by this screen) into the shared player and shows the preview bar
    /// for it over `anchor`, above or below by the room left under it.
    void presentPreview(const platform::Ref<VQMediaAudioPlayerItem>& item, platform::View& anchor);
    /// The preview of a library song asked for by the row `cell`: the bar over the row's
    /// preview button, playing at once; the song already previewed closes its preview.
    void previewSong(platform::View& cell, const platform::Ref<platform::Object>& song);
    /// The bar shown now, or null.
    const platform::Ref<VQTPreviewPlayerViewController>& previewPlayerViewController() const noexcept { return _previewBar; }
    void dismissPreviewPlayer(bool animated);
    /// Closes the bar, without animation, when it shows `object`; whether it did.
    bool dismissPreviewPlayerShowing(const platform::Object* object);
    /// Whether the host's queue, or its current history, holds `mediaObject`; no without a
    /// library or its lists.
    bool hostQueueContains(const platform::Object* mediaObject) const;
    bool hostHistoryContains(const platform::Object* mediaObject) const;
    /// Unloads the shared player's item when this screen started it and it is not playing.
    void unloadStillPreviewStartedHere();
    /// Follows `list`'s scrolling for as long as the observation is kept: each scroll unloads
    /// a preview of this screen that is not playing (a playing one plays on).
    [[nodiscard]] platform::Observation unloadStillPreviewWhenScrolled(platform::View& list);
    /// Unloads the shared player's item when this screen started it.
    void unloadPreviewStartedHere();
    /// Whether the screen was reached through the tab bar's More list: the list stands in its
    /// navigation stack.
    bool isInTabBarMoreViewController() const;

    // Saved state: a keyed archive the screen writes itself, stored when the screen leaves and
    // when the application resigns active, read when the screen asks.
    /// The key of the saved state; none for "<class name> - <title>".
    const std::optional<std::string>& statePersistenceKey() const noexcept { return _statePersistenceKey; }
    void setStatePersistenceKey(std::optional<std::string> key) { _statePersistenceKey = std::move(key); }
    std::string stateKey();
    /// Stores what `saveState` writes, or removes the stored state when it answers false.
    void initiateSaveState();
    /// Hands the stored state (an empty one when there is none) to `restoreState`.
    void initiateRestoreState();
    /// Writes the screen's keys; true to have them stored. The base writes nothing: false.
    virtual bool saveState(platform::StateArchive& archive) { return false; }
    virtual void restoreState(const platform::StateArchive& archive) {}
    /// Set by the screens that restore their state only once their content has loaded.
    bool doRestoreStateAfterInitialisation() const noexcept { return _doRestoreStateAfterInitialisation; }
    void setDoRestoreStateAfterInitialisation(bool restore) { _doRestoreStateAfterInitialisation = restore; }
    /// Whether the screen follows the bars with its list's insets; yes at first.
    bool shouldAdjustScrollInsets() const noexcept { return _shouldAdjustScrollInsets; }
    void setShouldAdjustScrollInsets(bool adjust) { _shouldAdjustScrollInsets = adjust; }
    /// Fits `list`'s insets (a table or a grid) to the bars: none at all when the screen does not
    /// follow them; else clear of the bottom bar, and nothing at the top, since the navigation
    /// bar stands above the list rather than over it. Unchanged insets change nothing; a list
    /// at its top stays at its top, a scrolled one keeps its place.
    void applyScrollInsets(platform::View& list) const;

    /// A new search bar for the display mode, with the text of the search going on, placed.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// A change of the width class makes the search bar and its place anew.
    void traitCollectionDidChange(platform::UserInterfaceSizeClass previous) override;
    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    void performAction(std::string_view action, platform::Object* sender) override;

private:
    platform::Weak<VQMediaSourceViewController> _source;
    platform::Ref<platform::SearchBar> _searchBar;
    platform::Weak<VQPellucorViewController> _library;
    platform::Ref<VQMediaPlaceholderView> _placeholder;
    platform::Ref<VQMediaNavigationTitleView> _titleView;
    platform::Observation _titleObservation;
    std::shared_ptr<platform::Timer> _remainingTimeUpdateTimer;
    platform::Ref<platform::ActivityIndicatorView> _spinner;
    bool _placeholderShown = false;
    platform::Ref<VQTPreviewPlayerViewController> _previewBar;
    platform::Ref<platform::PopoverController> _previewPopover;
    std::optional<std::string> _statePersistenceKey;
    platform::NotificationCenter::Token _resignActive;
    platform::NotificationCenter::Token _themeChanges;
    bool _doRestoreStateAfterInitialisation = false;
    bool _shouldAdjustScrollInsets = true;
};
