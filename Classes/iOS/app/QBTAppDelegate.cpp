/*
 * Runs the program's life cycle: a launch that prepares folders, models, window and services in a
 * set order, then the reactions to activation, background, opened files, popovers and alerts. The
 * launch leaves work for later steps: a quick action waits for activation, the decks' state and
 * opened files wait for the audio, and the alert checks wait for the main queue. Opened files pass
 * through one deck-choosing method to the song loader. Popovers share two members, of which the
 * custom one wins, and alerts come back through one delegate method that tells them apart by tag.
 */
#include "Classes/iOS/app/QBTAppDelegate.h"

#include "Classes/iOS/app/QBTCrossPromotionMessage.h"

#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBObjectFactory.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBTModelBinder.h"
#include "Classes/core/QBViewControllerPresentation.h"
#include "Classes/core/QBTWebNotificationChecker.h"
#include "Classes/core/QBTWebPanelChecker.h"
#include "Classes/core/Mixer.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/DJTQuickActionsController.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/screens/DJTPellucorMidiControl.h"
#include "Classes/iOS/screens/DJTSongLoader.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/midi/QBMidiController.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiApplication.h"
#include "Classes/midi/QBTMidiModelController.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTDefaults.h"
#include "Classes/model/DJTLocalNotificationsController.h"
#include "Classes/model/DJTStateRestorer.h"
#include "Classes/model/QBAudioController.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Classes/tracks/QBTrackFactory.h"
#include "Classes/model/QBMediaDocumentsMostRecentDataSource.h"
#include "Pellucor/sources/VQMediaDocument.h"
#include "Platform/UI/WindowAlertPresenter.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/SystemInfo.h"
#include "Platform/Media/MprisService.h"
#include "Platform/Media/NowPlayingInfoCenter.h"
#include "Platform/Media/RemoteCommandCenter.h"
#include "Platform/Net/URLOpener.h"
#include "Platform/Services/CrashReportClient.h"
#include "Platform/UI/Pomvelle.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Services/ShareSheet.h"
#include "Platform/UI/DesktopShareSheet.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ApplicationHost.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>
#include <chrono>

namespace {

// The leading dot hides the folder; moveDataFolder takes the visible name from this one by
// dropping that first character.
constexpr const char* kDataFolderName = ".corvandine";
constexpr const char* kSplitOutputSetting = "DJTSplitOutput";

std::string localized(std::string_view key)
{
    return platform::LocalizedStrings::main().localizedString(key);
}

// The texts' keys hold one "%@", the program's name.
std::string localizedWithAppName(std::string_view key)
{
    std::string text = localized(key);
    // Just the first placeholder is replaced, and a text without one comes back unchanged.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, QBAppUtilities::appName());
    return text;
}

// A service the program's maker can be followed on, through its own programs.
struct FollowService {
    const char* textPrefix;   // "facebook": the texts "facebookAlertTitle", …
    // The setting that counts the answers given; above 1 the message fails its check, and "Remind
    // me later" puts it back to 0.
    const char* countKey;
    // The setting with the time, in seconds since 1970, of the last answer by button 0 or 1.
    const char* dateKey;
    std::vector<std::string> (*appURLs)(bool webFallback);
};

constexpr FollowService kFollowServices[] = {
    {"facebook", "FacebookAlertCount", "FacebookLastAlertDate", &QBAppUtilities::facebookAppURLsIncludingWebFallback},
    {"twitter", "TwitterAlertCount", "TwitterLastAlertDate", &QBAppUtilities::twitterAppURLsIncludingWebFallback},
};
constexpr double kFollowMessagePause = 15552000.0;   // 180 days

double secondsSince1970()
{
    return platform::Date::now().timeIntervalSince1970();
}

// Builds a message whose three callbacks meet in the service's two settings: the check reads them,
// the alert takes its texts from the prefix, and the handler writes the answer back. A first "No,
// Thanks" makes the count 1 and stores the date, so the check fails for 180 days. A second one
// makes the count 2, and the check fails from then on.
platform::Ref<platform::PomvelleMessage> followMessage(const FollowService& followed)
{
    const FollowService* service = &followed;   // static: the messages outlive this call
    auto message = platform::PomvelleMessage::message();
    message->setConditionsCheck([service] {
        const platform::Defaults& defaults = platform::Defaults::standard();
        const double last = defaults.doubleForKey(service->dateKey);
        if (defaults.integerForKey(service->countKey) > 1) return false;
        // A date of 0.0 counts as never answered and skips the pause. Otherwise 180 days of 86400
        // seconds, 15552000 in all, must have passed.
        if (last != 0.0 && secondsSince1970() - last < kFollowMessagePause) return false;
        // Asked without the web fallback, so the message qualifies only when one of the service's
        // own programs can be opened here.
        const auto urls = service->appURLs(false);
        return std::any_of(urls.begin(), urls.end(), [](const std::string& url) {
            return platform::URLOpener::canOpen(platform::URL::fromString(url));
        });
    });
    message->setAlert([service] {
        const std::string prefix = service->textPrefix;
        return platform::make<platform::AlertView>(
            localizedWithAppName(prefix + "AlertTitle"), localizedWithAppName(prefix + "AlertMsg"), localized("No, Thanks"),
            std::vector<std::string>{localizedWithAppName(prefix + "AlertOK"), localized("Remind me later")});
    });
    message->setAlertHandler([service](platform::AlertView&, std::int64_t index) {
        platform::Defaults& defaults = platform::Defaults::standard();
        // The count goes back to 0 but the date stays, so a pause that has already run out does
        // not start again.
        if (index == 2) {   // "Remind me later"
            defaults.setIntegerForKey(0, service->countKey);
            return;
        }
        defaults.setIntegerForKey(defaults.integerForKey(service->countKey) + 1, service->countKey);
        // An index other than the three buttons has raised the count above but stores no date.
        if (index != 0 && index != 1) return;
        defaults.setObjectForKey(platform::Value(secondsSince1970()), service->dateKey);
        if (index != 1) return;
        // The addresses are tried in their order, and the first that opens ends the loop.
        for (const std::string& url : service->appURLs(false))
            if (platform::URLOpener::open(platform::URL::fromString(url), platform::URLOpener::LinkKind::otherProgram)) break;
    });
    return message;
}

// Gives a path a form that can be compared: the deck files and the Inbox entries both pass through
// here, so a file reached through a symbolic link matches its real path. A path that cannot be
// resolved is returned as it came.
std::string resolved(const std::string& path)
{
    if (path.empty()) return {};
    const auto real = platform::FileManager::resolvingSymbolicLinks(path);
    return real ? *real : path;
}

}  // namespace

