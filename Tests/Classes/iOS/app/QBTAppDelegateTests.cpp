/*
 * Checks the work of the application delegate over the life of the program: the launch, changes of
 * state, opened URLs, quick actions, cleaning the inbox, prompts, push registration and popovers.
 * The fixtures build on one another: the base gives a delegate with its own model and a temporary
 * documents folder, and the derived ones add decks that hold files or an alert recorder. Much of
 * what is checked lives in process-wide objects such as the defaults, the alert presenter and the
 * service clients. Tests therefore compare against a starting count, clear the records first, or
 * remove their settings at the end.
 */
#include "Classes/iOS/app/QBTAppDelegate.h"

#include "Classes/libraries/QBRecordingLibrary.h"
#include "Classes/core/QBObjectFactory.h"
#include "Classes/core/Mixer.h"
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
#include "Platform/UI/Pomvelle.h"
#include "Platform/Services/PushClient.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/UI/ApplicationStateMapper.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Window.h"

#include "Support/AlertViewRecorder.h"
#include "Support/AutomixRig.h"
#include "Support/FakeDesktop.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/SharedDecks.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Takes the loads the delegate asks for.
class RecordingLoader : public platform::Object, public QBSongLoaderCommands {
public:
    // Refuses each copy; these tests only look at the loads.
    bool copyAudioFile(const std::string&) override { return false; }
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& mediaObject, Turntable& turntable,
                                                 bool showingErrors) override
    {
        // Notes the file path and the deck number and loads nothing, so the deck's song does not
        // change.
        loads.emplace_back(mediaObject.asURL().path(), turntable.turntableNumber());
        // A load that hides its errors fails the test, whichever test asked for it.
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
    // Empties the process-wide loader slot, so that a recorder installed by one test is not called
    // during the next.
    ~QBTAppDelegateTest() override { QBSongLoaderCommands::applicationLoader() = nullptr; }

    // Writes a small file below the documents folder and makes its parent folders as needed. The
    // stream is a temporary and closes at the end of its statement, so the file is complete when
    // the call returns.
    void touch(const std::string& relative, const std::string& text = "x")
    {
        fs::create_directories(fs::path(documents + "/" + relative).parent_path());
        std::ofstream(documents + "/" + relative) << text;
    }
    // Looks at the entry itself and does not follow a link, so a link whose target is missing
    // still counts as existing.
    bool exists(const std::string& relative) const { return fs::exists(fs::symlink_status(documents + "/" + relative)); }

    // The order of the members matters: the folder gives the path, and the delegate is built from
    // the model, the path and the factory, so it comes last and is destroyed first.
    qbtest::TemporaryFolder folder;
    const std::string documents = folder.pathOf("Documents");
    platform::Ref<DJModel> model = platform::make<DJModel>();
    QBObjectFactory factory{{}};
    platform::Ref<QBTAppDelegate> delegate = platform::make<QBTAppDelegate>(nullptr, *model, documents, factory);
};

TEST_F(QBTAppDelegateTest, LaunchesOnceMakingTheDataFolderAndTheRecordingsList)
{
    // The client is shared by the whole process. Clearing its record makes the list below hold the
    // calls of this launch only.
    platform::CrashReportClient::shared().record().clear();
    EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions({}));
    EXPECT_TRUE(delegate->appDidFinishLaunching());
    EXPECT_TRUE(fs::is_directory(documents + "/.corvandine"));
    EXPECT_TRUE(platform::FileManager::exists(QBRecordingLibrary::sharedLibrary()->listPath()));
    EXPECT_TRUE(factory.isDone());
    EXPECT_EQ(platform::CrashReportClient::shared().record().calls(),
              (std::vector<std::string>{"configure", "disableUpdateManager", "start", "authenticateInstallation"}));

    platform::LogCapture log;
    // The colon makes this file a probe: renameRecordings would turn it into a dot, so an
    // unchanged name shows that this step did not run again.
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
    // Each colon in a name becomes a dot, so "12:30:15" turns into "12.30.15". Folders are not
    // entered, which is why the file in "sub" keeps its colon.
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

    // The second half needs an empty place: with the hidden folder gone, only the type of the
    // visible entry, now a regular file, can keep the move from happening.
    fs::remove_all(documents + "/.corvandine");
    touch("corvandine");
    delegate->moveDataFolder();
    EXPECT_TRUE(fs::is_regular_file(documents + "/corvandine"));
    EXPECT_FALSE(exists(".corvandine"));
}

