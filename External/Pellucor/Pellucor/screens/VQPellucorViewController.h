#pragma once
#include "Pellucor/screens/VQPellucorViewControllerDelegate.h"

#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The library screen: the sources by tag, the one shown now, and the list the user browses
/// in it, with the host's queue, history and recent-documents lists. The window layer draws
/// it; until then it holds what it shows, moves its selection and reports choices to its
/// delegate, which is what the host and a hardware controller drive. Main thread.
class VQPellucorViewController : public platform::ViewController {
    QB_OBJECT(VQPellucorViewController)
public:
    /// The source tags.
    static constexpr std::int32_t kSourceMusicLibrary = 1;
    static constexpr std::int32_t kSourceStreaming = 2;
    static constexpr std::int32_t kSourceVideos = 3;
    static constexpr std::int32_t kSourceHistory = 4;
    /// The setting that keeps the shown source between runs.
    static inline const std::string kCurrentSourceSetting = "VQPellucorCurrentSource";
    /// The setting of the library's theme: 0 light, 1 dark.
    static inline const std::string kThemeStyleSetting = "VQPellucorThemeStyle";
    /// Posted, with no object, when the user asks to learn more about the streaming service.
    static constexpr std::string_view kSpotifyUserDidSelectLearnMoreNotification = "VQSpotifyUserDidSelectLearnMoreNotification";
    static inline const platform::Key kCurrentSource{"currentSource"};

    /// Over the sources of these tags, in this order; the first is shown.
    explicit VQPellucorViewController(std::vector<std::int32_t> sources);

    const std::vector<std::int32_t>& sources() const noexcept { return _sources; }
    const std::vector<std::int32_t>& activeSources() const noexcept { return _activeSources; }
    /// Keeps the tags this controller has; the shown source moves to the first of them when it
    /// is not among them.
    void setActiveSources(const std::vector<std::int32_t>& tags);
    std::int32_t currentSource() const noexcept { return _currentSource; }
    /// Shows the source of `tag` when it is active; with `overrideDefault` it is remembered
    /// for the next run.
    void setCurrentSource(std::int32_t tag, bool animate, bool overrideDefault);
    /// Shows the remembered source when it is active.
    void initiateRestoreState();

    VQPellucorViewControllerDelegate* delegate() const noexcept { return _delegate; }
    /// Not retained: the delegate outlives the controller.
    void setDelegate(VQPellucorViewControllerDelegate* delegate) { _delegate = delegate; }
    const platform::Ref<platform::Object>& queueDataSource() const noexcept { return _queueDataSource; }
    void setQueueDataSource(platform::Ref<platform::Object> source) { _queueDataSource = std::move(source); }
    const platform::Ref<platform::Object>& historyDataSource() const noexcept { return _historyDataSource; }
    void setHistoryDataSource(platform::Ref<platform::Object> source) { _historyDataSource = std::move(source); }
    /// The recent-documents list of the music library's documents screen.
    const platform::Ref<platform::Object>& documentsDataSource() const noexcept { return _documentsDataSource; }
    void setDocumentsDataSource(platform::Ref<platform::Object> source) { _documentsDataSource = std::move(source); }

    /// 0 in a popover, 1 full screen.
    std::int32_t displayMode() const noexcept { return _displayMode; }
    void setDisplayMode(std::int32_t mode) { _displayMode = mode; }
    /// The user's switch between popover and full screen: makes the animation views, flips the
    /// mode, then tells the delegate.
    void toggleDisplayMode();
    /// 0 light, 1 dark; stored in "VQPellucorThemeStyle" and made the current theme.
    std::int64_t themeStyle() const;
    void setThemeStyle(std::int64_t style);

    /// The tags of a source's tabs: ten for the music library (0 to 9), eight for the
    /// streaming service (20 to 27), none for the others.
    static std::vector<std::int32_t> tabTagsForSource(std::int32_t source);
    /// The selected tab of the shown source, the first until another is chosen; -1 for a
    /// source without tabs.
    std::int32_t selectedTabTag() const;
    /// Selects a tab of the shown source; a tag it has not changes nothing. A new tab starts
    /// with nothing browsed.
    void setSelectedTabTag(std::int32_t tag);
    /// The popover the library was last shown in, kept while it is closed; none once it is shown
    /// otherwise. Not retained (the popover holds the library).
    platform::Ref<platform::PopoverController> presentingPopoverController() const { return _presentingPopover.lock(); }
    void setPresentingPopoverController(platform::PopoverController* popover) { _presentingPopover = platform::Weak<platform::PopoverController>(popover); }