const platform::ClassInfo& QBTAppDelegate::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBTAppDelegate>("QBTAppDelegate", platform::Object::staticClassInfo());
    return info;
}

// Looked up through the running host at each call, so nothing is cached; no host, or a delegate of
// another class, gives null.
QBTAppDelegate* QBTAppDelegate::sharedAppDelegate()
{
    const platform::ApplicationHost* host = platform::ApplicationHost::current();
    return host ? dynamic_cast<QBTAppDelegate*>(host->delegate()) : nullptr;
}

void QBTAppDelegate::initialize()
{
    DJTDefaults::registerDefaults();
}

QBTAppDelegate::QBTAppDelegate(platform::ApplicationHost* host)
    : QBTAppDelegate(host, DJModel::sharedDJModel(), platform::ApplicationContainer::documentsFolder(),
                     QBObjectFactory::shared())
{
}

QBTAppDelegate::QBTAppDelegate(platform::ApplicationHost* host, DJModel& model, std::string documentsFolder,
                               QBObjectFactory& factory)
    : m_host(host), m_model(model), m_documentsFolder(std::move(documentsFolder)), m_factory(factory)
{
}

QBTAppDelegate::~QBTAppDelegate() = default;   // here, where the media player's type is complete

// The order of the steps matters: folders are in place before the recording library and the object
// factory use them, and the window exists before alerts and the main view need it. False is
// returned for a launch by quick action, which is kept for applicationDidBecomeActive; other
// launches return true.
bool QBTAppDelegate::applicationDidFinishLaunchingWithOptions(const platform::ValueDictionary& options)
{
    // A repeated call must not build a second window or register the services again, so it answers
    // true and leaves everything as it is.
    if (m_didFinishLaunchingWasCalled) {
        platform::log("WARNING: didFinishLaunching called more than once (ignored)");
        return true;
    }
    m_didFinishLaunchingWasCalled = true;

    DJTThemeManager::sharedManager().restoreTheme();
    m_window = platform::make<QBTWindow>(platform::Rect{0.0, 0.0, QBTWindow::kDefaultSize.width, QBTWindow::kDefaultSize.height});
    m_window->setTintColor(platform::Color::hsb(0.6111111111111112, 0.7, 1.0, 1.0));
    // Alerts show in the main window, unless something (a test) put its own presenter first.
    m_alertPresenter = platform::make<platform::WindowAlertPresenter>(*m_window);
    // The installed slot does not own its presenter; m_alertPresenter keeps it alive, and the
    // presenter in turn works over m_window.
    if (!platform::AlertPresenter::installed().lock()) platform::AlertPresenter::installed() = m_alertPresenter.get();
    // Runs before the hidden folder is created a few lines below, so that an old visible folder
    // can still take over the hidden name. In the other order the move would meet an existing
    // folder.
    moveDataFolder();
    renameRecordings();
    QBAppUtilities::createFolderIfItDoesNotExist(platform::paths::join(m_documentsFolder, kDataFolderName));
    QBRecordingLibrary::sharedLibrary()->createRecordingsPlistIfNecessary();
    QBMidiModel& midiModel = QBMidiModel::applicationMidiModel();
    // Set before createAll, so that objects the factory makes already find these values in the
    // control model.
    midiModel.setUserInfo({{"autodetectSpinning", false}, {"rampingSpinningThreshold", 0.0}});
    m_factory.createAll();
    const auto midiModelController = platform::make<QBTMidiModelController>(m_model, midiModel);
    midiModelController->installAsViewTreeBinder();
    // The control model's library keys browse the library's screens; its escape key closes
    // what is open over the decks.
    DJTPellucorMidiControl::install();
    // The action is stored outside the delegate and may outlive it, hence the weak reference. Once
    // locked, the strong one keeps the delegate alive through all three calls.
    QBMidiApplication::setEscapeAction([delegate = platform::Weak<QBTAppDelegate>(this)] {
        const platform::Ref<QBTAppDelegate> live = delegate.lock();
        if (!live) return;
        live->dismissPopoverAnimated(true);
        live->dismissAlertsAnimated(true);
        live->dismissPanelsAnimated(true);
    });
    // Both objects are made here with the models of this launch and then shared under their class
    // info, so a later lookup by class finds these instances.
    QBSingletonController::registerSharedInstanceForClass(midiModelController, QBTMidiModelController::staticClassInfo());
    QBSingletonController::registerSharedInstanceForClass(
        platform::make<QBTModelBinder>(platform::retained(static_cast<platform::Object*>(&m_model))),
        QBTModelBinder::staticClassInfo());

    platform::CrashReportClient& crashReports = platform::CrashReportClient::shared();
    // The identifier is set before start. The queued showAlerts later asks the same client whether
    // the last session crashed, so the client has to be running by then.
    crashReports.configure(platform::Defaults::standard().stringForKey(kCrashReportIdentifierSetting));
    crashReports.disableUpdateManager();
    crashReports.start();
    crashReports.authenticateInstallation();

    // Takes the root view controller that is set at this moment; one set later is stored but not
    // added to the window here.
    initializeApplicationView();
    QBTPopoverPresenter::applicationPresenter() = platform::WeakInterface<QBTPopoverPresenter>(this);
    startDesktopServices();

    platform::PushClient::shared().start();
    platform::PushClient::shared().registerTopics({});
    // No push notification reaches a desktop program, and the desktop keeps no badge.
    const bool launchedForNotification = false;
    QBTAnalyticsController::registerForAnalyticsOnAppDidFinishLaunchingWithOptions(options);
    // Queued rather than called, so the alert checks run after the launch method has returned. The
    // weak reference turns them into nothing when the delegate is gone by then.
    platform::mainQueue().async([self = platform::Weak<QBTAppDelegate>(this), launchedForNotification] {
        if (const auto strong = self.lock()) strong->showAlerts(launchedForNotification);
    });

    // Handed-over files and the restored decks load through the song loader, which installs itself.
    DJTSongLoader::sharedInstance();

    // Each deck's track and position are saved from now on and come back once the audio is up.
    m_stateRestorer = platform::make<DJTStateRestorer>(m_model, platform::Defaults::standard());
    // With the audio up already, no change would come to wait for, so the state is restored at
    // once.
    if (m_model.audioSetupInitialized()) {
        m_stateRestorer->restoreState();
    } else {
        // The callback holds its own observation: the shared pointer lets it outlive this block,
        // and resetting it after the first true value ends the observing and breaks the circle of
        // ownership. The restorer is held weakly, so a waiting observation does not keep it alive.
        auto once = std::make_shared<platform::Observation>();
        *once = m_model.observe(platform::KeyPath("audioSetupInitialized"), platform::Observe::newValue,
                                [restorer = platform::Weak<DJTStateRestorer>(m_stateRestorer.get()), once](const platform::Change& change) {
                                    // A change to false leaves the observation in place to wait
                                    // for the next one.
                                    if (!change.newValue.toBool()) return;
                                    if (const auto strong = restorer.lock()) strong->restoreState();
                                    once->reset();
                                });
    }

    m_appDidFinishLaunching = true;
    QBMidiController::sharedMidiController().handleApplicationDidFinishLaunching();
    if (const auto item = options.find(kLaunchOptionsShortcutItemKey); item != options.end() && item->second.isString()) {
        // Kept for applicationDidBecomeActive, which performs it once. As in UIKit, returning
        // false stands for a shortcut the program carries out itself, so it is not delivered a
        // second time.
        m_launchedShortcutItem = item->second.asString();
        return false;
    }
    return true;
}

