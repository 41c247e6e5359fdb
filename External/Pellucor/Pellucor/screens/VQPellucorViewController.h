#pragma once
#include "Pellucor/screens/VQMediaSourceViewController.h"
#include "Pellucor/screens/VQMediaViewController.h"
#include "Pellucor/screens/VQPellucorExternalControl.h"
#include "Pellucor/screens/VQPellucorSourceSwitchItem.h"
#include "Pellucor/screens/VQPellucorViewControllerDelegate.h"

#include "Platform/Foundation/Value.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/AppearanceRelay.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The library screen: one container per source (built for the tags asked for, in tag order),
/// the one of the current source shown in its content view, the current source, theme style
/// and display mode kept in the user defaults, and the host's queue, history and
/// recent-documents lists. A hardware controller's browsing commands enter here and go on to
/// the current container. Reports choices to its delegate. Main thread.
class VQPellucorViewController : public VQMediaViewController, public VQPellucorExternalControl {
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
    static inline const std::string kDisplayModeSetting = "VQPellucorDisplayMode";
    static inline const std::string kHasUserSeenSpotifySourceSetting = "VQPellucorHasUserSeenSpotifySource";
    /// Set once the chooser of sources opened by itself, on the library's first appearance.
    static inline const std::string kHasUserSeenSourceSwitcherSetting = "VQPellucorHasUserSeenSourceSwitcher";
    /// The per-source list layouts, 1 unless the list screens stored another.
    static inline const char* const kContentLayoutSettings[] = {"itunesMediaContentLayout", "spotifyMediaContentLayout",
                                                                "videosMediaContentLayout", "historyMediaContentLayout"};
    /// The preview mode, which the bars' preview-mode button turns on and off.
    static constexpr std::string_view kPreviewModeEnabledKey = "VQMediaPreviewModeEnabled";
    /// Whether the host can pre-cue on headphones; the bars show the preview-mode button then.
    static constexpr std::string_view kPreCueingEnabledKey = "VQMediaPreCueingEnabled";
    /// Whether the bars offer the switch to another source.
    static constexpr std::string_view kMultipleSourcesEnabledKey = "VQPellucorMultipleSourcesEnabled";
    /// Seconds a container fades in over the one it replaces, when animated.
    static constexpr double kSourceFadeSeconds = 0.5;

    /// Over the sources of these tags, in this order; the first is shown.
    explicit VQPellucorViewController(std::vector<std::int32_t> sources);
    ~VQPellucorViewController() override;

    const std::vector<std::int32_t>& sources() const noexcept { return _sources; }
    const std::vector<std::int32_t>& activeSources() const noexcept { return _activeSources; }
    /// Keeps the tags this controller has; the shown source moves to the first of them when it
    /// is not among them.
    void setActiveSources(const std::vector<std::int32_t>& tags);
    std::int32_t currentSource() const noexcept { return _currentSource; }
    /// Makes `tag` current and shows its container (when there is one; cross-fading when
    /// animated); with `overrideDefault` the tag is remembered for the next run.
    void setCurrentSource(std::int32_t tag, bool animate, bool overrideDefault);
    void setCurrentSource(std::int32_t tag) { setCurrentSource(tag, false, true); }
    /// The containers, in tag order.
    const std::vector<platform::Ref<VQMediaSourceViewController>>& sourceViewControllers() const noexcept { return _containers; }
    /// The chooser's rows for the active sources, in tag order.
    std::vector<platform::Ref<VQPellucorSourceSwitchItem>> sourceSwitcherItems() const;
    /// The first container of `tag`, or none.
    platform::Ref<VQMediaSourceViewController> viewControllerForSource(std::int64_t tag) const;
    const platform::Ref<VQMediaSourceViewController>& currentSourceViewController() const noexcept { return _currentContainer; }
    /// Fills the root view; the current container's view fills it.
    platform::Ref<platform::View> contentView();
    /// Theme, display mode and source from the user defaults; the archive holds nothing.
    void restoreState(const platform::StateArchive& archive) override;
    bool saveState(platform::StateArchive& archive) override { return true; }
    void loadView() override;
    void viewDidLoad() override;
    /// The current container appears and disappears with the library (once: one just shown is
    /// not told again), and its screens with it.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// Forces the compact width class on the current container when a library of `size` covers
    /// less than half the screen's width, or, but on the largest tablets, less than that width.
    void updateOverrideTraitCollection(platform::Size size);
    const std::optional<platform::UserInterfaceSizeClass>& overrideTraits() const noexcept { return _overrideTraits; }

    /// The line the delegate shows under the lists' titles (the time the other deck has left);
    /// none without a delegate or when it answers none.
    std::optional<std::string> remainingTimeToDisplay();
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

