#pragma once
#include "Classes/core/QBTPopoverPresenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/ApplicationDelegate.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DJModel;
class DJTStateRestorer;
class QBObjectFactory;
class QBTWindow;
class Turntable;

namespace platform {
class ApplicationHost;
class MprisService;
class PopoverController;
class WindowAlertPresenter;
}  // namespace platform

/// The application delegate: runs the launch once (theme, data folder, recordings list,
/// control model, controllers, binders, outside services, main window, analytics, the state
/// restorer), posts "QBTApplicationDidBecomeActive" and "QBTApplicationWillResignActive",
/// hands a quick action kept from the launch over on the first activation, removes handed-over
/// files that no deck holds when the program goes to the background, and opens files handed
/// over on the inactive deck. It also owns what the program shows by itself: the checks and
/// prompts after each launch, the pre-cueing hint on becoming active and the crossfader
/// assignment alert, and the one popover shown at a time. Main thread.
class QBTAppDelegate : public platform::Object,
                       public platform::ApplicationDelegate,
                       public platform::AlertViewDelegate,
                       public QBTPopoverPresenter {
    QB_OBJECT(QBTAppDelegate)
public:
    static inline const std::string kDidBecomeActiveNotification = "QBTApplicationDidBecomeActive";
    static inline const std::string kWillResignActiveNotification = "QBTApplicationWillResignActive";
    static inline const std::string kCrashReportIdentifierSetting = "QBCrashReportAppIdentifier";
    static inline const std::string kLaunchCountSetting = "DJLaunchCount";
    /// The alerts' tags.
    static constexpr std::int64_t kIPhoneOnIPadAlertTag = 1;
    static constexpr std::int64_t kPrecueingHintAlertTag = 2;
    static constexpr std::int64_t kCrossfadeAssignmentAlertTag = 3;

    /// The delegate of the process's application host, or null.
    static QBTAppDelegate* sharedAppDelegate();
    /// Registers the factory settings: before the launch.
    static void initialize();

    /// Over the shared model and the container's Documents folder; `host` (not retained, may
    /// be null in tests) shows the window.
    explicit QBTAppDelegate(platform::ApplicationHost* host);
    /// Over `model`, `documentsFolder` and the controllers of `factory`, for tests.
    QBTAppDelegate(platform::ApplicationHost* host, DJModel& model, std::string documentsFolder, QBObjectFactory& factory);
    ~QBTAppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(const platform::ValueDictionary& options) override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    bool applicationOpenURL(const platform::URL& url, const std::string& sourceApplication,
                            const platform::Value& annotation) override;
    /// The first file on deck 1, the second on deck 2; a file after those has no deck of its
    /// own and is not opened (a line says so).
    void applicationOpenCommandLineURLs(const std::vector<platform::URL>& urls) override;
    /// Loads the file of `url` on `deck` through the song loader; logs when it cannot.
    void openFileURLOnTurntable(const platform::URL& url, const platform::Ref<Turntable>& deck);
    /// Puts the file of `url` at the top of the recent documents.
    void rememberOpenedFile(const platform::URL& url);
    DJModel& model() const noexcept { return m_model; }
    bool applicationPerformActionForShortcutItem(const std::string& type) override;
    /// Lets go of a popover controller that is not on screen.
    void applicationDidReceiveMemoryWarning() override;

    bool appDidFinishLaunching() const noexcept { return m_appDidFinishLaunching; }
    const platform::Ref<QBTWindow>& window() const noexcept { return m_window; }
    const std::string& launchedShortcutItem() const noexcept { return m_launchedShortcutItem; }
    const std::string& documentsFolder() const noexcept { return m_documentsFolder; }

    /// The main interface's root view controller, shown by initializeApplicationView; set
    /// before the launch.
    const platform::Ref<platform::ViewController>& rootViewController() const noexcept { return m_rootViewController; }
    void setRootViewController(platform::Ref<platform::ViewController> controller);
    /// The root view controller once its view is installed, else null.
    const platform::Ref<platform::ViewController>& mainViewController() const noexcept { return m_mainViewController; }

    /// The deck views the vinyl fly-in and the deck screens ask for; none here.
    virtual platform::Ref<platform::View> turntableView(int turntable) const;
    virtual platform::Ref<platform::View> vinylAnimationContentView(int turntable) const;
    virtual platform::Ref<platform::View> vinylAnimationTurntableView(int turntable) const;
    virtual bool isDisplayLinkPaused() const { return false; }
    virtual void setDisplayLinkPaused(bool) {}

    // MARK: popovers

    /// Hears the platform popover controller before it is shown.
    using WillPresentPopover = std::function<void(platform::PopoverController&)>;
    /// The application's own popover when one is shown, else the platform one, else null.
    platform::Ref<platform::PopoverController> currentPopoverController() const override;
    /// Closes the popover shown now, makes the content and, unless there is none, shows it from
    /// `rect` in `view`: in the application's own popover (`customPopover`), in a platform popover
    /// on a tablet (`willPresent` hears it first), else modally from the root view controller.
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopoverWillPresentPopover(
        ContentFactory content, platform::Rect rect, platform::View& view, std::uint64_t permittedArrowDirections,
        bool customPopover, const WillPresentPopover& willPresent);
    void presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, platform::Rect rect,
                                                                           platform::View& view,
                                                                           std::uint64_t permittedArrowDirections,
                                                                           bool customPopover) override;
    void presentPopoverFromRectInViewPermittedArrowDirections(ContentFactory content, platform::Rect rect, platform::View& view,
                                                              std::uint64_t permittedArrowDirections);
    void dismissPopoverAnimated(bool animated);
    void dismissPopover(bool animated) override { dismissPopoverAnimated(animated); }
    /// Closes the popover while one is visible; `completion` follows only when a presenting
    /// view controller is given.
    void dismissPopoverAnimatedPresentingViewControllerCompletion(bool animated, platform::ViewController* presentingViewController,
                                                                  std::function<void()> completion);
    /// Lets go of both popover controllers when `popover` is the current one.
    void popoverControllerDidDismissPopover(const platform::PopoverController& popover);
    bool popoverControllerShouldDismissPopover() const { return true; }
    /// Popovers stay popovers on small windows too.
    platform::ModalPresentationStyle adaptivePresentationStyleForPresentationController() const
    {
        return platform::ModalPresentationStyle::none;
    }
    /// The root view controller takes away whatever it presents.
    void dismissPanelsAnimated(bool animated);

    // MARK: alerts and checks

    /// The prompts after a launch (`launchedForNotification`: the launch came with a
    /// notification): the web-message check, the rating component, the web-panel check.
    void showAlerts(bool launchedForNotification);
    /// Split output off, neither deck playing, a version counted and no crash last time.
    bool canPromptForRating() const;
    /// Queues the in-app messages, once: the one that points to another program of the maker
    /// (`QBTCrossPromotionMessage`), then the invitations to follow the maker on Facebook and on
    /// Twitter, each offered while the service's own program is installed, at most twice and
    /// 180 days apart.
    void setupSocialAlerts();
    /// A web-panel check while neither deck plays.
    void checkForWebPanel();
    /// The badge count of `notification` ("aps" / "badge"; none counts 0) is above 0. The
    /// desktop keeps no badge and the program schedules no notifications to cancel.
    bool clearNotifications(const platform::ValueDictionary* notification);
    /// The device's and the program's facts the push service keeps with this device; each call
    /// counts one more launch ("launchCount", kept as "DJLaunchCount").
    platform::ValueDictionary remoteNotificationCustomUserData();
    /// The push service took the device: it subscribes to the first of `topics` and keeps the
    /// facts above with `endpoint`.
    void pushManagerDidRegister(const std::string& endpoint, const std::vector<std::string>& topics);
    /// A push notification: clears, then checks for a web message.
    void handleRemoteNotification(const platform::ValueDictionary& notification);
    /// Asks whether to keep a crossfader assignment other than the default.
    void showMixerNotDefaultAssignmentWarningPanel();
    /// Takes the pre-cueing hint away without an answer.
    void dismissAlertsAnimated(bool animated);
    /// The pre-cueing hint while it is shown.
    const platform::Ref<platform::AlertView>& precueingHintAlert() const noexcept { return m_precueingHintAlert; }
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index) override;

    /// The desktop's media-player interface and the notifications' actions (with a host only).
    void startDesktopServices();
    /// Shows the main window; its first show tells the engine the main window is up.
    void initializeApplicationView();
    /// Moves a visible "corvandine" folder in Documents to the hidden data folder.
    void moveDataFolder();
    /// Replaces every ":" in the names at the top of Documents by ".".
    void renameRecordings();
    /// The resolved paths of the files the decks hold (songs and videos).
    std::set<std::string> filesHeldByDecks() const;
    /// Removes the regular files inside `inbox` whose resolved paths are not in `kept`, then the
    /// folders left empty, deepest first; never anything outside it (a link at `inbox`, or inside
    /// it, is left alone and never followed). Other errors are ignored.
    static void removeInboxEntriesExcept(const std::string& inbox, const std::set<std::string>& kept);