TEST_F(QBTAppDelegateTest, AQuickActionOfTheLaunchIsHandedOverOnTheFirstActivationOnly)
{
    // The launch must store the action without running it, so automix is compared before and
    // after. The launch returns false here, where a launch without an action returns true.
    const bool wasAutomix = model->automix();
    EXPECT_FALSE(delegate->applicationDidFinishLaunchingWithOptions(
        {{platform::ApplicationDelegate::kLaunchOptionsShortcutItemKey, "DJTQuickActionAutomix"}}));
    EXPECT_EQ(delegate->launchedShortcutItem(), "DJTQuickActionAutomix");
    EXPECT_EQ(model->automix(), wasAutomix);
    // The quick actions controller works on the shared model and its automix; this delegate's
    // model is its own.
    DJModel& shared = DJModel::sharedDJModel();
    // Automix starts switched off, so finding it on later can only come from the stored action.
    shared.setAutomix(false);
    {
        // The rig lives in its own block, so it is gone before the shared decks are emptied. The
        // queued song is needed because automix does not start without one.
        qbtest::AutomixRig automix(shared);
        automix.queueUp({"A"});
        delegate->applicationDidBecomeActive();
        EXPECT_TRUE(delegate->launchedShortcutItem().empty());
        EXPECT_TRUE(shared.automix());
        delegate->applicationDidBecomeActive();   // handed over again, it would stop automix
        EXPECT_TRUE(shared.automix());
    }
    // The shared model outlives this test, so what automix loaded is cleared from its decks for
    // the tests that follow.
    qbtest::emptySharedDecks();
}

TEST_F(QBTAppDelegateTest, StatesPostTheDelegatesNotificationsAfterItsOwnWork)
{
    platform::ApplicationStateMapper states;
    std::vector<std::string> seen;
    states.addEventListener([&](platform::ApplicationEvent event) {
        // The delegate is called before the listener writes its own entry, so a notification the
        // delegate posts during the call comes ahead of "delegate active" in the list.
        if (event == platform::ApplicationEvent::didBecomeActive) delegate->applicationDidBecomeActive();
        if (event == platform::ApplicationEvent::willResignActive) delegate->applicationWillResignActive();
        seen.push_back(event == platform::ApplicationEvent::didBecomeActive ? "delegate active" : "delegate other");
    });
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<platform::NotificationCenter::Token> tokens;
    for (const std::string& name : {QBTAppDelegate::kDidBecomeActiveNotification, QBTAppDelegate::kWillResignActiveNotification,
                                    std::string("ApplicationDidActivate"), std::string("ApplicationWillResignActive")})
        tokens.push_back(center.addObserver(name, nullptr, [&](const platform::Notification& notification) {
            // Names that begin with "Application" may have any sender. The delegate's own names
            // begin with "QBT", so for those the sender must be the delegate.
            EXPECT_TRUE(notification.name.starts_with("Application") || notification.object.get() == delegate.get());
            seen.push_back(notification.name);
        }));
    states.windowFocusChanged(true);
    states.windowFocusChanged(false);
    // For both changes the order is the same: the delegate's notification, the end of its call,
    // then the mapper's notification. Listeners to the last one can rely on the delegate's work
    // being done.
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
    // Before the audio is set up no deck takes the file: it waits for the audio.
    model->setAudioSetupInitialized(false);
    // True means that the URL was accepted, not that it was loaded; the loader has still seen
    // nothing.
    EXPECT_TRUE(delegate->applicationOpenURL(tone, "command line", platform::Value()));
    EXPECT_TRUE(loader->loads.empty());
    model->setAudioSetupInitialized(true);
    // The waiting load comes through the main loop and not inside the setter, so the loop has to
    // run until it arrives.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !loader->loads.empty(); }));
    ASSERT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(loader->loads[0].first, documents + "/tone.wav");
    // The inactive deck takes the file, so the one in use is not replaced.
    EXPECT_EQ(loader->loads[0].second, model->inactiveTurntable()->turntableNumber());

    // A foreign scheme is refused. Of the program's own scheme, the bare form is accepted and a
    // URL with a host and a path is refused. None of the three reaches the loader, so the count
    // stays at one.
    EXPECT_FALSE(delegate->applicationOpenURL(platform::URL::fromString("hamster://auth?code=1"), "browser", platform::Value()));
    EXPECT_TRUE(delegate->applicationOpenURL(platform::URL::fromString("quib:"), "browser", platform::Value()));
    EXPECT_FALSE(delegate->applicationOpenURL(platform::URL::fromString("quib://host/path"), "browser", platform::Value()));
    EXPECT_EQ(loader->loads.size(), 1u);
}