void QBTAppDelegate::startDesktopServices()
{
    // Only a program on the desktop speaks on its session bus; tests run without a host.
    if (!m_host) return;
    DJTLocalNotificationsController::sharedController();
    platform::ShareSheet::installed() = &platform::DesktopShareSheet::shared();
    // The player's actions capture this plain pointer instead of the delegate, so the host must
    // outlive the media player.
    platform::ApplicationHost* host = m_host;
    m_mediaPlayer = std::make_unique<platform::MprisService>(
        platform::NowPlayingInfoCenter::defaultCenter(), platform::RemoteCommandCenter::shared(),
        platform::MprisService::Actions{[host] { host->raise(); }, [host] { host->quit(); },
                                        [host](const platform::URL& url) { host->openURL(url, "media player"); }});
    m_mediaPlayer->start();
}

// Only stores the controller. It must be set before the launch reaches initializeApplicationView,
// which puts its view into the window; popovers without a popover style of their own and
// dismissPanelsAnimated use it later.
void QBTAppDelegate::setRootViewController(platform::Ref<platform::ViewController> controller)
{
    m_rootViewController = std::move(controller);
}

// Fills the window first and hands it to the host afterwards, so the main view is in place at the
// first show. Without a host, as in tests, the view tree is still built but no window is shown.
void QBTAppDelegate::initializeApplicationView()
{
    if (!m_window) return;
    m_mainViewController = m_rootViewController;
    if (m_mainViewController) {
        const platform::Ref<platform::View> view = m_mainViewController->view();
        view->setFrame(m_window->bounds());
        m_window->addSubview(view);
    }
    if (!m_host) return;
    // The main view controller's view appears with the window's first show.
    m_host->showMainWindow(m_window, QBAppUtilities::appName(), [main = m_mainViewController] {
        if (main) {
            main->beginAppearanceTransition(true, false);
            main->endAppearanceTransition();
        } else {
            // Without a main controller there is no appearance transition to run, and the first
            // show is announced from here instead.
            platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), nullptr);
        }
    });
}

