#include "Classes/iOS/app/QBTAppDelegate.h"

#include "Classes/audio/QBRecordingLibrary.h"
#include "Classes/core/QBAppUtilities.h"
#include "Classes/core/QBObjectFactory.h"
#include "Classes/core/QBSingletonController.h"
#include "Classes/core/QBTAnalyticsController.h"
#include "Classes/core/QBTModelBinder.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/iOS/app/DJTQuickActionsController.h"
#include "Classes/iOS/app/QBTWindow.h"
#include "Classes/iOS/screens/DJTSongLoader.h"
#include "Classes/iOS/kit/DJTThemeManager.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBTMidiModelController.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTDefaults.h"
#include "Classes/model/DJTLocalNotificationsController.h"
#include "Classes/model/DJTStateRestorer.h"
#include "Classes/model/QBAudioController.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Media/MprisService.h"
#include "Platform/Media/NowPlayingInfoCenter.h"
#include "Platform/Media/RemoteCommandCenter.h"
#include "Platform/Services/CrashReportClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/ApplicationHost.h"

#include <algorithm>

namespace {

constexpr const char* kDataFolderName = ".corvandine";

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

bool QBTAppDelegate::applicationDidFinishLaunchingWithOptions(const platform::ValueDictionary& options)
{
    if (m_didFinishLaunchingWasCalled) {
        platform::log("WARNING: didFinishLaunching called more than once (ignored)");
        return true;
    }
    m_didFinishLaunchingWasCalled = true;

    DJTThemeManager::sharedManager().restoreTheme();
    m_window = platform::make<QBTWindow>();
    m_window->setTintColor(platform::Color::hsb(0.6111111111111112, 0.7, 1.0, 1.0));
    moveDataFolder();
    renameRecordings();
    QBAppUtilities::createFolderIfItDoesNotExist(platform::paths::join(m_documentsFolder, kDataFolderName));
    QBRecordingLibrary::sharedLibrary()->createRecordingsPlistIfNecessary();
    QBMidiModel& midiModel = QBMidiModel::applicationMidiModel();
    midiModel.setUserInfo({{"autodetectSpinning", false}, {"rampingSpinningThreshold", 0.0}});
    m_factory.createAll();
    QBSingletonController::registerSharedInstanceForClass(platform::make<QBTMidiModelController>(m_model, midiModel),
                                                          QBTMidiModelController::staticClassInfo());
    QBSingletonController::registerSharedInstanceForClass(
        platform::make<QBTModelBinder>(platform::retained(static_cast<platform::Object*>(&m_model))),
        QBTModelBinder::staticClassInfo());

    platform::CrashReportClient& crashReports = platform::CrashReportClient::shared();
    crashReports.configure(platform::Defaults::standard().stringForKey(kCrashReportIdentifierSetting));
    crashReports.disableUpdateManager();
    crashReports.start();
    crashReports.authenticateInstallation();

    initializeApplicationView();
    startDesktopServices();

    platform::PushClient::shared().start();
    platform::PushClient::shared().registerTopics({});
    QBTAnalyticsController::registerForAnalyticsOnAppDidFinishLaunchingWithOptions(options);

    // Handed-over files and the restored decks load through the song loader, which installs itself.
    DJTSongLoader::sharedInstance();

    // Each deck's track and position are saved from now on and come back once the audio is up.
    m_stateRestorer = platform::make<DJTStateRestorer>(m_model, platform::Defaults::standard());
    if (m_model.audioSetupInitialized()) {
        m_stateRestorer->restoreState();
    } else {
        auto once = std::make_shared<platform::Observation>();
        *once = m_model.observe(platform::KeyPath("audioSetupInitialized"), platform::Observe::newValue,
                                [restorer = platform::Weak<DJTStateRestorer>(m_stateRestorer.get()), once](const platform::Change& change) {
                                    if (!change.newValue.toBool()) return;
                                    if (const auto strong = restorer.lock()) strong->restoreState();
                                    once->reset();
                                });
    }

    m_appDidFinishLaunching = true;
    if (const auto item = options.find(kLaunchOptionsShortcutItemKey); item != options.end() && item->second.isString()) {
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
    platform::ApplicationHost* host = m_host;
    m_mediaPlayer = std::make_unique<platform::MprisService>(
        platform::NowPlayingInfoCenter::defaultCenter(), platform::RemoteCommandCenter::shared(),
        platform::MprisService::Actions{[host] { host->raise(); }, [host] { host->quit(); },
                                        [host](const platform::URL& url) { host->openURL(url, "media player"); }});
    m_mediaPlayer->start();
}

void QBTAppDelegate::initializeApplicationView()
{
    if (!m_host || !m_window) return;
    // Until the main screen exists, its first show is the window's.
    m_host->showMainWindow(m_window, QBAppUtilities::appName(), [] {
        platform::NotificationCenter::defaultCenter().post(std::string(QBApplicationDidShowMainWindow), nullptr);
    });
}

void QBTAppDelegate::applicationDidBecomeActive()
{
    platform::NotificationCenter::defaultCenter().post(kDidBecomeActiveNotification, this);
    if (!m_launchedShortcutItem.empty()) {
        const std::string item = std::exchange(m_launchedShortcutItem, std::string());
        applicationPerformActionForShortcutItem(item);
    }
}

void QBTAppDelegate::applicationWillResignActive()
{
    platform::NotificationCenter::defaultCenter().post(kWillResignActiveNotification, this);
}

void QBTAppDelegate::applicationDidEnterBackground()
{
    removeInboxEntriesExcept(platform::paths::join(m_documentsFolder, "Inbox"), filesHeldByDecks());
}

bool QBTAppDelegate::applicationOpenURL(const platform::URL& url, const std::string& sourceApplication,
                                        const platform::Value& annotation)
{
    if (url.isFileURL()) {
        platform::log("Open '%@' from %@ (annotation: %@)", url.lastPathComponent(), sourceApplication, annotation);
        const auto deck = m_model.inactiveTurntable();
        const auto loader = QBSongLoaderCommands::applicationLoader().lock();
        if (!loader || !deck) {
            platform::log("Cannot open '%@': no song loader", url.lastPathComponent());
            return true;
        }
        loader->loadMediaObjectOnTurntableShowingErrors(platform::Value(url), *deck, true);
        return true;
    }
    if (url.scheme().starts_with("ha")) return platform::CrashReportClient::shared().handleOpenURL(url, sourceApplication);
    return url.path().empty();
}

bool QBTAppDelegate::applicationPerformActionForShortcutItem(const std::string& type)
{
    return DJTQuickActionsController::sharedInstance().handleShortcutItem(type);
}

void QBTAppDelegate::moveDataFolder()
{
    const std::string hidden = platform::paths::join(m_documentsFolder, kDataFolderName);
    const std::string visible = platform::paths::join(m_documentsFolder, std::string(kDataFolderName).substr(1));
    if (!platform::FileManager::isFolder(visible)) return;
    if (const auto moved = platform::FileManager::move(visible, hidden); !moved)
        platform::log("Error: %@", moved.error().description());
}

void QBTAppDelegate::renameRecordings()
{
    const auto names = platform::FileManager::contentsOfFolder(m_documentsFolder);
    if (!names) {
        platform::log("Error: %@", names.error().description());
        return;
    }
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

std::set<std::string> QBTAppDelegate::filesHeldByDecks() const
{
    std::set<std::string> held;
    for (const platform::Value& entry : m_model.turntables()) {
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
    const auto entries = platform::FileManager::walk(inbox);
    if (!entries) return;
    std::vector<std::string> folders;
    for (const std::string& relative : *entries) {
        const std::string path = platform::paths::join(inbox, relative);
        const auto attributes = platform::FileManager::attributes(path);
        if (attributes && attributes->isFolder && !attributes->isSymbolicLink) {
            folders.push_back(path);
            continue;
        }
        if (!kept.contains(resolved(path))) (void)platform::FileManager::remove(path);
    }
    // Deepest first, so a folder whose subfolders went empty goes too; a kept file keeps its folders.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    for (const std::string& folder : folders) {
        const auto contents = platform::FileManager::contentsOfFolder(folder);
        if (contents && contents->empty()) (void)platform::FileManager::remove(folder);
    }
}
