#include "Classes/iOS/app/QBTAppDelegate.h"

#include "Classes/audio/QBRecordingLibrary.h"
#include "Classes/core/QBObjectFactory.h"
#include "Classes/audio/Mixer.h"
#include "Classes/core/QBTWebNotificationChecker.h"
#include "Classes/core/QBTWebPanelChecker.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/CrashReportClient.h"
#include "Platform/Services/Pomvelle.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UI/ApplicationStateMapper.h"

#include "Support/AlertViewRecorder.h"
#include "Support/MainLoopWaiter.h"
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

namespace {

// Alerts go to a recorder; the split-output setting and the rating version are put back.
class QBTAppDelegateAlertTest : public QBTAppDelegateTest {
protected:
    QBTAppDelegateAlertTest() { platform::AlertPresenter::installed() = alerts.get(); }
    ~QBTAppDelegateAlertTest() override
    {
        platform::AlertPresenter::installed() = nullptr;
        platform::Defaults::standard().removeObjectForKey("DJTSplitOutput");
        platform::Defaults::standard().removeObjectForKey(platform::Pomvelle::kCurrentVersionKey);
    }
    void setSplitOutput(bool on) { platform::Defaults::standard().setBoolForKey(on, "DJTSplitOutput"); }
    void play(int deck, bool playing)
    {
        model->turntableNumber(deck)->song()->setLoadingSuccess(true);
        model->turntableNumber(deck)->setIsPlaying(playing);
        ASSERT_EQ(model->turntableNumber(deck)->isPlaying(), playing);
    }

    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

struct PrecueingHintCase {
    const char* name;
    bool splitOutput;
    int playingDeck;   // 0: none
    bool shown;
};

class QBTAppDelegatePrecueingHintTest : public QBTAppDelegateAlertTest,
                                        public ::testing::WithParamInterface<PrecueingHintCase> {};

TEST_P(QBTAppDelegatePrecueingHintTest, BecomingActiveShowsTheHintOnlyWithSplitOutputAndSilentDecks)
{
    const PrecueingHintCase& c = GetParam();
    setSplitOutput(c.splitOutput);
    if (c.playingDeck) play(c.playingDeck, true);
    delegate->applicationDidBecomeActive();
    delegate->applicationDidBecomeActive();   // never a second hint while one shows
    ASSERT_EQ(alerts->shown.size(), c.shown ? 1u : 0u);
    if (!c.shown) return;
    EXPECT_EQ(alerts->shown[0]->tag(), QBTAppDelegate::kPrecueingHintAlertTag);
    EXPECT_EQ(alerts->shown[0]->title(), "Pre-Cueing");
    EXPECT_EQ(delegate->precueingHintAlert(), alerts->shown[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, QBTAppDelegatePrecueingHintTest,
                         ::testing::Values(PrecueingHintCase{"SplitOutputSilent", true, 0, true},
                                           PrecueingHintCase{"NoSplitOutput", false, 0, false},
                                           PrecueingHintCase{"Deck1Plays", true, 1, false},
                                           PrecueingHintCase{"Deck2Plays", true, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QBTAppDelegateAlertTest, TheHintsAnswerTurnsSplitOutputOffAndResigningTakesItAwayUnanswered)
{
    setSplitOutput(true);
    delegate->applicationDidBecomeActive();
    ASSERT_EQ(alerts->shown.size(), 1u);
    alerts->shown[0]->clickButtonAtIndex(alerts->shown[0]->firstOtherButtonIndex());   // "percueingOff"
    EXPECT_FALSE(platform::Defaults::standard().boolForKey("DJTSplitOutput"));
    EXPECT_EQ(delegate->precueingHintAlert(), nullptr);

    setSplitOutput(true);
    delegate->applicationDidBecomeActive();
    ASSERT_EQ(alerts->shown.size(), 2u);
    delegate->applicationWillResignActive();
    ASSERT_EQ(alerts->dismissed.size(), 2u);
    EXPECT_EQ(alerts->dismissed[1], alerts->shown[1]);
    EXPECT_TRUE(platform::Defaults::standard().boolForKey("DJTSplitOutput"));
    EXPECT_EQ(delegate->precueingHintAlert(), nullptr);
}

TEST_F(QBTAppDelegateAlertTest, TheCrossfaderAlertResetsTheAssignmentOnlyWhenAsked)
{
    const auto mixer = model->mixer();
    for (const bool reset : {false, true}) {
        mixer->setCrossfadeAssignment(2, 1);
        mixer->setCrossfadeAssignment(1, 2);
        delegate->showMixerNotDefaultAssignmentWarningPanel();
        const auto alert = alerts->shown.back();
        EXPECT_EQ(alert->tag(), QBTAppDelegate::kCrossfadeAssignmentAlertTag);
        alert->clickButtonAtIndex(reset ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex());
        EXPECT_EQ(mixer->isDefaultTwoDeckCrossfadeAssignment(), reset) << "reset " << reset;
    }
}

TEST_F(QBTAppDelegateAlertTest, TheLaunchsPromptsFollowOnALaterTurnAndWaitForSilentDecks)
{
    const int panelChecks = QBTWebPanelChecker::checksStarted();
    const std::int64_t uses = platform::Pomvelle::useCount();
    delegate->applicationDidFinishLaunchingWithOptions({});
    EXPECT_EQ(platform::Pomvelle::useCount(), uses);   // not yet: on a later turn of the loop
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return platform::Pomvelle::useCount() == uses + 1; }));
    EXPECT_EQ(QBTWebPanelChecker::checksStarted(), panelChecks + 1);
    EXPECT_EQ(platform::Defaults::standard().stringForKey(platform::Pomvelle::kCurrentVersionKey),
              platform::Pomvelle::bundleVersion());
    EXPECT_TRUE(alerts->shown.empty());   // no tablet edition to point to

    // A counted version and silent decks may prompt, so the web message is checked for.
    const int messageChecks = QBTWebNotificationChecker::checksRequested();
    EXPECT_TRUE(delegate->canPromptForRating());
    delegate->showAlerts(false);
    EXPECT_EQ(QBTWebNotificationChecker::checksRequested(), messageChecks + 1);
    delegate->showAlerts(true);   // a launch for a notification checks with the push instead
    EXPECT_EQ(QBTWebNotificationChecker::checksRequested(), messageChecks + 1);

    play(2, true);
    EXPECT_FALSE(delegate->canPromptForRating());
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(QBTWebPanelChecker::checksStarted(), panelChecks + 3);   // the two showAlerts, not the foreground
    EXPECT_EQ(platform::Pomvelle::useCount(), uses + 4);
    play(2, false);
    setSplitOutput(true);
    EXPECT_FALSE(delegate->canPromptForRating());
}

TEST_F(QBTAppDelegateAlertTest, ANotificationsBadgeCountsOnlyAboveZero)
{
    const auto withBadge = [](platform::Value badge) {
        return platform::ValueDictionary{{"aps", platform::ValueDictionary{{"badge", std::move(badge)}}}};
    };
    EXPECT_FALSE(delegate->clearNotifications(nullptr));
    const platform::ValueDictionary empty;
    EXPECT_FALSE(delegate->clearNotifications(&empty));
    const auto zero = withBadge(0);
    EXPECT_FALSE(delegate->clearNotifications(&zero));
    const auto three = withBadge(3);
    EXPECT_TRUE(delegate->clearNotifications(&three));
    const int messageChecks = QBTWebNotificationChecker::checksRequested();
    delegate->handleRemoteNotification(three);
    EXPECT_EQ(QBTWebNotificationChecker::checksRequested(), messageChecks + 1);
}

}  // namespace