    /// 0 in a popover, 1 full screen; passed to the current container.
    void setDisplayMode(std::int32_t mode) override;
    /// The user's switch between popover and full screen: stops a preview, sets the other mode
    /// with the pictures of the switch, then tells the delegate.
    void toggleDisplayMode();
    /// Sets the mode; animated, first takes a picture of the old look (`animationView1`, on top
    /// of the root view) and makes the transparent cover for the new one (`animationView2`).
    void setDisplayMode(std::int32_t mode, bool animate);
    // The fades of a switch, in seconds.
    static constexpr double kFadeOutToFullScreenSeconds = 0.1;
    static constexpr double kFadeOutToPopoverSeconds = 0.3;
    static constexpr double kFadeInToFullScreenSeconds = 0.3;
    static constexpr double kFadeInToPopoverSeconds = 0.2;
    static constexpr double kFadeInToPopoverDelay = 0.15;
    static constexpr double kSnapshotCornerRadius = 5.0;
    /// 0 light, 1 dark; stored in "VQPellucorThemeStyle" and made the current theme.
    std::int64_t themeStyle() const;
    void setThemeStyle(std::int64_t style);
    /// Dark after light, light after anything else.
    void toggleTheme();
    /// Turns the preview mode ("VQMediaPreviewModeEnabled") on, or off, which also unloads the
    /// shared preview player's item.
    void togglePreviewMode();

    bool canPerformAction(std::string_view action, platform::Object* sender) const override;
    /// "cancel:", "toggleDisplayMode:", "toggleTheme:" and "togglePreviewMode:" from bar buttons
    /// without a target.
    void performAction(std::string_view action, platform::Object* sender) override;

    /// The tag of the selected tab of the shown source; -1 without a container or a tab.
    std::int64_t selectedTabTag() const;
    /// The popover the library was last shown in, kept while it is closed; none once it is shown
    /// otherwise. Not retained (the popover holds the library).
    platform::Ref<platform::PopoverController> presentingPopoverController() const { return _presentingPopover.lock(); }
    void setPresentingPopoverController(platform::PopoverController* popover) { _presentingPopover = platform::Weak<platform::PopoverController>(popover); }

    // The steps of a display-mode switch, which the host calls in this order: before the library
    // view moves (the old picture fades out), inside the host's animation of the move (the new
    // look is pictured and fades in over the relayout), once it is shown in its new place (the
    // tabs show again). The host fades `animationView2` out and clears it.
    void willBeginDisplayModeTransition();
    void willAnimateDisplayModeTransition();
    void didFinishDisplayModeTransition();
    /// Whether a switch is between its first and last step.
    bool isInDisplayModeTransition() const noexcept { return _inDisplayModeTransition; }
    const platform::Ref<platform::View>& animationView1() const noexcept { return _animationView1; }
    void setAnimationView1(platform::Ref<platform::View> view) { _animationView1 = std::move(view); }
    const platform::Ref<platform::View>& animationView2() const noexcept { return _animationView2; }
    void setAnimationView2(platform::Ref<platform::View> view) { _animationView2 = std::move(view); }

    /// The navigation stack of the current source's selected tab, none before the view is
    /// loaded.
    platform::Ref<platform::NavigationController> contentNavigationController() const;

    bool isPresented() const noexcept { return _presented; }
    void setPresented(bool presented) { _presented = presented; }
    /// Closes the library and tells the delegate.
    void cancel();
    /// The queue services: the objects go to the host's queue, or leave it, through the delegate.
    void addMediaObjectToQueue(const platform::Ref<platform::Object>& object);
    void removeMediaObjectFromQueue(const platform::Ref<platform::Object>& object);
    void addMediaObjectsToQueue(const platform::ValueArray& objects);
    void removeMediaObjectsFromQueue(const platform::ValueArray& objects);

    // A hardware controller's browsing commands, passed unchanged to the current container;
    // dropped without one. The library keeps no browsing state of its own.
    void externalControlDown() override;
    void externalControlUp() override;
    void externalControlBack() override;
    void externalControlSelect() override;
    void externalControlNextTab() override;
    void externalControlPreviousTab() override;
    void externalControlTogglePreview() override;

private:
    void showSourceViewController(const platform::Ref<VQMediaSourceViewController>& container, bool animate);
    /// Gives `command` to the current container; dropped without one.
    void passToCurrentContainer(void (VQPellucorExternalControl::*command)());
    void themeDidChange();
    platform::Ref<platform::Image> snapshotWithoutLists(bool opaque);

    std::vector<std::int32_t> _sources;
    std::vector<std::int32_t> _activeSources;
    std::int32_t _currentSource = 0;
    std::vector<platform::Ref<VQMediaSourceViewController>> _containers;
    platform::Ref<VQMediaSourceViewController> _currentContainer;
    platform::AppearanceRelay _containerAppearance;
    platform::Ref<platform::View> _contentView;
    std::optional<platform::UserInterfaceSizeClass> _overrideTraits;
    platform::NotificationCenter::Token _themeChanges;
    VQPellucorViewControllerDelegate* _delegate = nullptr;
    platform::Ref<platform::Object> _queueDataSource;
    platform::Ref<platform::Object> _historyDataSource;
    platform::Ref<platform::Object> _documentsDataSource;
    bool _presented = false;
    platform::Weak<platform::PopoverController> _presentingPopover;
    bool _inDisplayModeTransition = false;
    platform::Ref<platform::View> _animationView1;
    platform::Ref<platform::View> _animationView2;
};
