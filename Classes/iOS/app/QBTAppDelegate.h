#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/ApplicationDelegate.h"

#include <memory>
#include <set>
#include <string>

class DJModel;
class DJTStateRestorer;
class QBObjectFactory;
class QBTWindow;

namespace platform {
class ApplicationHost;
class MprisService;
}  // namespace platform

/// The application delegate: runs the launch once (theme, data folder, recordings list,
/// control model, controllers, binders, outside services, main window, analytics, the state
/// restorer), posts "QBTApplicationDidBecomeActive" and "QBTApplicationWillResignActive",
/// hands a quick action kept from the launch over on the first activation, removes handed-over
/// files that no deck holds when the program goes to the background, and opens files handed
/// over on the inactive deck. Main thread.
class QBTAppDelegate : public platform::Object, public platform::ApplicationDelegate {
    QB_OBJECT(QBTAppDelegate)
public:
    static inline const std::string kDidBecomeActiveNotification = "QBTApplicationDidBecomeActive";
    static inline const std::string kWillResignActiveNotification = "QBTApplicationWillResignActive";
    static inline const std::string kCrashReportIdentifierSetting = "QBCrashReportAppIdentifier";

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
    bool applicationOpenURL(const platform::URL& url, const std::string& sourceApplication,
                            const platform::Value& annotation) override;
    bool applicationPerformActionForShortcutItem(const std::string& type) override;

    bool appDidFinishLaunching() const noexcept { return m_appDidFinishLaunching; }
    const platform::Ref<QBTWindow>& window() const noexcept { return m_window; }
    const std::string& launchedShortcutItem() const noexcept { return m_launchedShortcutItem; }
    const std::string& documentsFolder() const noexcept { return m_documentsFolder; }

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
    /// Removes every entry of `inbox` whose resolved path is not in `kept`, then the folders
    /// left empty, deepest first; errors are ignored.
    static void removeInboxEntriesExcept(const std::string& inbox, const std::set<std::string>& kept);

private:
    platform::ApplicationHost* m_host;
    DJModel& m_model;
    std::string m_documentsFolder;
    QBObjectFactory& m_factory;
    bool m_didFinishLaunchingWasCalled = false;
    bool m_appDidFinishLaunching = false;
    platform::Ref<QBTWindow> m_window;
    std::string m_launchedShortcutItem;
    platform::Ref<DJTStateRestorer> m_stateRestorer;
    std::unique_ptr<platform::MprisService> m_mediaPlayer;
};
