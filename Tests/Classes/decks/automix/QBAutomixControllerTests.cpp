/*
 * Tests automix on a DJModel with two decks. It takes tracks from the queue, from a list set on it
 * or from match recommendations, loads the next one onto the deck that is not on air, and ramps
 * the crossfader across when the playing song reaches its out point. When the crossfader lands at
 * an end, the deck there becomes the active one and the other is refilled. The fixture installs a
 * loader and an archiver for the whole application and takes them out again. The match tests add a
 * lookup service under their control and a delegate that records messages.
 */
#include "Classes/decks/automix/QBAutomixController.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/automix/CrossfaderCutting.h"
#include "Classes/model/DJModel.h"
#include "Classes/decks/automix/QBMatchLookupService.h"
#include "Classes/decks/queue/QBQueueController.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Support/AutomixRig.h"
#include "Support/ListTestTracks.h"
#include "Support/MainLoopWaiter.h"

#include "Pellucor/streaming/QBCSpotifyTrack.h"
#include "Platform/Foundation/BlockOperation.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::Ref;
using qbtest::ListTestTrack;

class QBAutomixControllerTest : public ::testing::Test {
protected:
    QBAutomixControllerTest()
    {
        model->init();
        // These two slots are application-wide, so the tests share them; the destructor empties
        // both before the objects they point to are gone.
        QBTrackArchiver::installed() = archiver.get();
        QBSongLoaderCommands::applicationLoader() = loader.get();
        ramp->setModel(model.get());
        for (const char* key : {"QBQueueRemoveTrackWhenPlayed"}) defaults->setBoolForKey(true, key);
        // Places the out point 10 s before the end of a song; reachOutPoint() uses the same 10 s
        // and must change with it.
        defaults->setDoubleForKey(10.0, "DJAutomixVirtualOutPoint");
    }
    ~QBAutomixControllerTest() override
    {
        // Automix goes off first, so it does not answer the stopped ramp or the halted decks by
        // loading or starting something.
        model->setAutomix(false);
        ramp->stopRamping();
        for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) deck->setIsPlaying(false);
        QBSongLoaderCommands::applicationLoader() = nullptr;
        QBTrackArchiver::installed() = nullptr;
    }
    void queueUp(std::initializer_list<const char*> names)
    {
        for (const char* name : names) queue->addTrack(*ListTestTrack::named(name));
    }
    Turntable& deck(std::int32_t number) { return *model->turntableNumber(number); }
    /// Plays the deck on air to 10 s before its end.
    void reachOutPoint(Turntable& onAir) { onAir.song()->setCurrentTime(onAir.song()->duration() - 10.0f); }
    std::string trackOn(std::int32_t number)
    {
        const Ref<QBTrack> track = deck(number).songTrack();
        return track ? track->name() : "";
    }

    // Members are built from those above them: the driver needs the clock, the queue the model and
    // the settings, automix the queue and the ramp. Moving one up would hand a constructor an
    // object not yet built.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver{platform::RunLoop::main(), clock};
    qbtest::TemporaryFolder folder;
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    Ref<DJModel> model = platform::make<DJModel>();
    Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    // Logs each attempt as "deck:name", failed ones included; the tests use names that begin with
    // bad for tracks that do not load.
    Ref<qbtest::ImmediateSongLoader> loader = platform::make<qbtest::ImmediateSongLoader>();
    Ref<QBQueueController> queue = platform::make<QBQueueController>(*model, *defaults, folder.pathOf("Queue.plist"));
    Ref<QBRampController> ramp = platform::make<QBRampController>();
    Ref<QBAutomixController> automix = platform::make<QBAutomixController>(*model, queue.get(), *ramp, *defaults);
};

TEST_F(QBAutomixControllerTest, WithoutTracksAutomixStaysOff)
{
    EXPECT_FALSE(automix->toggleAutomix());
    EXPECT_FALSE(model->automix());
}