class QBTAppDelegateInboxTest : public QBTAppDelegateTest {
protected:
    std::string inbox() const { return documents + "/Inbox"; }
    // Sets only the path of the deck's song, with no load, which is all that filesHeldByDecks
    // needs to see the file as held.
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
    // The decks give only two of the held files. The other two are added by hand to cover a file
    // in a subfolder and one that an inbox link points to.
    std::set<std::string> held = heldByDecks;
    // Held files are named by their resolved paths. Deck 2 holds "link.wav", which resolves to
    // "Inbox/target.wav", and that is how the target survives although no deck names it.
    held.insert(fs::canonical(documents + "/Inbox/sub/kept in folder.mp3").string());
    held.insert(fs::canonical(documents + "/elsewhere.wav").string());
    QBTAppDelegate::removeInboxEntriesExcept(inbox(), held);

    EXPECT_TRUE(exists("Inbox/kept.wav"));
    EXPECT_TRUE(exists("Inbox/target.wav"));
    EXPECT_TRUE(exists("Inbox/sub/kept in folder.mp3"));
    EXPECT_TRUE(exists("Inbox/link to kept.wav"));
    EXPECT_FALSE(exists("Inbox/gone.wav"));
    EXPECT_FALSE(exists("Inbox/sub/gone too.mp3"));
    EXPECT_TRUE(exists("Inbox/dangling.wav"));   // a link is no file of the inbox's own: it stays
    // The only file here lay two folders down. Once it is removed the folders left empty go too,
    // while "Inbox/sub" stays because it still has a held file.
    EXPECT_FALSE(exists("Inbox/empty"));
    EXPECT_TRUE(exists("Inbox"));
    EXPECT_TRUE(exists("elsewhere.wav"));   // a link's target outside is never touched
}

// A link where the inbox should be, or a link inside it, leads out of the container: nothing
// it leads to is ever removed, and only the inbox's own regular files go.
TEST_F(QBTAppDelegateInboxTest, NeverRemovesAnythingALinkLeadsTo)
{
    touch("outside/a.wav");
    touch("outside/deeper/b.wav");
    touch("other/c.wav");
    fs::create_symlink(documents + "/outside", inbox());
    // Nothing is held, so no entry is protected by the list. Only the rule about links keeps the
    // outside files.
    QBTAppDelegate::removeInboxEntriesExcept(inbox(), {});
    EXPECT_TRUE(exists("outside/a.wav"));
    EXPECT_TRUE(exists("outside/deeper/b.wav"));

    // Removes the link and not the folder behind it, so that the inbox can be made again as a real
    // folder.
    fs::remove(inbox());
    touch("Inbox/gone.wav");
    fs::create_symlink(documents + "/other", documents + "/Inbox/folder link");
    fs::create_symlink(documents + "/other/c.wav", documents + "/Inbox/file link.wav");
    QBTAppDelegate::removeInboxEntriesExcept(inbox(), {});
    // The plain file is gone, which shows that the cleaning did run this time and passed over the
    // two links on purpose.
    EXPECT_FALSE(exists("Inbox/gone.wav"));
    EXPECT_TRUE(exists("other/c.wav"));
    EXPECT_TRUE(fs::is_symlink(documents + "/Inbox/folder link"));
    EXPECT_TRUE(fs::is_symlink(documents + "/Inbox/file link.wav"));
}

