/*
 * Exercises the history of played tracks, from the decks that feed it to the files that keep it.
 * Playing a deck or moving the crossfader records tracks in the current set, which is written to a
 * temporary folder beside an index of all sets. A restart is played by making another controller
 * on the same folder, so what it lists has come through those files. Time is a field that the
 * tests move by hand, except where real run loop time or file dates matter. The last tests damage
 * or remove the index and expect the list to be rebuilt from the sets themselves.
 */
#include "Classes/decks/history/QBHistoryController.h"

#include "Classes/core/Mixer.h"
#include "Classes/decks/history/QBHistoryCurrentSession.h"
#include "Classes/decks/history/QBHistorySavedSession.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/model/DJModel.h"
#include "Support/ListTestTracks.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/UI/ApplicationNotifications.h"

#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::Ref;
using qbtest::ListTestTrack;

// Joins a real deck model, a test archiver and a history controller on a folder of their own. The
// helpers work on whatever history points to at the moment, so a test that resets it must make a
// new one before using them again.
class QBHistoryControllerTest : public ::testing::Test {
protected:
    QBHistoryControllerTest()
    {
        // The decks must exist before the controller is made, so init() comes first and
        // makeHistory() last.
        model->init();
        // The installed archiver is shared by the whole process, and the destructor takes it out
        // again before the fixture's own reference goes.
        QBTrackArchiver::installed() = archiver.get();
        // In the middle both decks are heard, so play() on either one records its track straight
        // away.
        model->mixer()->setMasterCrossfade(0.5f);
        history = makeHistory();
    }
    ~QBHistoryControllerTest() override
    {
        for (const Ref<Turntable>& deck : {model->turntable1(), model->turntable2()}) deck->setIsPlaying(false);
        QBTrackArchiver::installed() = nullptr;
    }

    // The clock passed in reads the field at each call, so a test that assigns now moves the time
    // of controllers already made. Calling this again with the same folder stands for a restart of
    // the program.
    Ref<QBHistoryController> makeHistory()
    {
        return platform::make<QBHistoryController>(*model, sets, [this] { return now; });
    }
    Turntable& deck(std::int32_t number) { return *model->turntableNumber(number); }
    // Puts a loaded track of 200 seconds on the deck without starting it, for tests in which
    // loading and being heard are separate steps.
    void load(std::int32_t number, const std::string& name)
    {
        deck(number).setSongTrack(ListTestTrack::named(name));
        deck(number).song()->setDuration(200.0f);
        deck(number).song()->setLoadingSuccess(true);
    }
    /// Loads the track on the deck and plays it.
    void play(std::int32_t number, const std::string& name)
    {
        load(number, name);
        deck(number).setIsPlaying(true);
    }
    static std::vector<std::string> names(QBHistorySession& session)
    {
        std::vector<std::string> result;
        for (const Ref<QBTrack>& track : session.sessionTracks()) result.push_back(track->name());
        return result;
    }
    // Gives an empty list both for no current set and for a set without tracks; tests that care
    // about the difference check currentSession() itself.
    std::vector<std::string> recorded() { return history->currentSession() ? names(*history->currentSession()) : std::vector<std::string>{}; }
    // The index must be below countOfSessions(). The reference is good only as long as the session
    // itself is kept, so it should not be used after the set is removed.
    QBHistorySession& sessionAt(std::size_t index) { return *dynamic_cast<QBHistorySession*>(history->objectInSessionsAtIndex(index).get()); }
    // A folder that cannot be listed counts as empty. The result holds bare file names, not paths,
    // and includes the index.
    std::vector<std::string> filesInSets() const
    {
        const auto listed = platform::FileManager::contentsOfFolder(sets);
        return listed ? *listed : std::vector<std::string>{};
    }

    // The order of these fields matters: sets is computed from folder, and destruction runs
    // backwards, so the controller goes before the archiver, the model and the folder it writes
    // to.
    qbtest::TemporaryFolder folder;
    std::string sets = folder.pathOf("Sets");
    platform::Date now = platform::Date::from1970(1797371880.0);
    Ref<DJModel> model = platform::make<DJModel>();
    Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    Ref<QBHistoryController> history;   // made once the model has its decks
};

