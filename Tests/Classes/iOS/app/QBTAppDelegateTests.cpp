#include "Classes/iOS/app/QBTAppDelegate.h"

#include "Classes/audio/QBRecordingLibrary.h"
#include "Classes/core/QBObjectFactory.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/CrashReportClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/ApplicationStateMapper.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Takes the loads the delegate asks for.
class RecordingLoader : public platform::Object, public QBSongLoaderCommands {
public:
    bool copyAudioFile(const std::string&) override { return false; }
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                 bool showingErrors) override
    {
        loads.emplace_back(mediaObject.asURL().path(), turntable.turntableNumber());
        EXPECT_TRUE(showingErrors);
    }
    std::vector<std::pair<std::string, int>> loads;
};

class QBTAppDelegateTest : public ::testing::Test {
protected:
    QBTAppDelegateTest()
    {
        model->init();
        fs::create_directories(documents);
    }
    ~QBTAppDelegateTest() override { QBSongLoaderCommands::applicationLoader() = nullptr; }

    void touch(const std::string& relative, const std::string& text = "x")
    {
        fs::create_directories(fs::path(documents + "/" + relative).parent_path());
        std::ofstream(documents + "/" + relative) << text;
    }
    bool exists(const std::string& relative) const { return fs::exists(fs::symlink_status(documents + "/" + relative)); }

    qbtest::TemporaryFolder folder;
    const std::string documents = folder.pathOf("Documents");
    platform::Ref<DJModel> model = platform::make<DJModel>();
    QBObjectFactory factory{{}};
    platform::Ref<QBTAppDelegate> delegate = platform::make<QBTAppDelegate>(nullptr, *model, documents, factory);
};

TEST_F(QBTAppDelegateTest, LaunchesOnceMakingTheDataFolderAndTheRecordingsList)
{
    platform::CrashReportClient::shared().record().clear();
    EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions({}));
    EXPECT_TRUE(delegate->appDidFinishLaunching());
    EXPECT_TRUE(fs::is_directory(documents + "/.corvandine"));
    EXPECT_TRUE(platform::FileManager::exists(QBRecordingLibrary::sharedLibrary()->listPath()));
    EXPECT_TRUE(factory.isDone());
    EXPECT_EQ(platform::CrashReportClient::shared().record().calls(),
              (std::vector<std::string>{"configure", "disableUpdateManager", "start", "authenticateInstallation"}));

    platform::LogCapture log;
    touch("late:name.wav");
    EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions({}));
    EXPECT_TRUE(log.contains("WARNING: didFinishLaunching called more than once (ignored)"));
    EXPECT_TRUE(exists("late:name.wav"));   // nothing of the launch ran again
}

TEST_F(QBTAppDelegateTest, ReplacesColonsAtTheTopOfDocumentsOnly)
{
    touch("Mix 12:30:15.m4a");
    touch("sub/a:b.wav");
    platform::LogCapture log;
    delegate->renameRecordings();
    EXPECT_TRUE(exists("Mix 12.30.15.m4a"));
    EXPECT_FALSE(exists("Mix 12:30:15.m4a"));
    EXPECT_TRUE(exists("sub/a:b.wav"));
    EXPECT_TRUE(log.contains("Renamed 'Mix 12:30:15.m4a' to 'Mix 12.30.15.m4a'"));
}

TEST_F(QBTAppDelegateTest, AVisibleDataFolderBecomesTheHiddenOneButAFileStays)
{
    touch("corvandine/Recordings.plist");
    delegate->moveDataFolder();
    EXPECT_TRUE(exists(".corvandine/Recordings.plist"));
    EXPECT_FALSE(exists("corvandine"));

    fs::remove_all(documents + "/.corvandine");
    touch("corvandine");
    delegate->moveDataFolder();
    EXPECT_TRUE(fs::is_regular_file(documents + "/corvandine"));
    EXPECT_FALSE(exists(".corvandine"));
}

TEST_F(QBTAppDelegateTest, AQuickActionOfTheLaunchIsHandedOverOnTheFirstActivationOnly)
{
    const bool wasAutomix = model->automix();
    EXPECT_FALSE(delegate->applicationDidFinishLaunchingWithOptions(
        {{platform::ApplicationDelegate::kLaunchOptionsShortcutItemKey, "DJTQuickActionAutomix"}}));
    EXPECT_EQ(delegate->launchedShortcutItem(), "DJTQuickActionAutomix");
    EXPECT_EQ(model->automix(), wasAutomix);
    // The quick actions controller works on the shared model; this delegate's model is its own.
    DJModel& shared = DJModel::sharedDJModel();
    const bool sharedBefore = shared.automix();
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(delegate->launchedShortcutItem().empty());
    EXPECT_EQ(shared.automix(), !sharedBefore);
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(shared.automix(), !sharedBefore);
    shared.setAutomix(sharedBefore);
}