TEST_F(QBTAppDelegateInboxTest, GoingToTheBackgroundCleansTheInbox)
{
    touch("Inbox/kept.wav");
    touch("Inbox/gone.wav");
    // Only deck 2 holds a file, so the cleaning has to ask both decks and not just the first.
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
    // The recorder is a member and is already built when this body runs. Without it the alerts
    // could not be counted or answered from the tests.
    QBTAppDelegateAlertTest() { platform::AlertPresenter::installed() = alerts.get(); }
    ~QBTAppDelegateAlertTest() override
    {
        // The presenter and the defaults outlive the fixture, so each is reset here. Otherwise a
        // split-output setting left on would bring up hints in unrelated tests.
        platform::AlertPresenter::installed() = nullptr;
        platform::Defaults::standard().removeObjectForKey("DJTSplitOutput");
        platform::Defaults::standard().removeObjectForKey(platform::Pomvelle::kCurrentVersionKey);
    }
    void setSplitOutput(bool on) { platform::Defaults::standard().setBoolForKey(on, "DJTSplitOutput"); }
    void play(int deck, bool playing)
    {
        // The song is marked as loaded before the deck starts, and the last line checks that the
        // deck took the new state. A failed ASSERT leaves only this helper: the failure is
        // recorded, but the calling test goes on.
        model->turntableNumber(deck)->song()->setLoadingSuccess(true);
        model->turntableNumber(deck)->setIsPlaying(playing);
        ASSERT_EQ(model->turntableNumber(deck)->isPlaying(), playing);
    }

    platform::Ref<qbtest::AlertViewRecorder> alerts = platform::make<qbtest::AlertViewRecorder>();
};

// One row of the hint test. The name becomes the end of the test's name, so it must be unique and
// made of letters, digits or underscores.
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
    // Leaves before the list is indexed, since it is empty in the cases without a hint.
    if (!c.shown) return;
    EXPECT_EQ(alerts->shown[0]->tag(), QBTAppDelegate::kPrecueingHintAlertTag);
    EXPECT_EQ(alerts->shown[0]->title(), "Pre-Cueing");
    EXPECT_EQ(delegate->precueingHintAlert(), alerts->shown[0]);
}

// The first row meets both conditions and shows the hint. Each of the others breaks just one: the
// setting is off, deck 1 plays or deck 2 plays.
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
    // After an answer the delegate lets the alert go, so the next activation can show a new one.
    EXPECT_EQ(delegate->precueingHintAlert(), nullptr);

    setSplitOutput(true);
    delegate->applicationDidBecomeActive();
    ASSERT_EQ(alerts->shown.size(), 2u);
    delegate->applicationWillResignActive();
    // The recorder keeps the alerts of both rounds, so the second hint is at index 1 in both
    // lists.
    ASSERT_EQ(alerts->dismissed.size(), 2u);
    EXPECT_EQ(alerts->dismissed[1], alerts->shown[1]);
    // Taking the alert away is not an answer: the setting stays on, and the hint can come back
    // with the next activation.
    EXPECT_TRUE(platform::Defaults::standard().boolForKey("DJTSplitOutput"));
    EXPECT_EQ(delegate->precueingHintAlert(), nullptr);
}