TEST_F(QBAutomixControllerTest, StartsOnTheLoadedDeckAndLoadsTheOtherWhenTheCrossfaderLands)
{
    queueUp({"B"});
    deck(1).setSongTrack(ListTestTrack::named("A"));
    deck(1).song()->setDuration(300.0f);
    deck(1).song()->setLoadingSuccess(true);
    model->mixer()->setMasterCrossfade(0.3f);
    ASSERT_TRUE(automix->toggleAutomix());
    EXPECT_TRUE(deck(1).isPlaying());
    // The deck on air is filled already, and the other one waits: its load comes when the
    // crossfader, starting at 0.3, has reached deck 1's end at 0.
    EXPECT_TRUE(loader->loads.empty());
    driver.runFor(2s);
    EXPECT_FLOAT_EQ(model->mixer()->masterCrossfade(), 0.0f);
    EXPECT_EQ(loader->loads, (std::vector<std::string>{"2:B"}));
}

TEST_F(QBAutomixControllerTest, PlaysTheQueueInOrderSkipsWhatDoesNotLoadAndStopsAfterTheLast)
{
    // Expected course: A goes to deck 1, bad1 and bad2 fail on deck 2, and B takes their place.
    // When A reaches its out point the crossfader moves to 1 and C fills deck 1. After B it
    // returns to 0 and the queue has nothing more, so automix turns itself off while C plays.
    queueUp({"A", "bad1", "bad2", "B", "C"});
    ASSERT_TRUE(automix->toggleAutomix());
    driver.runFor(2s);   // onto deck 1; the crossfader lands on its side
    EXPECT_EQ(trackOn(1), "A");
    driver.runFor(10ms);   // the failed loads retry on the next turns
    driver.runFor(10ms);
    EXPECT_EQ(trackOn(2), "B");
    reachOutPoint(deck(1));
    driver.runFor(4s);
    EXPECT_FLOAT_EQ(model->mixer()->masterCrossfade(), 1.0f);
    EXPECT_TRUE(deck(2).isPlaying());
    EXPECT_EQ(trackOn(1), "C");
    reachOutPoint(deck(2));
    driver.runFor(4s);
    EXPECT_FLOAT_EQ(model->mixer()->masterCrossfade(), 0.0f);
    EXPECT_FALSE(model->automix());   // nothing left to load: the last track plays on
    EXPECT_TRUE(deck(1).isPlaying());
    EXPECT_EQ(loader->loads, (std::vector<std::string>{"1:A", "2:bad1", "2:bad2", "2:B", "1:C"}));
}

TEST_F(QBAutomixControllerTest, AListOfTracksThatNeverLoadEndsAutomix)
{
    automix->setTracks({platform::Value(platform::make<qbtest::ListTestMediaObject>("bad1")),
                        platform::Value(platform::make<qbtest::ListTestMediaObject>("bad2"))});
    automix->toggleAutomix();
    // Bounded to 20 turns, so endless retries fail the test instead of hanging it. At most 6 loads
    // means no more than three passes over the two tracks.
    for (int turn = 0; turn < 20 && model->automix(); ++turn) driver.runFor(10ms);
    EXPECT_FALSE(model->automix());
    EXPECT_LE(loader->loads.size(), 6u);
}

struct ReadinessCase {
    const char* label;
    bool usePoints;
    bool limit;
    float songEnd;       // 0: the default end
    float time;
    bool ready;
};

class QBAutomixReadinessTest : public QBAutomixControllerTest, public ::testing::WithParamInterface<ReadinessCase> {};