private:
    /// Loads a file opened from outside on deck `deckNumber`, or with 0 on a deck of its own
    /// (see the source), once the audio is set up.
    void openFileOnDeck(const platform::URL& url, const std::string& sourceApplication, std::int32_t deckNumber);
    void showPrecueingHintIfNeeded();
    bool anyDeckPlays() const;

    platform::ApplicationHost* m_host;
    DJModel& m_model;
    std::string m_documentsFolder;
    QBObjectFactory& m_factory;
    bool m_didFinishLaunchingWasCalled = false;
    bool m_appDidFinishLaunching = false;
    bool m_socialAlertsAdded = false;
    platform::Ref<QBTWindow> m_window;
    platform::Ref<platform::WindowAlertPresenter> m_alertPresenter;
    platform::Ref<platform::ViewController> m_rootViewController;
    platform::Ref<platform::ViewController> m_mainViewController;
    platform::Ref<platform::PopoverController> m_currentPopoverController;
    platform::Ref<platform::PopoverController> m_currentCustomPopoverController;
    platform::Ref<platform::AlertView> m_precueingHintAlert;
    std::string m_launchedShortcutItem;
    platform::Ref<DJTStateRestorer> m_stateRestorer;
    std::unique_ptr<platform::MprisService> m_mediaPlayer;
};