// The base has no deck views, so this and the next two methods answer null for each deck number; a
// delegate with a main screen overrides them.
platform::Ref<platform::View> QBTAppDelegate::turntableView(int) const
{
    return nullptr;
}

platform::Ref<platform::View> QBTAppDelegate::vinylAnimationContentView(int) const
{
    return nullptr;
}

platform::Ref<platform::View> QBTAppDelegate::vinylAnimationTurntableView(int) const
{
    return nullptr;
}

void QBTAppDelegate::applicationDidBecomeActive()
{
    platform::NotificationCenter::defaultCenter().post(kDidBecomeActiveNotification, this);
    clearNotifications(nullptr);
    showPrecueingHintIfNeeded();
    if (!m_launchedShortcutItem.empty()) {
        // Emptied before the action runs, so the action is carried out once even if it leads to
        // another activation.
        const std::string item = std::exchange(m_launchedShortcutItem, std::string());
        applicationPerformActionForShortcutItem(item);
    }
}

void QBTAppDelegate::applicationWillResignActive()
{
    platform::NotificationCenter::defaultCenter().post(kWillResignActiveNotification, this);
    // This closes the pre-cueing hint as if cancelled, which leaves its setting alone; the next
    // activation shows it again if it still applies.
    dismissAlertsAnimated(true);
}

void QBTAppDelegate::applicationWillEnterForeground()
{
    // The rating prompt and the web panel check both hold back while a deck plays, so returning to
    // the program in the middle of a set does not disturb it.
    platform::Pomvelle::appEnteredForeground(canPromptForRating());
    checkForWebPanel();
}

void QBTAppDelegate::applicationDidEnterBackground()
{
    // The Inbox is emptied here except for files that a deck's song still refers to, since
    // deleting those would take the file from under a loaded deck.
    removeInboxEntriesExcept(platform::paths::join(m_documentsFolder, "Inbox"), filesHeldByDecks());
}

bool QBTAppDelegate::applicationOpenURL(const platform::URL& url, const std::string& sourceApplication,
                                        const platform::Value&)
{
    if (url.isFileURL()) {
        // Deck number 0 leaves the choice of deck to openFileOnDeck.
        openFileOnDeck(url, sourceApplication, 0);
        return true;
    }
    if (url.scheme().starts_with("ha")) return platform::CrashReportClient::shared().handleOpenURL(url, sourceApplication);
    return url.path().empty();
}

void QBTAppDelegate::applicationOpenCommandLineURLs(const std::vector<platform::URL>& urls)
{
    // Decks are numbered from 1, while 0 means no choice, hence index + 1. With three files the
    // first goes to deck 1, the second to deck 2, and the third is only logged.
    constexpr std::size_t deckCount = 2;
    for (std::size_t index = 0; index < urls.size(); ++index) {
        if (index < deckCount)
            openFileOnDeck(urls[index], "command line", static_cast<std::int32_t>(index + 1));
        else
            platform::log("Not opening '%@' from command line: each file takes a deck of its own, and both decks have one",
                          urls[index].lastPathComponent());
    }
}