TEST_F(QBHistoryControllerTest, ATrackIsRecordedOnceWhenItsDeckIsHeard)
{
    play(1, "A");
    EXPECT_EQ(recorded(), (std::vector<std::string>{"A"}));
    // Stopping and starting the same track must not add a second entry: it is still the last one
    // recorded.
    deck(1).setIsPlaying(false);
    deck(1).setIsPlaying(true);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"A"}));
    const Ref<QBTrack> entry = history->currentSession()->trackObjects().front();
    EXPECT_EQ(entry->historySessionEntryTurntableNumber(), 1);
    EXPECT_EQ(entry->historySessionEntryStartTime().asDate(), now);
}

// A track is left out while it is one of the last two entries. With A, B recorded, A is skipped;
// after C the last two are B and C, so A is added a second time and the list reads A, B, C, A.
TEST_F(QBHistoryControllerTest, ATrackAmongTheLastTwoIsNotRecordedAgain)
{
    play(1, "A");
    play(2, "B");
    deck(1).setIsPlaying(false);
    deck(1).setIsPlaying(true);   // A is second to last
    EXPECT_EQ(recorded(), (std::vector<std::string>{"A", "B"}));
    play(2, "C");
    deck(1).setIsPlaying(false);
    deck(1).setIsPlaying(true);   // now A is third to last
    EXPECT_EQ(recorded(), (std::vector<std::string>{"A", "B", "C", "A"}));
}

TEST_F(QBHistoryControllerTest, TheCrossfaderAtOneEndRecordsTheDecksOfThatSide)
{
    model->mixer()->setMasterCrossfade(0.0f);
    load(2, "B");
    deck(2).setIsPlaying(true);   // not heard: the crossfader is on deck 1's side
    EXPECT_TRUE(recorded().empty());
    // Deck 2 is already playing, yet moving the fader to a place between the ends records nothing.
    // Reaching 1.0 does. This differs from starting a deck with the fader in the middle, which
    // records at once.
    model->mixer()->setMasterCrossfade(0.6f);
    EXPECT_TRUE(recorded().empty());
    model->mixer()->setMasterCrossfade(1.0f);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"B"}));
}

TEST_F(QBHistoryControllerTest, SixIdleHoursStartANewSet)
{
    play(1, "A");
    history->saveCurrentSession();
    const std::string first = history->currentSession()->fileName();
    // One minute beyond the limit since A was recorded, so the next track opens a new set instead
    // of joining the old one.
    now = now.addingTimeInterval(QBHistoryController::kSessionIdleLimit + 60.0);
    play(2, "B");
    EXPECT_EQ(recorded(), (std::vector<std::string>{"B"}));
    ASSERT_EQ(history->countOfSessions(), 2u);
    // The list runs from newest to oldest: the set with B is at 0, and the earlier one has moved
    // to 1 with its file name and track unchanged.
    EXPECT_EQ(sessionAt(1).fileName(), first);
    EXPECT_EQ(names(sessionAt(1)), (std::vector<std::string>{"A"}));
}

TEST_F(QBHistoryControllerTest, ASetsFileNameHoldsPlainSpacesOnly)
{
    // A 12-hour clock, which writes "AM" or "PM" after a narrow space.
    const char* language = std::getenv("LC_ALL");
    // The text is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable has changed.
    const std::string before = language ? language : "";
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    // The set is started, saved and asked for its name while the changed locale is in force; the
    // old value is put back only afterwards.
    play(1, "A");
    history->saveCurrentSession();
    const std::string name = history->currentSession()->fileName();
    // A variable that was not set is removed again rather than set to an empty text, which is a
    // different state for the tests that follow.
    if (language) ::setenv("LC_ALL", before.c_str(), 1);
    else ::unsetenv("LC_ALL");
    // Narrow no-break space, no-break space and thin space: each looks like a plain space but
    // would make a file name that is hard to type or match.
    for (const char* space : {"\u202F", "\u00A0", "\u2009"}) EXPECT_EQ(name.find(space), std::string::npos) << name;
    // Shows that a 12-hour clock really was used. With a 24-hour clock the check for odd spaces
    // would pass without testing anything.
    EXPECT_TRUE(name.find(" AM") != std::string::npos || name.find(" PM") != std::string::npos) << name;
    EXPECT_TRUE(platform::FileManager::exists(QBHistorySession::sessionPath(sets, name)));
}