// With neither a limit nor a moved end, a 300 s song is ready from 300 - 10 = 290 s. With points
// in use, reaching the moved end at 200 s is enough; with the limit on, passing 180 s is. With
// points off, a song whose end was moved to 200 s is not ready even at 295 s, so the 290 s mark
// holds for an unmoved end.
TEST_P(QBAutomixReadinessTest, TheOutPointComesFromTheEndThePointsOrTheLimit)
{
    const ReadinessCase& c = GetParam();
    defaults->setBoolForKey(c.usePoints, "DJAutomixUseSongStartEndPoints");
    defaults->setBoolForKey(c.limit, "DJAutomixLimitSongDuration");
    defaults->setDoubleForKey(180.0, "DJAutomixMaxPlayTimeAllowed");
    for (std::int32_t number : {1, 2}) {
        deck(number).setSongTrack(ListTestTrack::named(number == 1 ? "A" : "B"));
        deck(number).song()->setDuration(300.0f);
        deck(number).song()->setLoadingSuccess(true);
    }
    if (c.songEnd > 0.0f) deck(1).song()->setSongEnd(c.songEnd);
    deck(1).song()->setCurrentTime(c.time);
    EXPECT_EQ(automix->isTurntableReadyForTransition(deck(1)), c.ready);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QBAutomixReadinessTest,
    ::testing::Values(ReadinessCase{"beforeTheVirtualOutPoint", false, false, 0.0f, 289.0f, false},
                      ReadinessCase{"atTheVirtualOutPoint", false, false, 0.0f, 290.0f, true},
                      ReadinessCase{"movedEndPointReached", true, false, 200.0f, 200.0f, true},
                      ReadinessCase{"movedEndPointIgnoredWithoutPoints", false, false, 200.0f, 295.0f, false},
                      ReadinessCase{"durationLimit", false, true, 0.0f, 181.0f, true},
                      ReadinessCase{"withinTheLimit", false, true, 0.0f, 179.0f, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(QBAutomixControllerTest, ShuffleKeepsThePlayedTracksAndPermutesTheRest)
{
    defaults->setBoolForKey(true, "DJAutomixShuffleSongs");
    platform::ValueArray list;
    for (int i = 0; i < 10; ++i) list.emplace_back(platform::make<qbtest::ListTestMediaObject>("T" + std::to_string(i)));
    automix->setTracks(list);
    // Starting at index 3 marks tracks 0, 1 and 2 as played: the map must leave them in place and
    // may reorder 3 to 9 alone. The test sorts that part before comparing, as its order is random.
    automix->setNextTrackIndex(3);
    ASSERT_TRUE(automix->toggleAutomix());
    ASSERT_TRUE(automix->shuffleMap());
    const auto& map = *automix->shuffleMap();
    EXPECT_EQ(std::vector<std::uint64_t>(map.begin(), map.begin() + 3), (std::vector<std::uint64_t>{0, 1, 2}));
    std::vector<std::uint64_t> rest(map.begin() + 3, map.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::uint64_t>{3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace

namespace {

/// The mixer node as automix sees it, cutting or not; once installed, the application's until it goes.
class FakeCutting final : public platform::Object, public CrossfaderCutting {
public:
    void install() { CrossfaderCutting::application() = this; }
    ~FakeCutting() override { CrossfaderCutting::application() = previous; }
    bool isCutting() const override { return cutting; }
    bool cutting = false;
    // Read while the object is built, before install() can replace it, so the destructor can put
    // the earlier node back.
    const platform::WeakInterface<CrossfaderCutting> previous = CrossfaderCutting::application();
};

}  // namespace

TEST_F(QBAutomixControllerTest, TheCrossfaderReachingAnEndDuringACutLandsNowhere)
{
    const auto cutting = platform::make<FakeCutting>();
    cutting->install();
    queueUp({"A", "B"});
    ASSERT_TRUE(automix->toggleAutomix());
    driver.runFor(2s);
    ASSERT_EQ(trackOn(2), "B");
    ASSERT_EQ(automix->activeTurntable().get(), &deck(1));

    // During a cut, reaching 1 does not count as a landing: deck 1 stays active and deck 2 is not
    // started.
    cutting->cutting = true;
    model->mixer()->setMasterCrossfade(1.0f);
    EXPECT_EQ(automix->activeTurntable().get(), &deck(1));
    EXPECT_FALSE(deck(2).isPlaying());

    cutting->cutting = false;
    // The crossfader still stands at 1 from the cut, so it moves away first; the second call is
    // then a fresh arrival that hands over to deck 2.
    model->mixer()->setMasterCrossfade(0.5f);
    model->mixer()->setMasterCrossfade(1.0f);
    EXPECT_EQ(automix->activeTurntable().get(), &deck(2));
    EXPECT_TRUE(deck(2).isPlaying());
}

namespace {

/// Records what automix tells the user.
class RecordingAutomixDelegate final : public platform::Object, public QBAutomixControllerDelegate {
public:
    bool automixHasDefaultTracks() override { return false; }
    void automixSetDefaultTracks() override {}
    void automixHasNoTracks() override { told.push_back("no tracks"); }
    void automixMatchNotAvailable() override { told.push_back("not available"); }
    void automixMatchCanNotStart() override { told.push_back("can not start"); }
    void automixMatchNoResults() override { told.push_back("no results"); }
    void automixMatchError(const platform::Error& error) override { told.push_back("error: " + error.description()); }
    std::vector<std::string> told;
};

/// Keeps every lookup asked of it; a test hands out its results and ends it.
class FakeMatchService final : public platform::Object, public QBMatchLookupService {
public:
    struct Lookup {
        Seed seed;
        ResultHandler onResult;
        Completion completion;
    };
    bool isSessionValid() override { return true; }
    // The operation returned does nothing. Both handlers are kept, and results or an end reach
    // automix when a test calls them, at a moment it chooses.
    Ref<platform::Operation> lookupOperation(Seed seed, ResultHandler onResult, Completion completion) override
    {
        lookups.push_back({std::move(seed), std::move(onResult), std::move(completion)});
        return platform::make<platform::BlockOperation>([] {});
    }
    // Hands over the result at once, within the call. Lookups count from 0 in the order asked, and
    // at() throws for one that was not made.
    void deliver(std::size_t lookup, const std::string& name)
    {
        auto track = platform::make<QBCSpotifyTrack>();
        track->identifier = name;
        track->uri = "spotify:track:" + name;
        track->name = name;
        track->consolidatedArtists = "Ana";
        track->durationMilliseconds = 40000;
        lookups.at(lookup).onResult(track);
    }
    std::vector<Lookup> lookups;
};

class QBAutomixMatchTest : public QBAutomixControllerTest {
protected:
    // Runs after the base constructor and so can take out the archiver installed there. The seed
    // needs an artist for a match to start, and the crossfader at 0 stands on the side of the
    // seed's deck.
    QBAutomixMatchTest()
    {
        defaults->setBoolForKey(true, "DJAutomixMatch");
        automix->setDelegate(delegate.get());
        QBMatchLookupService::installed() = service.get();
        QBTrackArchiver::installed() = nullptr;   // the recommendations become the factory's streaming tracks
        model->mixer()->setMasterCrossfade(0.0f);
        const auto seed = ListTestTrack::named("Seed");
        seed->setObjectForKey(platform::Value("Ana"), QBTrack::kArtistKey);
        deck(1).setSongTrack(seed);
        deck(1).song()->setDuration(300.0f);
        deck(1).song()->setLoadingSuccess(true);
    }
    ~QBAutomixMatchTest() override
    {
        // Cancels first and then runs what was already posted, while automix, the delegate and the
        // service still exist for those blocks to use.
        automix->cancelMatch();
        QBMatchLookupService::installed() = nullptr;
        runPostedBlocks();
    }
    /// Turns the main loop, its clock standing, until what was posted to it so far has run.
    void runPostedBlocks()
    {
        bool reached = false;
        // Blocks on the main queue run in the order posted, so once this marker has run, those
        // posted before it have too. A failed ASSERT_TRUE leaves this helper, not the test that
        // called it.
        platform::DispatchQueue::main().async([&reached] { reached = true; });
        ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil(driver, [&reached] { return reached; }));
    }

    Ref<RecordingAutomixDelegate> delegate = platform::make<RecordingAutomixDelegate>();
    Ref<FakeMatchService> service = platform::make<FakeMatchService>();
};

TEST_F(QBAutomixMatchTest, WithoutAStreamingSessionOrASeedMatchDoesNotStart)
{
    // Two refusals in turn: with no service installed the message is "not available", and with one
    // but an empty artist on the seed it is "can not start". Neither gets as far as a lookup.
    QBMatchLookupService::installed() = nullptr;
    EXPECT_FALSE(automix->toggleAutomix());
    QBMatchLookupService::installed() = service.get();
    deck(1).songTrack()->setObjectForKey(platform::Value(""), QBTrack::kArtistKey);
    EXPECT_FALSE(automix->toggleAutomix());
    EXPECT_EQ(delegate->told, (std::vector<std::string>{"not available", "can not start"}));
    EXPECT_TRUE(service->lookups.empty());
    EXPECT_FALSE(model->automix());
}

TEST_F(QBAutomixMatchTest, AutomixStartsOnTheSecondRecommendationAndPlaysThemBeforeTheQueue)
{
    queueUp({"Queued"});
    // Returns false because automix is still off while the lookup runs; matchIsLoading() and
    // matchEnabled() show that a match is under way.
    EXPECT_FALSE(automix->toggleAutomix());
    ASSERT_EQ(service->lookups.size(), 1u);
    EXPECT_EQ(service->lookups[0].seed.track.get(), deck(1).songTrack().get());
    EXPECT_EQ(service->lookups[0].seed.fetchCount, 100u);
    EXPECT_TRUE(automix->matchIsLoading());
    EXPECT_TRUE(automix->matchEnabled());

    int finished = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QBAutomixController::kMatchDidFinishLoadingNotification, nullptr, [&finished](const auto&) { ++finished; });
    service->deliver(0, "One");
    EXPECT_FALSE(model->automix());   // one recommendation is not yet a mix
    service->deliver(0, "Two");
    EXPECT_TRUE(model->automix());
    // Loading counts as finished with the second recommendation, before the lookup itself
    // completes below; that later completion adds no message.
    EXPECT_FALSE(automix->matchIsLoading());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(automix->currentTracks().size(), 2u);
    EXPECT_EQ(automix->availableTracksCount(), 2u);   // the queued track does not count
    ASSERT_FALSE(loader->loads.empty());
    EXPECT_EQ(loader->loads[0], "2:One");
    EXPECT_EQ(queue->countOfTracks(), 1u);   // still queued
    service->lookups[0].completion(std::nullopt);
    runPostedBlocks();
    EXPECT_TRUE(delegate->told.empty());
}

TEST_F(QBAutomixMatchTest, ALookupWithoutResultsOrWithAnErrorLeavesAutomixOffWithAnAlert)
{
    automix->toggleAutomix();
    service->lookups.at(0).completion(std::nullopt);
    // Lets the first lookup's end take effect; while a lookup still runs, the next toggle would
    // cancel it and start none.
    runPostedBlocks();
    automix->toggleAutomix();
    // One recommendation arrives before the error; it is dropped with the failed lookup, and
    // matchTracks() ends empty.
    service->deliver(1, "One");
    service->lookups.at(1).completion(platform::Error("The service did not answer"));
    runPostedBlocks();
    EXPECT_EQ(delegate->told, (std::vector<std::string>{"no results", "error: The service did not answer"}));
    EXPECT_TRUE(automix->matchTracks().empty());
    EXPECT_FALSE(automix->matchIsLoading());
    EXPECT_FALSE(model->automix());
}

TEST_F(QBAutomixMatchTest, TogglingWhileALookupRunsCancelsItAndItsLateResultsAreIgnored)
{
    automix->toggleAutomix();
    EXPECT_FALSE(automix->toggleAutomix());
    EXPECT_FALSE(automix->matchIsLoading());
    EXPECT_FALSE(automix->matchEnabled());
    // Two results would start automix if the lookup were live; after the cancel, neither they nor
    // the completion leave a track or a message behind.
    service->deliver(0, "One");
    service->deliver(0, "Two");
    service->lookups[0].completion(std::nullopt);
    runPostedBlocks();
    EXPECT_FALSE(model->automix());
    EXPECT_TRUE(automix->matchTracks().empty());
    EXPECT_TRUE(delegate->told.empty());
}

}  // namespace
