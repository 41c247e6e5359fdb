/*
 * Drives automix through whole transitions in simulated time: it starts a deck, moves the
 * crossfader, loads the next track onto the other deck and switches itself off when nothing is
 * left to load. The fixture connects a model, a queue, a ramp controller and the automix
 * controller, and installs a fake loader and an archiver in process-wide slots. Automix asks the
 * loader for a track, and the loader answers at once by marking the deck's song as loaded or
 * failed. Crossfades and retries go on as the driver runs the main run loop. Further tests cover
 * the moment a deck is ready for a transition and the shuffle order.
 */
#include "Classes/model/QBAutomixController.h"

#include "Classes/audio/Mixer.h"
#include "Classes/decks/QBRampController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/QBQueueController.h"
#include "Classes/tracks/QBSongLoaderCommands.h"
#include "Support/ListTestTracks.h"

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

/// The song loader as automix sees it: a track whose name begins "bad" fails to load, any
/// other loads at once as a 40-second song.
class FakeSongLoader : public platform::Object, public QBSongLoaderCommands {
public:
    bool copyAudioFile(const std::string&) override { return false; }
    void loadMediaObjectOnTurntableShowingErrors(const platform::Value& item, Turntable& deck, bool) override
    {
        // A value that holds no track is ignored: no load is recorded and the deck stays as it is.
        const Ref<QBTrack> track(item.as<QBTrack>());
        if (!track) return;
        // The request is recorded before its outcome is decided, so failed loads show up in the
        // list as well.
        loads.push_back(std::to_string(deck.turntableNumber()) + ":" + track->name());
        // Track and duration are set before the result, because setting the result may make
        // automix read them straight away.
        deck.setSongTrack(track);
        deck.song()->setDuration(40.0f);
        if (track->name().starts_with("bad")) deck.song()->setLoadingError(true);
        else deck.song()->setLoadingSuccess(true);
    }
    // The requests in the order they came, as deck number and track name: "2:B" is track B on deck
    // 2.
    std::vector<std::string> loads;
};

class QBAutomixControllerTest : public ::testing::Test {
protected:
    QBAutomixControllerTest()
    {
        model->init();
        // The slots take plain pointers; the fixture's members own the objects, and the destructor
        // has to clear the slots again.
        QBTrackArchiver::installed() = archiver.get();
        QBSongLoaderCommands::applicationLoader() = loader.get();
        ramp->setModel(model.get());
        for (const char* key : {"QBQueueRemoveTrackWhenPlayed"}) defaults->setBoolForKey(true, key);
        // Without other limits a transition is due 10 seconds before the end of the song.
        defaults->setDoubleForKey(10.0, "DJAutomixVirtualOutPoint");
    }
    ~QBAutomixControllerTest() override
    {
        // Automix goes off first, so that it does not answer the stopping of the ramp and the
        // decks with another transition. The slots are cleared last, but before the members are
        // destroyed, so no later test finds a dangling pointer.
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
    // An empty deck gives an empty name, so a test can compare without checking for a track first.
    std::string trackOn(std::int32_t number)
    {
        const Ref<QBTrack> track = deck(number).songTrack();
        return track ? track->name() : "";
    }

    // The members are built in the order of declaration and each uses earlier ones: the driver
    // needs the clock, the queue needs the model, the settings and the folder, and automix needs
    // nearly all of them. Reordering them would hand out objects that do not exist yet.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::RunLoopDriver driver{platform::RunLoop::main(), clock};
    qbtest::TemporaryFolder folder;
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    Ref<DJModel> model = platform::make<DJModel>();
    Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    Ref<FakeSongLoader> loader = platform::make<FakeSongLoader>();
    Ref<QBQueueController> queue = platform::make<QBQueueController>(*model, *defaults, folder.pathOf("Queue.plist"));
    Ref<QBRampController> ramp = platform::make<QBRampController>();
    Ref<QBAutomixController> automix = platform::make<QBAutomixController>(*model, queue.get(), *ramp, *defaults);
};

// The queue and both decks are empty, so the toggle has to report that automix is still off.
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
    // At 0.3 the crossfader stands between the decks, so it has some way to go to deck 1's side at
    // 0.
    model->mixer()->setMasterCrossfade(0.3f);
    ASSERT_TRUE(automix->toggleAutomix());
    EXPECT_TRUE(deck(1).isPlaying());
    // Deck 1 plays at once, but B is not requested until the crossfader has reached its side.
    EXPECT_TRUE(loader->loads.empty());
    driver.runFor(2s);
    EXPECT_FLOAT_EQ(model->mixer()->masterCrossfade(), 0.0f);
    EXPECT_EQ(loader->loads, (std::vector<std::string>{"2:B"}));
}