// A file opened from outside goes to the deck that is not playing; when that deck is taking a
// file already (its record flies in, its song opens), to the other one, so that files opened
// together take a deck each. Before the audio is set up no deck takes a file, and the file
// waits for it.
void QBTAppDelegate::openFileOnDeck(const platform::URL& url, const std::string& sourceApplication, std::int32_t deckNumber)
{
    // Checked before the wait for the audio, so a program without a loader gives the file up at
    // once instead of trying again and again.
    if (!QBSongLoaderCommands::applicationLoader().lock()) {
        platform::log("Cannot open '%@': no song loader", url.lastPathComponent());
        return;
    }
    if (!m_model.audioSetupInitialized()) {
        // Tries again every 100 ms with the same arguments, held by value, until the audio is set
        // up. The weak reference ends the chain when the delegate is gone.
        platform::mainQueue().after(std::chrono::milliseconds(100),
                                    [self = platform::Weak<QBTAppDelegate>(this), url, sourceApplication, deckNumber] {
                                        if (const auto delegate = self.lock())
                                            delegate->openFileOnDeck(url, sourceApplication, deckNumber);
                                    });
        return;
    }
    platform::Ref<Turntable> deck = deckNumber != 0 ? m_model.turntableNumber(deckNumber) : m_model.inactiveTurntable();
    if (!deck) {
        platform::log("Cannot open '%@': no deck to take it", url.lastPathComponent());
        return;
    }
    const auto takingAFile = [](const Turntable& turntable) { return turntable.loading() || turntable.loadingAnimating(); };
    // Only a deck chosen here may be exchanged; a numbered one is kept even while it is loading.
    // If the inactive deck is 2 and still takes a first file, a second file goes to deck 1. When
    // both are taking a file, the first choice stands.
    if (deckNumber == 0 && takingAFile(*deck))
        if (const auto other = m_model.turntableNumber(deck->turntableNumber() == 1 ? 2 : 1); other && !takingAFile(*other))
            deck = other;
    platform::log("Open '%@' from %@ on deck %d", url.lastPathComponent(), sourceApplication, deck->turntableNumber());
    openFileURLOnTurntable(url, deck);
    // Does not wait for the outcome of the load: the file is offered to the recent documents as
    // soon as it has been handed to the loader.
    rememberOpenedFile(url);
}

// A file opened from outside is one of the recent documents of My Files, at the top.
void QBTAppDelegate::rememberOpenedFile(const platform::URL& url)
{
    auto document = platform::make<VQMediaDocument>(url);
    // A file for which the factory makes no track is left out of the list.
    if (const platform::Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(platform::Value(platform::Ref<platform::Object>(document))))
        QBMediaDocumentsMostRecentDataSource::sharedDataSource()->insertObjectInTracksAtIndex(*track, 0);
}

void QBTAppDelegate::openFileURLOnTurntable(const platform::URL& url, const platform::Ref<Turntable>& deck)
{
    // Checks the loader and the deck itself, so a caller need not come through openFileOnDeck and
    // may pass a null deck.
    const auto loader = QBSongLoaderCommands::applicationLoader().lock();
    if (!loader || !deck) {
        platform::log("Cannot open '%@': no song loader", url.lastPathComponent());
        return;
    }
    loader->loadMediaObjectOnTurntableShowingErrors(platform::Value(url), *deck, true);
}

bool QBTAppDelegate::applicationPerformActionForShortcutItem(const std::string& type)
{
    return DJTQuickActionsController::sharedInstance().handleShortcutItem(type);
}

void QBTAppDelegate::applicationDidReceiveMemoryWarning()
{
    // Lets go of a popover that is held but no longer on screen; a visible one stays, since its
    // dismissal still has to find it here.
    if (m_currentPopoverController && !m_currentPopoverController->isPopoverVisible()) m_currentPopoverController = nullptr;
}

// MARK: popovers

platform::Ref<platform::PopoverController> QBTAppDelegate::currentPopoverController() const
{
    // Both members can be set when an earlier popover was left hidden but not cleared; the custom
    // one then counts as current.
    return m_currentCustomPopoverController ? m_currentCustomPopoverController : m_currentPopoverController;
}

// Shows the content in one of three ways: a custom popover when asked for, on a tablet a popover
// that willPresent may adjust first, and otherwise a modal presentation over the root view
// controller. The content is made only after the earlier popover has been closed, and a null
// controller ends the call with nothing shown.
void QBTAppDelegate::presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopoverWillPresentPopover(
    ContentFactory content, platform::Rect rect, platform::View& view, std::uint64_t permittedArrowDirections,
    bool customPopover, const WillPresentPopover& willPresent)
{
    // Closed without animation, so the old popover has left the members before a new one takes its
    // place.
    dismissPopoverAnimated(false);
    const platform::Ref<platform::ViewController> controller = content ? content() : nullptr;
    if (!controller) return;
    // A navigation controller's bar is opaque in the panels' grey already.
    const auto dismissedByTap = [self = platform::Weak<QBTAppDelegate>(this)](const platform::Ref<platform::PopoverController>& popover) {
        return [self, popover = platform::Weak<platform::PopoverController>(popover.get())] {
            const auto strong = self.lock();
            const auto shown = popover.lock();
            if (strong && shown) strong->popoverControllerDidDismissPopover(*shown);
        };
    };
    if (customPopover) {
        m_currentCustomPopoverController = platform::make<platform::PopoverController>(controller);
        m_currentCustomPopoverController->setDidDismiss(dismissedByTap(m_currentCustomPopoverController));
        m_currentCustomPopoverController->presentFromRect(rect, view, permittedArrowDirections, true);
        return;
    }
    if (QBDeviceInfo::iPad()) {
        controller->setModalPresentationStyle(platform::ModalPresentationStyle::popover);
        m_currentPopoverController = platform::make<platform::PopoverController>(controller);
        m_currentPopoverController->setDidDismiss(dismissedByTap(m_currentPopoverController));
        m_currentPopoverController->setBackgroundColor(platform::Color::hsb(2.0 / 3.0, 0.02, 0.96, 1.0));
        // A reference of its own, because willPresent is outside code that may dismiss the popover
        // and so clear the member before the next line uses it.
        const platform::Ref<platform::PopoverController> popover = m_currentPopoverController;
        if (willPresent) willPresent(*popover);
        popover->presentFromRect(rect, view, permittedArrowDirections, true);
        return;
    }
    // A controller that asked for the popover style keeps it; any other style becomes full screen.
    if (controller->modalPresentationStyle() != platform::ModalPresentationStyle::popover)
        controller->setModalPresentationStyle(platform::ModalPresentationStyle::fullScreen);
    if (m_rootViewController) QBViewControllerPresentation::safelyPresentModalViewControllerAnimated(*m_rootViewController, controller, true);
}