// The clock does not move between the two sets, so a name made from the start time alone would be
// the same for both and the second file would replace the first.
TEST_F(QBHistoryControllerTest, SetsStartedInTheSameMinuteGetTheirOwnFiles)
{
    play(1, "A");
    history->addSession();
    play(2, "B");
    history->saveCurrentSession();
    ASSERT_EQ(history->countOfSessions(), 2u);
    EXPECT_NE(sessionAt(0).fileName(), sessionAt(1).fileName());
    // Only the second set is saved by an explicit call here, so a count of three also shows that
    // the first one was written when it was followed by another.
    EXPECT_EQ(filesInSets().size(), 3u);   // two sets and the index
}

TEST_F(QBHistoryControllerTest, SetsAndTheirEntriesSurviveARestart)
{
    play(1, "A");
    play(2, "B");
    history->setCurrentTrack(nullptr);
    // Nothing here calls a save: leaving the foreground has to be enough for both the set and the
    // index to be on disk.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillDeactivateNotification);
    const std::string fileName = history->currentSession()->fileName();
    // The first controller is released before the second is made, so the second one has to learn
    // of the set from the folder.
    history = nullptr;
    const auto restarted = makeHistory();
    ASSERT_EQ(restarted->countOfSessions(), 1u);
    auto& stored = *dynamic_cast<QBHistorySession*>(restarted->objectInSessionsAtIndex(0).get());
    EXPECT_EQ(stored.fileName(), fileName);
    EXPECT_EQ(names(stored), (std::vector<std::string>{"A", "B"}));
    // Index 1 is B, which was played on deck 2, so the deck number is stored with each entry and
    // not just the track.
    EXPECT_EQ(stored.sessionTracks()[1]->historySessionEntryTurntableNumber(), 2);
    EXPECT_EQ(stored.startDate(), now);
    history = makeHistory();
}

TEST_F(QBHistoryControllerTest, AddingASessionToAnEmptyOneShowsTheRemovalThenTheNewSet)
{
    // The second half of the change arrives later through the main run loop, and the manual clock
    // lets the test step up to it without waiting.
    platform::RunLoopDriver driver(platform::RunLoop::main(), std::make_shared<platform::ManualClock>());
    history->countOfSessions();
    history->addSession();
    ASSERT_EQ(history->countOfSessions(), 1u);
    // Keeping the old session makes it possible to tell a new empty set from the same one put
    // back, since both would give a count of 1.
    const Ref<platform::Object> empty = history->objectInSessionsAtIndex(0);
    history->addSession();
    // The removal is visible at once, and until the delayed step has run there is neither a listed
    // nor a current set. Code that reads the current session must expect null in between.
    EXPECT_EQ(history->countOfSessions(), 0u);
    EXPECT_EQ(history->currentSession(), nullptr);
    driver.runFor(300ms);
    ASSERT_EQ(history->countOfSessions(), 1u);
    EXPECT_NE(history->objectInSessionsAtIndex(0), empty);
}

TEST_F(QBHistoryControllerTest, DeletingTheCurrentSetLeavesNoneUntilTheNextTrack)
{
    play(1, "A");
    history->saveCurrentSession();
    history->removeObjectFromSessionsAtIndex(0);
    EXPECT_EQ(history->currentSession(), nullptr);
    // Deleting a set takes its file along, while the index stays, now without that set.
    EXPECT_EQ(filesInSets(), (std::vector<std::string>{"Index.plist"}));
    // No set has to be added by hand: the next heard track opens one, and A does not come back in
    // it.
    play(2, "B");
    EXPECT_EQ(recorded(), (std::vector<std::string>{"B"}));
}