    // The steps of a display-mode switch, which the host animates: before the library view
    // moves, while it moves, once it is shown in its new place.
    /// The switch (`toggleDisplayMode`) first makes `animationView1`, which stands for the
    /// content in the mode the library leaves, and `animationView2`, which covers its relayout
    /// in the new one until the host fades it out and clears it.
    void willBeginDisplayModeTransition();
    void willAnimateDisplayModeTransition();
    void didFinishDisplayModeTransition();
    /// Whether a switch is between its first and last step.
    bool isInDisplayModeTransition() const noexcept { return _inDisplayModeTransition; }
    const platform::Ref<platform::View>& animationView1() const noexcept { return _animationView1; }
    void setAnimationView1(platform::Ref<platform::View> view) { _animationView1 = std::move(view); }
    const platform::Ref<platform::View>& animationView2() const noexcept { return _animationView2; }
    void setAnimationView2(platform::Ref<platform::View> view) { _animationView2 = std::move(view); }

    /// The library's view: for the music library, its Songs list in a navigation stack.
    void loadView() override;
    /// The navigation stack the view shows, none before the view is loaded.
    const platform::Ref<platform::NavigationController>& contentNavigationController() const noexcept { return _content; }

    bool isPresented() const noexcept { return _presented; }
    void setPresented(bool presented) { _presented = presented; }
    /// Closes the library and tells the delegate.
    void cancel();

    /// Opens the list the user browses now, as the delegate is told of it, one level below the
    /// list shown before (which Back returns to).
    void showMediaObjects(platform::ValueArray objects, platform::Value collection, std::int32_t groupingType);
    const platform::ValueArray& shownObjects() const noexcept { return _shownObjects; }
    /// The highlighted row, none before the first move.
    std::optional<std::size_t> selectedRow() const noexcept { return _selectedRow; }
    /// The object of the highlighted row, none without one.
    platform::Value selectedMediaObject() const;

    // A hardware controller's browse commands.
    void externalControlDown();
    void externalControlUp();
    /// Chooses the highlighted row through the delegate.
    void externalControlSelect();
    /// Stops the preview that plays; otherwise previews the highlighted row.
    void externalControlTogglePreview();
    /// Returns to the list shown before, with its highlight; nothing at the first level.
    void externalControlBack();
    /// Selects the next tab of the shown source, after the last the first; the previous one,
    /// before the first the last.
    void externalControlNextTab();
    void externalControlPreviousTab();

private:
    /// A list opened before the shown one.
    struct Level {
        platform::ValueArray objects;
        platform::Value collection;
        std::int32_t groupingType = 0;
        std::optional<std::size_t> selectedRow;
    };
    void moveTab(int step);
    void makeAnimationViews();
    void clearBrowsing();

    std::vector<std::int32_t> _sources;
    std::vector<std::int32_t> _activeSources;
    std::int32_t _currentSource = 0;
    VQPellucorViewControllerDelegate* _delegate = nullptr;
    platform::Ref<platform::Object> _queueDataSource;
    platform::Ref<platform::Object> _historyDataSource;
    platform::Ref<platform::Object> _documentsDataSource;
    std::int32_t _displayMode = 0;
    bool _presented = false;
    platform::Weak<platform::PopoverController> _presentingPopover;
    bool _inDisplayModeTransition = false;
    platform::Ref<platform::View> _animationView1;
    platform::Ref<platform::View> _animationView2;
    platform::ValueArray _shownObjects;
    platform::Value _shownCollection;
    std::int32_t _shownGroupingType = 0;
    std::optional<std::size_t> _selectedRow;
    std::vector<Level> _previousLevels;
    platform::Ref<platform::NavigationController> _content;
    /// The selected tab of each source that has tabs.
    std::map<std::int32_t, std::int32_t> _selectedTabs;
};