void QBTAppDelegate::presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopover(ContentFactory content, platform::Rect rect,
                                                                                       platform::View& view,
                                                                                       std::uint64_t permittedArrowDirections,
                                                                                       bool customPopover)
{
    presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopoverWillPresentPopover(std::move(content), rect, view,
                                                                                      permittedArrowDirections, customPopover, {});
}

void QBTAppDelegate::presentPopoverFromRectInViewPermittedArrowDirections(ContentFactory content, platform::Rect rect,
                                                                          platform::View& view,
                                                                          std::uint64_t permittedArrowDirections)
{
    presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopoverWillPresentPopover(std::move(content), rect, view,
                                                                                      permittedArrowDirections, false, {});
}

void QBTAppDelegate::dismissPopoverAnimated(bool animated)
{
    dismissPopoverAnimatedPresentingViewControllerCompletion(animated, nullptr, {});
}

void QBTAppDelegate::dismissPopoverAnimatedPresentingViewControllerCompletion(bool animated,
                                                                              platform::ViewController* presentingViewController,
                                                                              std::function<void()> completion)
{
    // Holds the popover through the whole call, since the dismissal clears the members that
    // otherwise own it.
    const platform::Ref<platform::PopoverController> current = currentPopoverController();
    // With nothing on screen the call ends here, and the completion is not called.
    if (!current || !current->isPopoverVisible()) return;
    // A popover here is no presentation of a view controller: it closes itself either way, and
    // only the call through a presenter promises its completion.
    current->dismiss(animated);
    // Clears the members whether or not dismiss has already reported back. If it has, the current
    // popover is null by now, the comparison fails and this second report changes nothing.
    popoverControllerDidDismissPopover(*current);
    if (presentingViewController && completion) completion();
}

void QBTAppDelegate::popoverControllerDidDismissPopover(const platform::PopoverController& popover)
{
    // A late report from an older popover must not clear the one that has since taken its place.
    if (&popover != currentPopoverController().get()) return;
    m_currentPopoverController = nullptr;
    m_currentCustomPopoverController = nullptr;
}

void QBTAppDelegate::dismissPanelsAnimated(bool animated)
{
    if (m_rootViewController) m_rootViewController->dismissViewControllerAnimated(animated);
}

void QBTAppDelegate::moveDataFolder()
{
    const std::string hidden = platform::paths::join(m_documentsFolder, kDataFolderName);
    const std::string visible = platform::paths::join(m_documentsFolder, std::string(kDataFolderName).substr(1));
    // Usually there is no visible folder and nothing to do. A move that fails is logged, and the
    // launch goes on with the hidden folder it creates next.
    if (!platform::FileManager::isFolder(visible)) return;
    if (const auto moved = platform::FileManager::move(visible, hidden); !moved)
        platform::log("Error: %@", moved.error().description());
}

// Replaces each colon in the names of the documents folder with a full stop, so "Set 12:30:05.wav"
// becomes "Set 12.30.05.wav". This applies to whatever entry has a colon, not just to recordings.
void QBTAppDelegate::renameRecordings()
{
    const auto names = platform::FileManager::contentsOfFolder(m_documentsFolder);
    if (!names) {
        platform::log("Error: %@", names.error().description());
        return;
    }
    // The names were read before the first move, so renaming does not disturb the loop. One failed
    // move is logged and the rest still get their turn.
    for (const std::string& name : *names) {
        if (name.find(':') == std::string::npos) continue;
        std::string renamed = name;
        std::replace(renamed.begin(), renamed.end(), ':', '.');
        const auto moved = platform::FileManager::move(platform::paths::join(m_documentsFolder, name),
                                                       platform::paths::join(m_documentsFolder, renamed));
        if (moved) platform::log("Renamed '%@' to '%@'", name, renamed);
        else platform::log("Error: %@", moved.error().description());
    }
}

// Collects the files behind the songs on the decks, both the song's own path and its video when
// that is a local file. The paths are resolved, as removeInboxEntriesExcept compares them with
// resolved Inbox paths.
std::set<std::string> QBTAppDelegate::filesHeldByDecks() const
{
    std::set<std::string> held;
    for (const platform::Value& entry : m_model.turntables()) {
        // An entry that is no deck gives null, and so does a deck without a song; both are
        // skipped.
        const auto* deck = entry.as<Turntable>();
        const auto song = deck ? deck->song() : nullptr;
        if (!song) continue;
        for (const std::string& path : {song->path(), song->videoURL().isFileURL() ? song->videoURL().path() : std::string()})
            if (!path.empty()) held.insert(resolved(path));
    }
    return held;
}