TEST_F(QBHistoryControllerTest, NamingTheCurrentSetBeforeItWasSavedWritesItAtOnce)
{
    play(1, "A");
    history->currentSession()->setName("Friday");
    // The name of a set is also its file name, so naming it is enough to create the file, with no
    // save before or after.
    EXPECT_TRUE(platform::FileManager::exists(QBHistorySession::sessionPath(sets, "Friday")));
    EXPECT_EQ(history->currentSession()->name(), "Friday");
    EXPECT_FALSE(history->currentSession()->validateName(""));
    // A set may keep its own name although a file of that name exists. Further down the same name
    // is refused for another set, because there the file belongs to someone else.
    EXPECT_TRUE(history->currentSession()->validateName("Friday"));
    history->addSession();
    play(2, "B");
    EXPECT_FALSE(history->currentSession()->validateName("Friday"));
    history->currentSession()->setName("Friday");   // refused: it would take the stored set's file
    EXPECT_NE(history->currentSession()->name(), "Friday");
}

// Runs the renaming checks once for each name that must be refused, given as the parameter.
class QBHistoryRenameTest : public QBHistoryControllerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QBHistoryRenameTest, ANameThatIsNoPlainFileNameIsRefused)
{
    play(1, "A");
    history->saveCurrentSession();
    const std::string before = history->currentSession()->fileName();
    EXPECT_FALSE(history->currentSession()->validateName(GetParam()));
    // Setting the name is tried even though validation has just said no, because setName must
    // refuse by itself and not rely on callers asking first.
    history->currentSession()->setName(GetParam());
    EXPECT_EQ(history->currentSession()->fileName(), before);
    // Ending the set turns it into a stored one, so the same refusal is checked for the current
    // set and again for a set from the list.
    history->endCurrentSession();
    QBHistorySession& stored = sessionAt(0);
    stored.setName(GetParam());
    EXPECT_EQ(stored.fileName(), before);
    // Looks one level above the sets, where a name such as "../x" would have put its file. Only
    // the folder itself may be there.
    const auto outside = platform::FileManager::contentsOfFolder(folder.path());
    ASSERT_TRUE(outside);
    EXPECT_EQ(*outside, (std::vector<std::string>{"Sets"}));
    EXPECT_EQ(filesInSets().size(), 2u);
}

// The names step out of the folder, point into a subfolder, start with a dot, are empty, or mean a
// folder. No name function is given, so the tests are numbered; these texts could not serve as
// test names.
INSTANTIATE_TEST_SUITE_P(Table, QBHistoryRenameTest, ::testing::Values("../x", "a/b", ".x", "", "..", "."));

TEST_F(QBHistoryControllerTest, AnIndexEntryThatIsNoPlainFileNameIsSkipped)
{
    play(1, "A");
    history->saveCurrentSession();
    const std::string kept = history->currentSession()->fileName();
    history->endCurrentSession();
    // Two entries with a path in them, one that is not a text, one plain name without a file, and
    // the real set last. It is found only if each bad entry is skipped by itself and reading goes
    // on to the end.
    const platform::ValueArray hostile{platform::Value("../Queue"), platform::Value("a/b"), platform::Value(42),
                                       platform::Value("missing"), platform::Value(kept)};
    // Written after the set has ended, so this list replaces the index the controller stored. The
    // result is asserted because a failed write would leave the good index in place and the test
    // would prove nothing.
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::Value(hostile), platform::paths::join(sets, "Index.plist"),
                                                  platform::PropertyList::Format::xml));
    const auto restarted = makeHistory();
    ASSERT_EQ(restarted->countOfSessions(), 1u);
    EXPECT_EQ(dynamic_cast<QBHistorySession*>(restarted->objectInSessionsAtIndex(0).get())->fileName(), kept);
}

TEST_F(QBHistoryControllerTest, AttributesAreStoredWithTheSet)
{
    play(1, "A");
    history->currentSession()->setAttributeForKey(platform::Value("spotify:playlist:1"), "spotifyURL");
    history->endCurrentSession();
    QBHistorySession& stored = sessionAt(0);
    EXPECT_EQ(stored.attributeForKey("spotifyURL"), platform::Value("spotify:playlist:1"));
    // The set has already ended, so these changes have to reach its file on their own: the next
    // controller reads them without a save in between.
    stored.setAttributeForKey(platform::Value(3), "spotifyLastTrackIndex");
    // Setting an empty value removes the attribute, and after the restart it reads as none.
    stored.setAttributeForKey(platform::Value(), "spotifyURL");
    const auto restarted = makeHistory();
    auto& again = *dynamic_cast<QBHistorySession*>(restarted->objectInSessionsAtIndex(0).get());
    EXPECT_EQ(again.attributeForKey("spotifyLastTrackIndex").toInt(), 3);
    EXPECT_TRUE(again.attributeForKey("spotifyURL").isNone());
    // Writing the attributes again must not lose the tracks stored in the same set.
    EXPECT_EQ(names(again), (std::vector<std::string>{"A"}));
}