TEST_F(QBTAppDelegateAlertTest, TheCrossfaderAlertResetsTheAssignmentOnlyWhenAsked)
{
    const auto mixer = model->mixer();
    for (const bool reset : {false, true}) {
        // Both assignments are set anew in each pass, so the result does not depend on the pass
        // before. Cancel must leave them as they are; the other button must bring back the
        // default.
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
    // These counters belong to the process and may already have grown in other tests, so the
    // checks use differences from here.
    const int panelChecks = QBTWebPanelChecker::checksRequested();
    const std::int64_t uses = platform::Pomvelle::useCount();
    delegate->applicationDidFinishLaunchingWithOptions({});
    EXPECT_EQ(platform::Pomvelle::useCount(), uses);   // not yet: on a later turn of the loop
    // The prompts are queued by the launch and run only when the main loop turns, so waiting for
    // the use count also lets the panel check happen.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return platform::Pomvelle::useCount() == uses + 1; }));
    EXPECT_EQ(QBTWebPanelChecker::checksRequested(), panelChecks + 1);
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

    // One playing deck is enough to hold back a prompt for a rating.
    play(2, true);
    EXPECT_FALSE(delegate->canPromptForRating());
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(QBTWebPanelChecker::checksRequested(), panelChecks + 3);   // the two showAlerts, not the foreground
    // Four uses were counted: the launch, the two showAlerts calls and the return to the
    // foreground. The last one counts even though a deck is playing.
    EXPECT_EQ(platform::Pomvelle::useCount(), uses + 4);
    // The deck is stopped first, so that only the split output can be the reason for the second
    // refusal.
    play(2, false);
    setSplitOutput(true);
    EXPECT_FALSE(delegate->canPromptForRating());
}

TEST_F(QBTAppDelegateAlertTest, ANotificationsBadgeCountsOnlyAboveZero)
{
    // Builds the push payload's nested form, with the badge inside the "aps" dictionary.
    const auto withBadge = [](platform::Value badge) {
        return platform::ValueDictionary{{"aps", platform::ValueDictionary{{"badge", std::move(badge)}}}};
    };
    // A null pointer, a dictionary without "aps" and a badge of 0 all give false, so a caller may
    // pass whatever the launch options held.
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

TEST_F(QBTAppDelegateAlertTest, ThePushServiceKeepsTheDevicesFactsAndEachBuildCountsALaunch)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // Starts from a known count. Building the data raises it to 42, and the registration below
    // builds the data again and raises it to 43, which is also the stored value at the end.
    defaults.setIntegerForKey(41, QBTAppDelegate::kLaunchCountSetting);
    const platform::ValueDictionary data = delegate->remoteNotificationCustomUserData();
    for (const char* key : {"systemVersion", "deviceModelID", "deviceCores", "deviceScreenScale", "language", "hasSpotify"})
        EXPECT_TRUE(data.contains(key)) << key;
    EXPECT_EQ(data.at("launchCount").toInt64(), 42);
    EXPECT_GE(data.at("deviceCores").toInt64(), 1);
    EXPECT_EQ(data.at("hasSpotify").kind(), platform::ValueKind::boolean);
    // Every related program's scheme, its "-" as "_"; the program's own scheme is not asked about.
    EXPECT_TRUE(data.contains("has_quib_pro"));
    EXPECT_TRUE(data.contains("has_corvandine_loops"));
    EXPECT_TRUE(data.contains("has_spotify"));
    EXPECT_FALSE(data.contains("has_quib-pro"));

    platform::PushClient::shared().record().clear();
    delegate->pushManagerDidRegister("endpoint-1", {"news", "offers"});
    const auto calls = platform::PushClient::shared().record().calls();
    // Two topics are passed, but there are just two calls: one subscription, to the first topic,
    // and then the update of the attributes.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "subscribeToTopic news");
    EXPECT_TRUE(calls[1].starts_with("updateEndpointAttributes CustomUserData={")) << calls[1];
    EXPECT_NE(calls[1].find("\"launchCount\":43"), std::string::npos) << calls[1];
    // The prefix has a space of its own, so the search starts behind it. No space after that point
    // means that the data is written without padding.
    EXPECT_EQ(calls[1].find(' ', std::string("updateEndpointAttributes CustomUserData=").size()), std::string::npos)
        << "compact";
    EXPECT_EQ(defaults.integerForKey(QBTAppDelegate::kLaunchCountSetting), 43);
    defaults.removeObjectForKey(QBTAppDelegate::kLaunchCountSetting);
}

TEST_F(QBTAppDelegateAlertTest, TheFollowMessagesAskWhileTheServicesProgramIsThereAtMostTwice180DaysApart)
{
    platform::Defaults& defaults = platform::Defaults::standard();
    // The counts and dates live in the defaults and would carry over between tests, so they are
    // cleared both before and after.
    const auto forget = [&] {
        for (const char* key : {"FacebookAlertCount", "FacebookLastAlertDate", "TwitterAlertCount", "TwitterLastAlertDate"})
            defaults.removeObjectForKey(key);
    };
    forget();
    platform::Pomvelle::removeAllMessages();
    delegate->setupSocialAlerts();
    delegate->setupSocialAlerts();   // once
    // The cross-promotion comes first; with nothing to promote it is never offered.
    ASSERT_EQ(platform::Pomvelle::messages().size(), 3u);
    const auto facebook = platform::Pomvelle::messages()[1];
    const auto twitter = platform::Pomvelle::messages()[2];

    qbtest::FakeDesktop desktop;
    // Sets the use and event counts before each question, so that only the service's own
    // conditions decide: its program, the number of alerts and the date of the last one.
    const auto offered = [](const platform::Ref<platform::PomvelleMessage>& message) {
        platform::Defaults::standard().setIntegerForKey(5, platform::Pomvelle::kUseCountKey);
        platform::Defaults::standard().setIntegerForKey(11, platform::Pomvelle::kSignificantEventCountKey);
        return message->conditionsHaveBeenMet();
    };
    EXPECT_FALSE(offered(facebook));   // neither program is installed
    EXPECT_FALSE(offered(twitter));
    // Only one of the two services gets a program, which shows that each message asks about its
    // own scheme.
    desktop.addSchemeHandler("fb");
    EXPECT_TRUE(offered(facebook));
    EXPECT_FALSE(offered(twitter));

    facebook->showAlert();
    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto alert = alerts->shown[0];
    EXPECT_EQ(alert->title(), "Follow quib on Facebook");
    EXPECT_EQ(alert->cancelButtonTitle(), "No, Thanks");
    EXPECT_EQ(alert->otherButtonTitles(), (std::vector<std::string>{"Follow quib", "Remind me later"}));
    // Button 0 is the cancel button, and the others follow in the order of their titles: 1 follows
    // and 2 reminds later.
    alert->clickButtonAtIndex(1);   // follow: counted, dated, and the page opens in the program
    EXPECT_EQ(defaults.integerForKey("FacebookAlertCount"), 1);
    EXPECT_EQ(desktop.opened(), std::vector<std::string>{"fb://profile/100083410000000"});
    EXPECT_FALSE(offered(facebook));   // asked a moment ago

    // 180 days are 180 * 86400 = 15552000 seconds. One second more puts the last alert just past
    // the limit, so the message may be offered again.
    const double halfAYearAgo = platform::Date::now().timeIntervalSince1970() - 15552001.0;
    defaults.setObjectForKey(platform::Value(halfAYearAgo), "FacebookLastAlertDate");
    EXPECT_TRUE(offered(facebook));
    facebook->showAlert();
    alerts->shown.back()->clickButtonAtIndex(2);   // remind me later: the count starts again, the date stays
    EXPECT_EQ(defaults.integerForKey("FacebookAlertCount"), 0);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("FacebookLastAlertDate"), halfAYearAgo);
    // Puts the count back to one alert, so that the refusal below brings it to the limit of two.
    defaults.setIntegerForKey(1, "FacebookAlertCount");
    facebook->showAlert();
    alerts->shown.back()->clickButtonAtIndex(0);   // no, thanks: asked twice now, never again
    EXPECT_EQ(defaults.integerForKey("FacebookAlertCount"), 2);
    // With the date again past the 180 days, only the count of two can be what stops the offer.
    defaults.setObjectForKey(platform::Value(halfAYearAgo), "FacebookLastAlertDate");
    EXPECT_FALSE(offered(facebook));
    // Of the three answers only "follow" opened a page.
    EXPECT_EQ(desktop.opened().size(), 1u);

    platform::Pomvelle::removeAllMessages();
    forget();
}