void QBTAppDelegate::removeInboxEntriesExcept(const std::string& inbox, const std::set<std::string>& kept)
{
    // A missing Inbox is an ordinary state and is not worth a warning.
    if (!platform::FileManager::exists(inbox)) return;
    const auto removed =
        platform::FileManager::removeFilesInside(inbox, [&kept](const std::string& path) { return kept.contains(resolved(path)); });
    if (!removed) platform::log("Warning: %@", removed.error().description());
}

// MARK: alerts and checks

bool QBTAppDelegate::anyDeckPlays() const
{
    // A missing deck counts as one that does not play.
    const auto plays = [](const platform::Ref<Turntable>& deck) { return deck && deck->isPlaying(); };
    return plays(m_model.turntable1()) || plays(m_model.turntable2());
}

bool QBTAppDelegate::canPromptForRating() const
{
    const platform::Defaults& defaults = platform::Defaults::standard();
    // One failed condition is enough to hold the prompt back. With split output on or a deck
    // playing the user is probably performing; with no version stored yet, or after a crash, the
    // answer is no as well.
    return !defaults.boolForKey(kSplitOutputSetting) && !anyDeckPlays() &&
           defaults.objectForKey(platform::Pomvelle::kCurrentVersionKey).isString() &&
           !platform::CrashReportClient::shared().didCrashInLastSession();
}

void QBTAppDelegate::showAlerts(bool launchedForNotification)
{
    // The model is a tablet while the program runs in its phone form. This also suppresses the
    // launch prompt further down, so the two do not appear together.
    const bool iPhoneOnIPad = QBDeviceInfo::modelID().starts_with("iPad") && QBDeviceInfo::iPhone();
    if (iPhoneOnIPad) {
        auto alert = platform::make<platform::AlertView>(localizedWithAppName("iPhoneOniPadTitle"),
                                                         localizedWithAppName("iPhoneOniPadMessage"), localized("Cancel"),
                                                         std::vector<std::string>{localized("Learn more")});
        alert->setTag(kIPhoneOnIPadAlertTag);
        alert->setDelegate(this);
        alert->show();
    }
    const bool mayPrompt = canPromptForRating();
    // The terms are tested from left to right, so the web check is started only when prompting is
    // allowed and no notification caused the launch. A check that did start holds back the prompt
    // below, as it may have a message of its own.
    const bool messageCheckStarted =
        mayPrompt && !launchedForNotification && QBTWebNotificationChecker::startCheckWithPushNotification(false);
    // Compares the stored version with the running one; after an update they differ, and this
    // launch does not prompt. It is read before appLaunched is told of the launch.
    const bool versionCounted = platform::Defaults::standard().stringForKey(platform::Pomvelle::kCurrentVersionKey) ==
                                platform::Pomvelle::bundleVersion();
    // The messages are added before appLaunched, so they are already known when it is told whether
    // it may prompt.
    setupSocialAlerts();
    platform::Pomvelle::appLaunched(!iPhoneOnIPad && mayPrompt && versionCounted && !launchedForNotification &&
                                    !messageCheckStarted);
    checkForWebPanel();
}

void QBTAppDelegate::setupSocialAlerts()
{
    // Guards against a second round, which would add the same messages again.
    if (m_socialAlertsAdded) return;
    m_socialAlertsAdded = true;
    platform::Pomvelle::addMessage(QBTCrossPromotionMessage::message());
    // Taken by reference from the table, because the messages keep the address of their entry; a
    // copy in the loop would be gone when they use it.
    for (const FollowService& service : kFollowServices) platform::Pomvelle::addMessage(followMessage(service));
}

void QBTAppDelegate::checkForWebPanel()
{
    // The handler is empty, as nothing here waits for the outcome.
    if (!anyDeckPlays()) QBTWebPanelChecker::startCheckWithCompletionHandler({});
}

// Answers whether the notification carried a badge above zero: a badge of 3 inside "aps" gives
// true. A null notification, a missing "aps" or a missing badge leaves the count at 0 and gives
// false.
bool QBTAppDelegate::clearNotifications(const platform::ValueDictionary* notification)
{
    std::int64_t badge = 0;
    if (notification) {
        if (const auto aps = notification->find("aps"); aps != notification->end() && aps->second.isDictionary()) {
            const platform::ValueDictionary& entries = aps->second.asDictionary();
            if (const auto count = entries.find("badge"); count != entries.end()) badge = count->second.toInt64();
        }
    }
    return badge > 0;
}