TEST_F(QBTAppDelegateTest, StatesPostTheDelegatesNotificationsAfterItsOwnWork)
{
    platform::ApplicationStateMapper states;
    std::vector<std::string> seen;
    states.addEventListener([&](platform::ApplicationEvent event) {
        if (event == platform::ApplicationEvent::didBecomeActive) delegate->applicationDidBecomeActive();
        if (event == platform::ApplicationEvent::willResignActive) delegate->applicationWillResignActive();
        seen.push_back(event == platform::ApplicationEvent::didBecomeActive ? "delegate active" : "delegate other");
    });
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<platform::NotificationCenter::Token> tokens;
    for (const std::string& name : {QBTAppDelegate::kDidBecomeActiveNotification, QBTAppDelegate::kWillResignActiveNotification,
                                    std::string("ApplicationDidActivate"), std::string("ApplicationWillResignActive")})
        tokens.push_back(center.addObserver(name, nullptr, [&](const platform::Notification& notification) {
            EXPECT_TRUE(notification.name.starts_with("Application") || notification.object.get() == delegate.get());
            seen.push_back(notification.name);
        }));
    states.windowFocusChanged(true);
    states.windowFocusChanged(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"QBTApplicationDidBecomeActive", "delegate active", "ApplicationDidActivate",
                                              "QBTApplicationWillResignActive", "delegate other",
                                              "ApplicationWillResignActive"}));
}

TEST_F(QBTAppDelegateTest, OpensFileURLsOnTheInactiveDeckAndAnswersOtherURLs)
{
    const auto loader = platform::make<RecordingLoader>();
    QBSongLoaderCommands::applicationLoader() = loader.get();
    touch("tone.wav");
    const platform::URL tone = platform::URL::fileURL(documents + "/tone.wav");
    EXPECT_TRUE(delegate->applicationOpenURL(tone, "command line", platform::Value()));
    ASSERT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(loader->loads[0].first, documents + "/tone.wav");
    EXPECT_EQ(loader->loads[0].second, model->inactiveTurntable()->turntableNumber());

    EXPECT_FALSE(delegate->applicationOpenURL(platform::URL::fromString("hamster://auth?code=1"), "browser", platform::Value()));
    EXPECT_TRUE(delegate->applicationOpenURL(platform::URL::fromString("quib:"), "browser", platform::Value()));
    EXPECT_FALSE(delegate->applicationOpenURL(platform::URL::fromString("quib://host/path"), "browser", platform::Value()));
    EXPECT_EQ(loader->loads.size(), 1u);
}

class QBTAppDelegateInboxTest : public QBTAppDelegateTest {
protected:
    std::string inbox() const { return documents + "/Inbox"; }
    void hold(int deck, const std::string& path) { model->turntableNumber(deck)->song()->setPath(path); }
};

TEST_F(QBTAppDelegateInboxTest, KeepsWhatADeckHoldsAlsoThroughALinkAndRemovesTheRest)
{
    touch("Inbox/kept.wav");
    touch("Inbox/gone.wav");
    touch("Inbox/sub/kept in folder.mp3");
    touch("Inbox/sub/gone too.mp3");
    touch("Inbox/empty/deeper/gone.aif");
    touch("Inbox/target.wav");
    touch("elsewhere.wav");
    fs::create_symlink(documents + "/Inbox/target.wav", documents + "/link.wav");           // the deck holds a link
    fs::create_symlink(documents + "/elsewhere.wav", documents + "/Inbox/link to kept.wav"); // the inbox holds a link
    fs::create_symlink(documents + "/missing.wav", documents + "/Inbox/dangling.wav");
    hold(1, documents + "/Inbox/kept.wav");
    hold(2, documents + "/link.wav");
    const auto heldByDecks = delegate->filesHeldByDecks();
    std::set<std::string> held = heldByDecks;
    held.insert(fs::canonical(documents + "/Inbox/sub/kept in folder.mp3").string());
    held.insert(fs::canonical(documents + "/elsewhere.wav").string());
    QBTAppDelegate::removeInboxEntriesExcept(inbox(), held);

    EXPECT_TRUE(exists("Inbox/kept.wav"));
    EXPECT_TRUE(exists("Inbox/target.wav"));
    EXPECT_TRUE(exists("Inbox/sub/kept in folder.mp3"));
    EXPECT_TRUE(exists("Inbox/link to kept.wav"));
    EXPECT_FALSE(exists("Inbox/gone.wav"));
    EXPECT_FALSE(exists("Inbox/sub/gone too.mp3"));
    EXPECT_FALSE(exists("Inbox/dangling.wav"));
    EXPECT_FALSE(exists("Inbox/empty"));
    EXPECT_TRUE(exists("Inbox"));
    EXPECT_TRUE(exists("elsewhere.wav"));   // a link's target outside is never touched
}

TEST_F(QBTAppDelegateInboxTest, GoingToTheBackgroundCleansTheInbox)
{
    touch("Inbox/kept.wav");
    touch("Inbox/gone.wav");
    hold(2, documents + "/Inbox/kept.wav");
    delegate->applicationDidEnterBackground();
    EXPECT_TRUE(exists("Inbox/kept.wav"));
    EXPECT_FALSE(exists("Inbox/gone.wav"));
}

}  // namespace