// The delegate's one popover at a time, over a window of its own.
class QBTAppDelegatePopoverTest : public qbtest::GuiApplicationSuite {
protected:
    QBTAppDelegatePopoverTest()
    {
        model->init();
        // The root view fills the window, and the anchor is added after it, so it lies on top. The
        // root controller is set because popovers on a phone are presented through it.
        root->view()->setFrame(window->bounds());
        window->addSubview(root->view());
        window->addSubview(anchor);
        delegate->setRootViewController(root);
    }
    // Returns a factory and not a controller, so the delegate decides whether and when the content
    // is made. The title is captured by value because the factory runs after this call has
    // returned.
    QBTAppDelegate::ContentFactory page(std::string title = "Panel")
    {
        return [this, title] {
            ++made;
            auto controller = platform::make<platform::ViewController>();
            controller->setTitle(title);
            return controller;
        };
    }
    void present(bool custom, const QBTAppDelegate::WillPresentPopover& willPresent = {})
    {
        delegate->presentPopoverFromRectInViewPermittedArrowDirectionsCustomPopoverWillPresentPopover(
            page(), anchor->bounds(), *anchor, platform::PopoverArrow::up, custom, willPresent);
    }

    qbtest::TemporaryFolder folder;
    platform::Ref<DJModel> model = platform::make<DJModel>();
    QBObjectFactory factory{{}};
    platform::Ref<QBTAppDelegate> delegate = platform::make<QBTAppDelegate>(nullptr, *model, folder.pathOf("Documents"), factory);
    platform::Ref<platform::Window> window = platform::make<platform::Window>(platform::Rect{0, 0, 800, 600});
    platform::Ref<platform::ViewController> root = platform::make<platform::ViewController>();
    platform::Ref<platform::View> anchor = platform::make<platform::View>(platform::Rect{100, 100, 40, 30});
    // Counts the contents that page() has made, so a test can tell whether the delegate asked for
    // one.
    int made = 0;
};