// Gathers the data sent along with a push endpoint. It is more than a getter: each call raises the
// stored launch count, so it should be called once per registration and not just to look at the
// values.
platform::ValueDictionary QBTAppDelegate::remoteNotificationCustomUserData()
{
    platform::ValueDictionary data{
        {"systemVersion", platform::SystemInfo::operatingSystemVersion()},
        {"deviceModelID", QBDeviceInfo::modelID()},
        {"deviceCores", static_cast<std::int64_t>(platform::DeviceProfile::current().coreCount)},
        {"deviceScreenScale", static_cast<double>(static_cast<float>(platform::Screen::mainScale()))},
        {"language", platform::SystemInfo::languageCode()},
        // No streaming-service session exists on the desktop yet.
        {"hasSpotify", false},
    };
    for (const auto& [scheme, installed] : QBAppUtilities::relatedAppsInstallStatus()) {
        // Hyphens become underscores so that the keys have one form: the scheme "my-app" is sent
        // as "has_my_app".
        std::string key = "has_" + scheme;
        std::replace(key.begin(), key.end(), '-', '_');
        data[key] = installed.toBool();
    }
    platform::Defaults& defaults = platform::Defaults::standard();
    // The new count is both sent and stored: a stored 4 puts 5 into the data and 5 into the
    // settings.
    const std::int64_t launches = defaults.integerForKey(kLaunchCountSetting) + 1;
    data["launchCount"] = launches;
    defaults.setIntegerForKey(launches, kLaunchCountSetting);
    return data;
}

void QBTAppDelegate::pushManagerDidRegister(const std::string& endpoint, const std::vector<std::string>& topics)
{
    platform::PushClient& push = platform::PushClient::shared();
    // Just the first topic is subscribed to; an empty list skips this, but the endpoint's data is
    // still updated.
    if (!topics.empty()) push.subscribeToTopic(topics.front());
    push.updateEndpointCustomUserData(endpoint, remoteNotificationCustomUserData());
}

void QBTAppDelegate::handleRemoteNotification(const platform::ValueDictionary& notification)
{
    clearNotifications(&notification);
    QBTWebNotificationChecker::startCheckWithPushNotification(true);
}

void QBTAppDelegate::showPrecueingHintIfNeeded()
{
    // The held alert doubles as the mark that the hint is already open, so a further activation
    // does not stack a second one on it.
    if (anyDeckPlays() || !platform::Defaults::standard().boolForKey(kSplitOutputSetting) || m_precueingHintAlert) return;
    m_precueingHintAlert = platform::make<platform::AlertView>(localized("precueingAlertTitle"), localized("precueingAlertMessage"),
                                                               localized("percueingOn"),
                                                               std::vector<std::string>{localized("percueingOff")});
    // The tag and the delegate are set before the alert is shown, so its answer finds its way to
    // the matching case in alertViewClickedButtonAtIndex.
    m_precueingHintAlert->setTag(kPrecueingHintAlertTag);
    m_precueingHintAlert->setDelegate(this);
    m_precueingHintAlert->show();
}

void QBTAppDelegate::showMixerNotDefaultAssignmentWarningPanel()
{
    auto alert = platform::make<platform::AlertView>(
        localized("CustomCrossfadeAssignmentAlertTitle"), localized("CustomCrossfadeAssignmentAlertMsg"),
        localized("CustomCrossfadeAssignmentKeep"), std::vector<std::string>{localized("CustomCrossfadeAssignmentReset")});
    // This alert is not kept in a member, so dismissAlertsAnimated does not close it; its answer
    // is recognised by the tag alone.
    alert->setTag(kCrossfadeAssignmentAlertTag);
    alert->setDelegate(this);
    alert->show();
}

void QBTAppDelegate::dismissAlertsAnimated(bool animated)
{
    if (!m_precueingHintAlert) return;
    // The member is emptied before the dismissal, whose click may come back to
    // alertViewClickedButtonAtIndex while this call is still running. The local reference keeps
    // the alert alive meanwhile.
    const platform::Ref<platform::AlertView> alert = std::exchange(m_precueingHintAlert, nullptr);
    // Closing by the cancel button keeps the split output setting, as only the other button
    // switches it off.
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), animated);
}

void QBTAppDelegate::alertViewClickedButtonAtIndex(platform::AlertView& alert, std::int64_t index)
{
    // The three alerts handled here each have a cancel button and one other, so this one test
    // tells the two answers apart.
    const bool firstOther = index == alert.firstOtherButtonIndex();
    switch (alert.tag()) {
    case kIPhoneOnIPadAlertTag:
        // No tablet edition to send the user to on a desktop; the choice is counted.
        if (firstOther) QBTAnalyticsController::logEvent(15);
        break;
    case kPrecueingHintAlertTag:
        // The other button turns split output off, which also stops the hint from appearing at
        // later activations.
        if (firstOther) platform::Defaults::standard().setBoolForKey(false, kSplitOutputSetting);
        // Compared first, so the answer to an older hint does not clear a newer one.
        if (m_precueingHintAlert.get() == &alert) m_precueingHintAlert = nullptr;
        break;
    case kCrossfadeAssignmentAlertTag:
        if (firstOther) {
            // The model may have no mixer, in which case the reset is dropped.
            if (const auto mixer = m_model.mixer()) mixer->resetDefaultCrossfadeAssignment();
        }
        break;
    default: break;
    }
}