// The decks take turns: A on deck 1, B on deck 2 after two failures, then C on deck 1.
TEST_F(QBAutomixControllerTest, PlaysTheQueueInOrderSkipsWhatDoesNotLoadAndStopsAfterTheLast)
{
    queueUp({"A", "bad1", "bad2", "B", "C"});
    ASSERT_TRUE(automix->toggleAutomix());
    driver.runFor(2s);   // onto deck 1; the crossfader lands on its side
    EXPECT_EQ(trackOn(1), "A");
    driver.runFor(10ms);   // the failed loads retry on the next turns
    driver.runFor(10ms);
    EXPECT_EQ(trackOn(2), "B");
    // The loader's songs last 40 seconds, so this jumps to 30 seconds, exactly the out point,
    // instead of playing up to it.
    reachOutPoint(deck(1));
    driver.runFor(4s);
    EXPECT_FLOAT_EQ(model->mixer()->masterCrossfade(), 1.0f);
    EXPECT_TRUE(deck(2).isPlaying());
    // Once the crossfader has landed on deck 2, deck 1 is free and gets the next track.
    EXPECT_EQ(trackOn(1), "C");
    reachOutPoint(deck(2));
    driver.runFor(4s);
    EXPECT_FLOAT_EQ(model->mixer()->masterCrossfade(), 0.0f);
    EXPECT_FALSE(model->automix());   // nothing left to load: the last track plays on
    EXPECT_TRUE(deck(1).isPlaying());
    // Each failing track is asked for once and then passed over, and the deck number stays 2 until
    // a track loads.
    EXPECT_EQ(loader->loads, (std::vector<std::string>{"1:A", "2:bad1", "2:bad2", "2:B", "1:C"}));
}

TEST_F(QBAutomixControllerTest, AListOfTracksThatNeverLoadEndsAutomix)
{
    automix->setTracks({platform::Value(platform::make<qbtest::ListTestMediaObject>("bad1")),
                        platform::Value(platform::make<qbtest::ListTestMediaObject>("bad2"))});
    automix->toggleAutomix();
    // The number of turns is limited, so a controller that retried for ever would fail the test
    // instead of hanging it.
    for (int turn = 0; turn < 20 && model->automix(); ++turn) driver.runFor(10ms);
    EXPECT_FALSE(model->automix());
    // Six requests for two tracks allow at most three passes through the list.
    EXPECT_LE(loader->loads.size(), 6u);
}

// One row of the readiness table. The times are in seconds and apply to deck 1, whose song lasts
// 300 seconds.
struct ReadinessCase {
    const char* label;
    bool usePoints;
    bool limit;
    float songEnd;       // 0: the default end
    float time;
    bool ready;
};

class QBAutomixReadinessTest : public QBAutomixControllerTest, public ::testing::WithParamInterface<ReadinessCase> {};

TEST_P(QBAutomixReadinessTest, TheOutPointComesFromTheEndThePointsOrTheLimit)
{
    const ReadinessCase& c = GetParam();
    defaults->setBoolForKey(c.usePoints, "DJAutomixUseSongStartEndPoints");
    defaults->setBoolForKey(c.limit, "DJAutomixLimitSongDuration");
    defaults->setDoubleForKey(180.0, "DJAutomixMaxPlayTimeAllowed");
    // Both decks hold a loaded song, so the answer depends on the settings and on deck 1's
    // position alone.
    for (std::int32_t number : {1, 2}) {
        deck(number).setSongTrack(ListTestTrack::named(number == 1 ? "A" : "B"));
        deck(number).song()->setDuration(300.0f);
        deck(number).song()->setLoadingSuccess(true);
    }
    if (c.songEnd > 0.0f) deck(1).song()->setSongEnd(c.songEnd);
    deck(1).song()->setCurrentTime(c.time);
    EXPECT_EQ(automix->isTurntableReadyForTransition(deck(1)), c.ready);
}

// The virtual out point is 300 - 10 = 290, so 289 is too early and 290 is just enough. With points
// in use, a song end moved to 200 counts at 200 itself. The limit of 180 seconds makes 181 ready
// and 179 not.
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
    // Tracks 0 to 2 count as played, since the next one is 3; shuffling may only touch what comes
    // from there on.
    automix->setNextTrackIndex(3);
    ASSERT_TRUE(automix->toggleAutomix());
    ASSERT_TRUE(automix->shuffleMap());
    const auto& map = *automix->shuffleMap();
    EXPECT_EQ(std::vector<std::uint64_t>(map.begin(), map.begin() + 3), (std::vector<std::uint64_t>{0, 1, 2}));
    std::vector<std::uint64_t> rest(map.begin() + 3, map.end());
    // The order of the rest is random, so it is sorted first. Equality with 3 to 9 then shows that
    // no index was lost or doubled.
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::uint64_t>{3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