TEST_F(QBTAppDelegatePopoverTest, OnePopoverAtATimeTheOwnOneFirst)
{
    int heard = 0;
    present(false, [&](platform::PopoverController& popover) {
        ++heard;
        EXPECT_FALSE(popover.isPopoverVisible());   // heard before it shows
        EXPECT_EQ(popover.contentViewController()->modalPresentationStyle(), platform::ModalPresentationStyle::popover);
    });
    EXPECT_EQ(heard, 1);
    const auto platformPopover = delegate->currentPopoverController();
    ASSERT_TRUE(platformPopover);
    EXPECT_TRUE(platformPopover->isPopoverVisible());

    // Both kinds share the delegate's one slot: showing the second closes the first, whichever
    // kind it is.
    present(true);   // closes the platform popover first
    EXPECT_FALSE(platformPopover->isPopoverVisible());
    const auto custom = delegate->currentPopoverController();
    ASSERT_TRUE(custom);
    EXPECT_NE(custom, platformPopover);
    EXPECT_TRUE(custom->isPopoverVisible());

    // A content that is not made shows nothing, but the popover before it has gone.
    delegate->presentPopoverFromRectInViewPermittedArrowDirections([] { return platform::Ref<platform::ViewController>(); },
                                                                   anchor->bounds(), *anchor, platform::PopoverArrow::any);
    EXPECT_FALSE(custom->isPopoverVisible());
    EXPECT_EQ(delegate->currentPopoverController(), nullptr);
    // Only the two calls of present count. The factory that returned null was a separate lambda
    // and does not touch the counter.
    EXPECT_EQ(made, 2);
}