TEST_F(QBHistoryControllerTest, TheQueueHearsOfEveryRecordedTrack)
{
    // Declared before the token, and so destroyed after it, because the observer writes to it by
    // reference.
    std::vector<std::string> heard;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QBHistoryController::kAddedTrackNotification, nullptr,
        [&](const platform::Notification& n) { heard.push_back(dynamic_cast<QBTrack*>(n.object.get())->name()); });
    play(1, "A");
    play(2, "B");
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B"}));
    // A separate object, not the one that was recorded, so the history has to match it by what it
    // describes and not by identity.
    const qbtest::ListTestMediaObject a("A");
    EXPECT_TRUE(history->containsMediaObject(&a));
    // B was recorded after A, and A still counts as just added.
    EXPECT_TRUE(history->wasTrackJustAdded(*ListTestTrack::named("A")));
}

// A recorded track reaches the set's file, and the set the index, on their own within a moment:
// a crash then loses none of them.
TEST_F(QBHistoryControllerTest, ARecordedTrackReachesTheSetAndTheIndexWithoutBeingSaved)
{
    play(1, "A");
    const std::string fileName = history->currentSession()->fileName();
    // Waits on the real main loop, without a manual clock, until both files are there: an index
    // listing exactly this set, and the set itself. An index that is not there yet makes the
    // condition false, so the wait goes on instead of failing.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] {
        const auto index = platform::PropertyList::readFile(platform::paths::join(sets, "Index.plist"));
        return index && index->isArray() && index->asArray() == platform::ValueArray{platform::Value(fileName)} &&
               platform::FileManager::exists(QBHistorySession::sessionPath(sets, fileName));
    }));
    // The first controller is neither ended nor released, as after a crash: the second must manage
    // with what is already on disk.
    const auto reader = makeHistory();
    ASSERT_EQ(reader->countOfSessions(), 1u);
    EXPECT_EQ(names(*dynamic_cast<QBHistorySession*>(reader->objectInSessionsAtIndex(0).get())), (std::vector<std::string>{"A"}));
}

// One way to spoil an index: a label for the test name and a function that does the damage. It is
// a plain function pointer, so the lambdas in the table cannot capture anything and get the folder
// and path as arguments.
struct DamagedIndexCase {
    const char* name;
    void (*write)(const qbtest::TemporaryFolder& folder, const std::string& index);
};

class QBHistoryDamagedIndexTest : public QBHistoryControllerTest, public ::testing::WithParamInterface<DamagedIndexCase> {
protected:
    /// Three sets of one track each, the newest last, stored and listed; their file names.
    std::vector<std::string> storeThreeSets()
    {
        std::vector<std::string> stored;
        for (const char* track : {"A", "B", "C"}) {
            // Each set is ended before the next track is played, so deck 1 can be used three times
            // and every track opens a set of its own. The hour between them gives each a different
            // start time.
            play(1, track);
            stored.push_back(history->currentSession()->fileName());
            history->endCurrentSession();
            now = now.addingTimeInterval(3600.0);
        }
        // Their files' dates in the order the sets were played.
        auto date = std::filesystem::file_time_type::clock::now() - std::chrono::hours(3);
        for (const std::string& name : stored) {
            // All three files were written within moments of each other, so their dates would
            // hardly tell them apart. They are set to three, two and one hours ago, which puts C's
            // set last without doubt.
            std::filesystem::last_write_time(QBHistorySession::sessionPath(sets, name), date);
            date += std::chrono::hours(1);
        }
        // The controller is released before the caller touches the index, so that it cannot write
        // a good one over the damage.
        history = nullptr;
        return stored;
    }
    std::vector<std::string> listed(QBHistoryController& controller)
    {
        std::vector<std::string> result;
        for (std::size_t i = 0; i < controller.countOfSessions(); ++i)
            result.push_back(dynamic_cast<QBHistorySession*>(controller.objectInSessionsAtIndex(i).get())->fileName());
        return result;
    }
    std::string indexPath() const { return platform::paths::join(sets, "Index.plist"); }
};

// A damaged index loses no earlier set: it is kept aside, the warning names it, and the list is
// made again from the sets on disk, the newest first.
TEST_P(QBHistoryDamagedIndexTest, IsKeptAsideAndTheListIsMadeAgainFromTheSetsOnDisk)
{
    const std::vector<std::string> stored = storeThreeSets();
    GetParam().write(folder, indexPath());
    // Capture begins before the controller is made, since the warning comes while it reads the
    // index, and keeps to this thread so that messages from others do not change the count.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    history = makeHistory();
    // The sets were stored as A, B, C, so the expected order is 2, 1, 0. The damaged index cannot
    // supply it.
    const std::vector<std::string> newestFirst{stored[2], stored[1], stored[0]};
    EXPECT_EQ(listed(*history), newestFirst);
    EXPECT_EQ(log.count("Warning: " + indexPath()), 1u) << ::testing::PrintToString(log.lines());
    // The damaged file is kept under a name of its own, so saving a new index does not destroy
    // what was in it.
    EXPECT_TRUE(platform::FileManager::exists(indexPath() + ".unreadable-1"));
    EXPECT_EQ(names(sessionAt(0)), (std::vector<std::string>{"C"}));

    // The index made again lists them all, so the next start finds them without a warning.
    EXPECT_TRUE(history->saveSessionIndex());
    history = nullptr;
    // A second capture, so that the warning from the first start is not counted again.
    const platform::LogCapture again(platform::LogCapture::Threads::callingOnly);
    history = makeHistory();
    EXPECT_EQ(listed(*history), newestFirst);
    EXPECT_EQ(again.count("Warning:"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QBHistoryDamagedIndexTest,
    ::testing::Values(
        DamagedIndexCase{"Garbage",
                         [](const qbtest::TemporaryFolder&, const std::string& index) { std::ofstream(index, std::ios::binary) << "\x01\x02 no list"; }},
        DamagedIndexCase{"Truncated",
                         [](const qbtest::TemporaryFolder&, const std::string& index) {
                             // Half of a real index: it starts as a proper property list and
                             // breaks off, unlike the garbage above, which never was one.
                             std::filesystem::resize_file(index, std::filesystem::file_size(index) / 2);
                         }},
        DamagedIndexCase{"NoList",
                         [](const qbtest::TemporaryFolder&, const std::string& index) {
                             // A property list that parses without error but holds a dictionary
                             // where an array is expected, so the check of its type is what has to
                             // catch it.
                             platform::PropertyList::writeFile(platform::Value(platform::ValueDictionary{}), index,
                                                               platform::PropertyList::Format::xml);
                         }},
        DamagedIndexCase{"Huge", [](const qbtest::TemporaryFolder&, const std::string& index) {
                             // Grows the file to one byte over the limit, the smallest size that
                             // must be turned down; resize_file fills the added part with zero
                             // bytes.
                             std::filesystem::resize_file(index, QBHistoryController::kMaximumIndexBytes + 1);
                         }}),
    [](const ::testing::TestParamInfo<DamagedIndexCase>& info) { return std::string(info.param.name); });

// Without an index (a crash before it was first written, say), the sets on disk are listed.
TEST_F(QBHistoryDamagedIndexTest, AMissingIndexIsMadeAgainFromTheSetsOnDisk)
{
    // Uses the parameterised fixture for its helpers alone. This is a TEST_F, so there is no
    // parameter and GetParam() must not be called.
    const std::vector<std::string> stored = storeThreeSets();
    std::filesystem::remove(indexPath());
    history = makeHistory();
    EXPECT_EQ(listed(*history), (std::vector<std::string>{stored[2], stored[1], stored[0]}));
    // Rebuilding the list is followed by an explicit save here, after which the index must exist
    // again.
    EXPECT_TRUE(history->saveSessionIndex());
    EXPECT_TRUE(platform::FileManager::exists(indexPath()));
}

}  // namespace