TEST_F(QBTAppDelegatePopoverTest, DismissingCallsTheCompletionOnlyThroughAPresenterAndOnlyWhenVisible)
{
    int completions = 0;
    // The completion is tied to a real dismissal, so code that must run in any case cannot rely on
    // it here.
    delegate->dismissPopoverAnimatedPresentingViewControllerCompletion(true, root.get(), [&] { ++completions; });
    EXPECT_EQ(completions, 0);   // nothing visible: nothing happens

    present(false);
    const auto first = delegate->currentPopoverController();
    delegate->dismissPopoverAnimatedPresentingViewControllerCompletion(true, root.get(), [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(first->isPopoverVisible());
    EXPECT_EQ(delegate->currentPopoverController(), nullptr);

    present(true);
    const auto shown = delegate->currentPopoverController();
    // Without a presenter the popover is still closed and forgotten; only the completion is left
    // out.
    delegate->dismissPopoverAnimatedPresentingViewControllerCompletion(false, nullptr, [&] { ++completions; });
    EXPECT_EQ(completions, 1);   // the direct path calls no completion
    EXPECT_FALSE(shown->isPopoverVisible());
    EXPECT_EQ(delegate->currentPopoverController(), nullptr);
}

TEST_F(QBTAppDelegatePopoverTest, ATapOutsideAndAMemoryWarningLetThePopoverGo)
{
    present(false);
    const auto shown = delegate->currentPopoverController();
    ASSERT_TRUE(shown);
    // The popover is on screen, so the warning must not drop it from the delegate.
    delegate->applicationDidReceiveMemoryWarning();
    EXPECT_EQ(delegate->currentPopoverController(), shown);   // kept while on screen

    window->drawFrame();
    // The point is far from the anchor, which spans 100 to 140 across and 100 to 130 down, so the
    // touch counts as a tap outside and closes the popover.
    window->injectTouch(0, platform::TouchPhase::began, {700, 550}, 1.0);
    window->injectTouch(0, platform::TouchPhase::ended, {700, 550}, 1.05);
    EXPECT_FALSE(shown->isPopoverVisible());
    EXPECT_EQ(delegate->currentPopoverController(), nullptr);
    // A popover of an earlier owner does not clear the current one.
    present(true);
    // The old popover is reported as dismissed while another is shown. The delegate has to compare
    // the two before it clears its slot, or it would lose track of the visible one.
    delegate->popoverControllerDidDismissPopover(*shown);
    EXPECT_TRUE(delegate->currentPopoverController());
    EXPECT_TRUE(delegate->popoverControllerShouldDismissPopover());
    EXPECT_EQ(delegate->adaptivePresentationStyleForPresentationController(), platform::ModalPresentationStyle::none);
}

TEST_F(QBTAppDelegatePopoverTest, OnAPhoneAPopoverShowsModallyAndPanelsAreDismissed)
{
    // The device profile must be changed before the first popover is asked for, because it decides
    // between a popover and a modal screen.
    const platform::DeviceProfileOverride phone{[] {
        platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
        profile.idiom = platform::DeviceProfile::Idiom::phone;
        return profile;
    }()};
    present(false);
    const auto shown = root->presentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->modalPresentationStyle(), platform::ModalPresentationStyle::fullScreen);
    EXPECT_EQ(shown->view()->frame(), window->bounds());
    // On a phone the content belongs to the root controller and not to the popover slot, so code
    // that looks for an open panel has to ask both.
    EXPECT_EQ(delegate->currentPopoverController(), nullptr);

    {
        // Listens to this thread only, so that messages from other threads cannot change the
        // count.
        platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        present(false);   // never a second presentation over the first
        EXPECT_EQ(root->presentedViewController(), shown);
        EXPECT_EQ(log.count("Warning: trying to present view controller"), 1u);
    }

    delegate->dismissPanelsAnimated(true);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The local reference keeps the controller alive after the dismissal, so its view can still be
    // asked whether it has left the window.
    EXPECT_FALSE(shown->view()->window());

    // A content that asks for a popover keeps its style.
    delegate->presentPopoverFromRectInViewPermittedArrowDirections(
        [] {
            // Makes its own content because page() sets no style, and without one the delegate
            // chose full screen above.
            auto controller = platform::make<platform::ViewController>();
            controller->setModalPresentationStyle(platform::ModalPresentationStyle::popover);
            return controller;
        },
        anchor->bounds(), *anchor, platform::PopoverArrow::any);
    ASSERT_TRUE(root->presentedViewController());
    EXPECT_EQ(root->presentedViewController()->modalPresentationStyle(), platform::ModalPresentationStyle::popover);
}

}  // namespace
