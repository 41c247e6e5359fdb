/*
 * Checks the play queue from its list to its file: which objects it lists, where the play position
 * goes when the list is edited, how the shuffled order survives edits, and what is stored and read
 * back. The fixture gives each test a queue over its own temporary folder, and a second queue made
 * on the same path plays the part of the program after a restart. Three tables drive parameterised
 * tests for the position, the shuffled order and damaged files. In shuffled play the queue keeps a
 * map of list indexes, and most of the shuffle checks compare that map before and after an edit.
 */
#include "Classes/decks/queue/QBQueueController.h"

#include "Classes/model/DJModel.h"
#include "Support/ListTestTracks.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/ApplicationNotifications.h"

#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Ref;
using qbtest::ListTestTrack;
using Tracks = std::vector<Ref<QBTrack>>;

// Holds one queue with its model, settings and archiver. Removal of played tracks and shuffle are
// both off at the start, so a test that wants one of them switches it on itself.
class QBQueueControllerTest : public ::testing::Test {
protected:
    QBQueueControllerTest()
    {
        // The member initialisers run before this body, so `queue` already exists here. It has to
        // take up settings that change after it was made, and the tests rely on that.
        model->init();
        QBTrackArchiver::installed() = archiver.get();
        defaults->setBoolForKey(false, "QBQueueRemoveTrackWhenPlayed");
        defaults->setBoolForKey(false, "DJAutomixShuffleSongs");
    }
    ~QBQueueControllerTest() override { QBTrackArchiver::installed() = nullptr; }

    // Each call makes a new queue on the same path and settings, which is how the tests look at
    // what the file holds.
    Ref<QBQueueController> makeQueue() { return platform::make<QBQueueController>(*model, *defaults, path); }
    void add(QBQueueController& queue, std::initializer_list<const char*> names)
    {
        Tracks tracks;
        // addTrackList lists the very objects it is given, so the tracks made here are the ones in
        // the queue.
        for (const char* name : names) tracks.push_back(ListTestTrack::named(name));
        queue.addTrackList(tracks);
    }
    static std::vector<std::string> names(QBQueueController& queue)
    {
        std::vector<std::string> result;
        for (const Ref<QBTrack>& track : queue.trackObjects()) result.push_back(track->name());
        return result;
    }
    static std::string popped(QBQueueController& queue)
    {
        // An empty pointer, meaning nothing is left to play, becomes "none". Loops in the tests
        // stop at that word, so no track may bear it as its name.
        const Ref<QBTrack> track = queue.popNextTrack();
        return track ? track->name() : "none";
    }
    void shuffleOn(bool on)
    {
        // Shuffled play needs both the setting and automix. The setting is written first, so it is
        // in place when automix switches.
        defaults->setBoolForKey(on, "DJAutomixShuffleSongs");
        model->setAutomix(on);
    }

    // The order of these members counts: the path comes from the folder, and the queue needs the
    // model, the settings and the path. Destruction goes the other way, so the queue goes before
    // what it refers to and the folder goes last.
    qbtest::TemporaryFolder folder;
    std::string path = folder.pathOf("Queue.plist");
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    Ref<DJModel> model = platform::make<DJModel>();
    Ref<qbtest::ListTestArchiver> archiver = platform::make<qbtest::ListTestArchiver>();
    Ref<QBQueueController> queue = makeQueue();
};

TEST_F(QBQueueControllerTest, ListsCopiesOfAddedTracksAndTheGivenObjectsOfAddedLists)
{
    const auto single = ListTestTrack::named("A");
    queue->addTrack(*single);
    const auto listed = ListTestTrack::named("B");
    queue->addTrackList({listed});
    ASSERT_EQ(queue->countOfTracks(), 2u);
    // A single track is copied: the listed object is another one, though equal to the one given. A
    // list, in contrast, is taken over object by object.
    EXPECT_NE(queue->trackObjects()[0].get(), single.get());
    EXPECT_TRUE(queue->trackObjects()[0]->isEqual(*single));
    EXPECT_EQ(queue->trackObjects()[1].get(), listed.get());
}

TEST_F(QBQueueControllerTest, AMediaObjectStaysListedUntilItsLastTrackIsRemoved)
{
    const auto track = ListTestTrack::named("A");
    queue->addTrack(*track);
    queue->addTrack(*track);
    // A separate item with the same identifier, so the lookup has to go by equality and not by
    // address. Two listed tracks share it, and removing one of them must not make the queue forget
    // the other.
    const qbtest::ListTestMediaObject item("A");
    EXPECT_TRUE(queue->containsMediaObject(&item));
    queue->removeObjectFromTracksAtIndex(0);
    EXPECT_TRUE(queue->containsMediaObject(&item));
    queue->removeObjectFromTracksAtIndex(0);
    EXPECT_FALSE(queue->containsMediaObject(&item));
}

TEST_F(QBQueueControllerTest, ARestoredTrackIsFoundOnceItGetsItsMediaObject)
{
    // The second argument makes a track without a media object, so there is nothing to find it by
    // at first.
    const auto track = ListTestTrack::named("late", false);
    queue->addTrackList({track});
    const qbtest::ListTestMediaObject item("late");
    EXPECT_FALSE(queue->containsMediaObject(&item));
    // The track changes while it is already listed, and the queue is not told directly; its lookup
    // still has to find the item afterwards, and to drop it again when the track is removed.
    track->setObjectForKey(platform::Value(platform::make<qbtest::ListTestMediaObject>("late")), QBTrack::kMediaObjectKey);
    EXPECT_TRUE(queue->containsMediaObject(&item));
    queue->removeTrackList({track});
    EXPECT_FALSE(queue->containsMediaObject(&item));
}

TEST_F(QBQueueControllerTest, PlainOrderPopsEachTrackOnceThenNone)
{
    add(*queue, {"A", "B", "C"});
    EXPECT_EQ(popped(*queue), "A");
    EXPECT_EQ(popped(*queue), "B");
    EXPECT_EQ(popped(*queue), "C");
    EXPECT_EQ(popped(*queue), "none");
    // Past the last track the position is kNone, but the three played tracks are still listed,
    // since removal is off. D is then added at index 3 and comes next; play does not start over at
    // A.
    EXPECT_EQ(queue->nextTrackIndex(), QBQueueController::kNone);
    add(*queue, {"D"});
    EXPECT_EQ(popped(*queue), "D");
}

// One row: over the list A, B, C, D the position is set to `start`, `edit` is applied, and the
// position must then be `next`.
struct PositionCase {
    const char* label;
    std::uint64_t start;
    std::function<void(QBQueueController&)> edit;
    std::uint64_t next;
};

class QBQueuePositionTest : public QBQueueControllerTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(QBQueuePositionTest, EditsKeepThePlayPositionOnTheSameTrack)
{
    add(*queue, {"A", "B", "C", "D"});
    queue->setNextTrackIndex(GetParam().start);
    GetParam().edit(*queue);
    EXPECT_EQ(queue->nextTrackIndex(), GetParam().next);
}

// Puts X in front of everything, so a position of 2, which is C, has to become 3 to stay on C.
const auto kInsertFirst = [](QBQueueController& q) { q.insertObjectInTracksAtIndex(*ListTestTrack::named("X"), 0); };
// The expected positions follow the track, not the number. Removing A and C with D next leaves B,
// D, so 3 becomes 1. Removing C when it is next leaves 2, where D has moved up, but removing D
// when it is next leaves no track there, so kNone. Moving B to the front when it is next gives B,
// A, C, D with 2: play goes on with C, which came after B, and not with B. Moving D to the front
// gives D, A, B, C, so C goes from 2 to 3.
INSTANTIATE_TEST_SUITE_P(
    Table, QBQueuePositionTest,
    ::testing::Values(
        PositionCase{"insertBefore", 2, kInsertFirst, 3},
        PositionCase{"insertAfter", 1, [](QBQueueController& q) { q.addTrack(*ListTestTrack::named("X")); }, 1},
        PositionCase{"removeBefore", 2, [](QBQueueController& q) { q.removeObjectFromTracksAtIndex(0); }, 1},
        PositionCase{"removeTheNextOne", 2, [](QBQueueController& q) { q.removeObjectFromTracksAtIndex(2); }, 2},
        PositionCase{"removeTheLast", 3, [](QBQueueController& q) { q.removeObjectFromTracksAtIndex(3); }, QBQueueController::kNone},
        PositionCase{"removeSeveral", 3, [](QBQueueController& q) { q.removeTracksAtIndexes({0, 2}); }, 1},
        PositionCase{"moveTheNextOneFirst", 1, [](QBQueueController& q) { q.moveTrackAtIndexToIndex(1, 0); }, 2},
        PositionCase{"moveOneFromBehindToFront", 2, [](QBQueueController& q) { q.moveTrackAtIndexToIndex(3, 0); }, 3},
        PositionCase{"clearThenAdd", 2,
                     [](QBQueueController& q) {
                         // Clearing also discards the old position 2; otherwise X and Y, at 0 and
                         // 1, would both lie before it and never be played.
                         q.clear();
                         q.addTrack(*ListTestTrack::named("X"));
                         q.addTrack(*ListTestTrack::named("Y"));
                     },
                     0},
        PositionCase{"setToTheCount", 0, [](QBQueueController& q) { q.setNextTrackIndex(4); }, QBQueueController::kNone}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(QBQueueControllerTest, ShuffleGivesEveryTrackOnceAndContinuesInOrderWhenItEnds)
{
    add(*queue, {"A", "B", "C", "D", "E", "F"});
    shuffleOn(true);
    queue->resetAutomix();
    std::vector<std::string> first;
    for (int i = 0; i < 3; ++i) first.push_back(popped(*queue));
    ASSERT_TRUE(queue->shuffleMap());
    // A copy is sorted, because the order of the map itself is still needed below. Sorted, it must
    // be 0 to 5 without gaps or repeats.
    std::vector<std::uint64_t> sorted = *queue->shuffleMap();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));
    // After three pops the entry at place 2 is the list index of the track played last. It is read
    // now because the map is gone once play continues without shuffle.
    const std::uint64_t lastPlayed = (*queue->shuffleMap())[2];
    shuffleOn(false);
    const std::string next = popped(*queue);
    EXPECT_FALSE(queue->shuffleMap());
    // With an index of 3, D was played last and E must follow. After index 5 the list has no
    // further track, so nothing is expected of the name.
    if (lastPlayed + 1 < 6) {
        EXPECT_EQ(next, std::string(1, static_cast<char>('A' + lastPlayed + 1)));
    }
    // And with shuffle on from the start every track comes exactly once.
    queue->resetAutomix();
    // Since the reset the tracks played above count again, so all six come, and the seventh pop
    // gives nothing.
    shuffleOn(true);
    std::multiset<std::string> all;
    for (int i = 0; i < 6; ++i) all.insert(popped(*queue));
    EXPECT_EQ(all, (std::multiset<std::string>{"A", "B", "C", "D", "E", "F"}));
    EXPECT_EQ(popped(*queue), "none");
    shuffleOn(false);
}

TEST_F(QBQueueControllerTest, InsertionsDuringShuffleLandAmongTheTracksNotYetPlayed)
{
    add(*queue, {"A", "B", "C", "D"});
    shuffleOn(true);
    queue->resetAutomix();
    popped(*queue);
    popped(*queue);
    // At list index 0 the new track lies before the others, but in the shuffled order it must not
    // land among the two already played, or it would not be heard.
    queue->insertObjectInTracksAtIndex(*ListTestTrack::named("X"), 0);   // before the play position
    const auto& map = *queue->shuffleMap();
    ASSERT_EQ(map.size(), 5u);
    std::vector<std::uint64_t> sorted = map;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
    // The new track has list index 0, and the entry that was 0 before is now 1. The search starts
    // at place 2, behind the two entries already used.
    EXPECT_NE(std::find(map.begin() + 2, map.end(), 0u), map.end());
    shuffleOn(false);
}

// One row of edits for a shuffled queue. A row that inserts a single track also gives its index,
// which switches on the stricter check of the order.
struct ShuffleEditCase {
    const char* label;
    std::function<void(QBQueueController&)> edit;
    std::optional<std::size_t> insertedAlone;   // where the edit inserts one track, if it does
};

class QBQueueShuffleEditTest : public QBQueueControllerTest, public ::testing::WithParamInterface<ShuffleEditCase> {};

// Two tracks of six are played shuffled, the list is edited, and the rest is played: the
// shuffled order stays a permutation of the list, and every track not yet played comes once.
TEST_P(QBQueueShuffleEditTest, AfterAnEditEveryTrackNotYetPlayedComesExactlyOnce)
{
    // The order is random, so one round could pass by luck; twenty rounds with a new queue each
    // give a wrong edit more chances to show.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        queue = makeQueue();
        add(*queue, {"A", "B", "C", "D", "E", "F"});
        shuffleOn(true);
        queue->resetAutomix();
        const std::set<std::string> played{popped(*queue), popped(*queue)};
        // Both are copied before the edit. While shuffled, the position is a place in the map and
        // not an index in the list.
        const std::vector<std::uint64_t> before = *queue->shuffleMap();
        const std::uint64_t position = queue->nextTrackIndex();

        GetParam().edit(*queue);
        ASSERT_TRUE(queue->shuffleMap());
        const std::vector<std::uint64_t> map = *queue->shuffleMap();
        std::vector<std::uint64_t> sorted = map;
        std::sort(sorted.begin(), sorted.end());
        // The numbers from 0 up to the count of the edited list. Equality with the sorted map
        // means that each listed track has exactly one entry.
        std::vector<std::uint64_t> every(queue->countOfTracks());
        std::iota(every.begin(), every.end(), 0);
        ASSERT_EQ(sorted, every);
        if (const std::optional<std::size_t> at = GetParam().insertedAlone) {
            // One track: the entries from its position on move one on, and it joins the
            // tracks not yet played.
            std::vector<std::uint64_t> renumbered = before;
            // An example for an insertion at 3: the entries 4, 1, 0, 5, 2, 3 become 5, 1, 0, 6, 2,
            // 4. For an insertion at the end, 6, no entry changes.
            for (std::uint64_t& entry : renumbered) entry += *at <= entry ? 1 : 0;
            std::vector<std::uint64_t> others = map;
            const auto inserted = std::find(others.begin(), others.end(), *at);
            // The permutation check above has shown that the new index is in the map, so it is
            // found here and can be erased. Its place must not lie before the play position.
            EXPECT_GE(static_cast<std::uint64_t>(inserted - others.begin()), position);
            others.erase(inserted);
            // Without the new entry the others must stand in their old order: an insertion does
            // not shuffle the remaining tracks again.
            EXPECT_EQ(others, renumbered);
        }

        // A multiset keeps repeats, so a track that is played twice makes the comparison fail.
        std::multiset<std::string> rest;
        for (std::string name = popped(*queue); name != "none"; name = popped(*queue)) rest.insert(name);
        // Built from the list after the edit, so removed tracks are not expected and inserted ones
        // are. The names are unique, so they suffice to tell played tracks from the others.
        std::multiset<std::string> notPlayed;
        for (const std::string& name : names(*queue))
            if (!played.contains(name)) notPlayed.insert(name);
        EXPECT_EQ(rest, notPlayed);
        // The settings and the model outlive the round, so shuffle is switched off before the next
        // queue is made.
        shuffleOn(false);
    }
}

// A free function, because the edits in the table below are lambdas outside the fixture.
Tracks namedTracks(std::initializer_list<const char*> names)
{
    Tracks tracks;
    for (const char* name : names) tracks.push_back(ListTestTrack::named(name));
    return tracks;
}

// The indexes of a multiple insertion are those in the finished list: X, Y, Z at 0, 4 and 8 among
// six tracks gives X, A, B, C, Y, D, E, F, Z. Index 8 exists just there. Rows with std::nullopt
// leave out the check of the exact order and keep the one that each unplayed track comes once.
INSTANTIATE_TEST_SUITE_P(
    Table, QBQueueShuffleEditTest,
    ::testing::Values(
        ShuffleEditCase{"insertOneFirst", [](QBQueueController& q) { q.insertObjectInTracksAtIndex(*ListTestTrack::named("X"), 0); },
                        0},
        ShuffleEditCase{"insertOneInTheMiddle",
                        [](QBQueueController& q) { q.insertObjectInTracksAtIndex(*ListTestTrack::named("X"), 3); }, 3},
        ShuffleEditCase{"insertOneLast", [](QBQueueController& q) { q.addTrack(*ListTestTrack::named("X")); }, 6},
        ShuffleEditCase{"insertThreeInTheMiddle",
                        [](QBQueueController& q) { q.insertTracksAtIndexes(namedTracks({"X", "Y", "Z"}), {2, 3, 4}); }, std::nullopt},
        ShuffleEditCase{"insertThreeApart",
                        [](QBQueueController& q) { q.insertTracksAtIndexes(namedTracks({"X", "Y", "Z"}), {0, 4, 8}); }, std::nullopt},
        ShuffleEditCase{"insertTwoFirst", [](QBQueueController& q) { q.insertTracksAtIndexes(namedTracks({"X", "Y"}), {0, 1}); },
                        std::nullopt},
        ShuffleEditCase{"appendThree", [](QBQueueController& q) { q.addTrackList(namedTracks({"X", "Y", "Z"})); }, std::nullopt},
        ShuffleEditCase{"removeOne", [](QBQueueController& q) { q.removeObjectFromTracksAtIndex(2); }, std::nullopt},
        ShuffleEditCase{"removeTwo", [](QBQueueController& q) { q.removeTracksAtIndexes({0, 4}); }, std::nullopt},
        ShuffleEditCase{"moveTheFirstToTheEnd", [](QBQueueController& q) { q.moveTrackAtIndexToIndex(0, 5); }, std::nullopt},
        ShuffleEditCase{"moveTheLastToTheFront", [](QBQueueController& q) { q.moveTrackAtIndexToIndex(5, 0); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(QBQueueControllerTest, RemoveWhenPlayedTakesTheTrackItGivesAndTheOneTheHistoryRecords)
{
    defaults->setBoolForKey(true, "QBQueueRemoveTrackWhenPlayed");
    add(*queue, {"A", "B", "C"});
    EXPECT_EQ(queue->availableTracksCount(), 3u);
    EXPECT_EQ(popped(*queue), "A");
    EXPECT_EQ(names(*queue), (std::vector<std::string>{"B", "C"}));
    // This track was not taken from the queue, so the queue has to find its own C by equality when
    // the history reports it as played.
    const auto played = ListTestTrack::named("C");
    platform::NotificationCenter::defaultCenter().post(QBQueueController::kHistoryAddedTrackNotification, played.get());
    EXPECT_EQ(names(*queue), (std::vector<std::string>{"B"}));
    // Gives the played track back to the queue: C, which the notification had removed, is listed
    // again behind B.
    queue->stashLastTrack(*played);
    EXPECT_EQ(names(*queue), (std::vector<std::string>{"B", "C"}));
}

TEST_F(QBQueueControllerTest, SurvivesARestartAndSavesOnlyWhenChanged)
{
    add(*queue, {"A", "B"});
    EXPECT_TRUE(queue->isDirty());
    // Nobody calls save() here; the notification that the program is leaving the foreground makes
    // the queue write and clears the dirty mark.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillDeactivateNotification);
    EXPECT_FALSE(queue->isDirty());
    const auto restarted = makeQueue();
    EXPECT_EQ(names(*restarted), (std::vector<std::string>{"A", "B"}));
    // Filling the list from the file does not count as a change, so a restart alone gives no
    // reason to write.
    EXPECT_FALSE(restarted->isDirty());
}

TEST_F(QBQueueControllerTest, AFailedWriteKeepsTheListDirty)
{
    // This queue is made before the obstacle exists, so making it meets no file. Its own file
    // would have to lie inside `path`, which the next line turns into a file.
    const auto inAFile = platform::make<QBQueueController>(*model, *defaults, path + "/Queue.plist");
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data(), path));   // a file where its folder should be
    add(*inAFile, {"A"});
    EXPECT_FALSE(inAFile->save());
    // The mark has to survive the failure, since a cleared one would make the unsaved list look
    // stored.
    EXPECT_TRUE(inAFile->isDirty());
}

TEST_F(QBQueueControllerTest, ReadsWhatItCanOfAStoredFile)
{
    // Four entries: a bare string, taken as an identifier; a number, skipped; a dictionary without
    // an identifier, skipped; and one with it, kept. Two bad entries do not cost the good ones.
    const platform::ValueArray stored{platform::Value("string-id"), platform::Value(42),
                                      platform::Value(platform::ValueDictionary{{"Name", platform::Value("no id")}}),
                                      platform::Value(platform::ValueDictionary{{"Persistent ID", platform::Value("D")}})};
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::Value(stored), path, platform::PropertyList::Format::xml));
    // Read through a new queue, because the fixture's own one was made before this file was
    // written.
    EXPECT_EQ(names(*makeQueue()), (std::vector<std::string>{"string-id", "D"}));
}

// A change of the list reaches its file on its own, within a moment: a crash then loses none.
TEST_F(QBQueueControllerTest, AChangeReachesTheFileWithoutBeingSaved)
{
    add(*queue, {"A", "B"});
    queue->removeObjectFromTracksAtIndex(0);
    // Turning the main loop gives the delayed write its chance. The condition asks for exactly one
    // entry, so a missing file or one that still holds both tracks keeps the loop waiting.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] {
        const auto stored = platform::PropertyList::readFile(path);
        return stored && stored->isArray() && stored->asArray().size() == 1;
    }));
    EXPECT_EQ(names(*makeQueue()), (std::vector<std::string>{"B"}));
}

// `write` puts a damaged file in the queue's place. It is a plain function pointer, so the lambdas
// in the table cannot capture anything and get the folder as their argument.
struct DamagedQueueCase {
    const char* name;
    std::string (*write)(const qbtest::TemporaryFolder& folder);
};

class QBQueueDamagedFileTest : public QBQueueControllerTest, public ::testing::WithParamInterface<DamagedQueueCase> {};

// What a damaged list still holds is kept aside, never overwritten by the next write, and the
// warning names the file.
TEST_P(QBQueueDamagedFileTest, IsKeptAsideAndNamedAndTheQueueStartsEmpty)
{
    GetParam().write(folder);
    // Measured before a queue reads the file, because reading moves it aside. Comparing sizes also
    // spares reading the sparse file of the last row.
    const auto damagedSize = std::filesystem::file_size(path);
    // Counts just the lines logged by this thread, so output of other threads cannot disturb the
    // count of one warning.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const auto restarted = makeQueue();
    EXPECT_TRUE(names(*restarted).empty());
    EXPECT_EQ(log.count("Warning: " + path), 1u) << ::testing::PrintToString(log.lines());
    ASSERT_TRUE(platform::FileManager::exists(path + ".unreadable-1"));
    EXPECT_EQ(std::filesystem::file_size(path + ".unreadable-1"), damagedSize);

    // The next write makes a new file at the old path, and the one set aside keeps its size.
    add(*restarted, {"C"});
    EXPECT_TRUE(restarted->save());
    EXPECT_EQ(names(*makeQueue()), (std::vector<std::string>{"C"}));
    EXPECT_EQ(std::filesystem::file_size(path + ".unreadable-1"), damagedSize);
}

// Four ways for the whole file to be unusable: bytes that are no property list, one that breaks
// off inside a string, a well-formed one whose top is a dictionary and not an array, and one that
// is too large. Single bad entries inside an array are a different matter and are just skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, QBQueueDamagedFileTest,
    ::testing::Values(
        DamagedQueueCase{"Garbage", [](const qbtest::TemporaryFolder& f) { return f.writeFile("Queue.plist", "\x01\x02 no list"); }},
        DamagedQueueCase{"Truncated",
                         [](const qbtest::TemporaryFolder& f) {
                             return f.writeFile("Queue.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                                                               "<array>\n\t<dict>\n\t\t<key>Name</key>\n\t\t<string>A");
                         }},
        DamagedQueueCase{"NoList",
                         [](const qbtest::TemporaryFolder& f) {
                             const std::string written = f.pathOf("Queue.plist");
                             platform::PropertyList::writeFile(platform::Value(platform::ValueDictionary{{"Name", platform::Value("A")}}),
                                                               written, platform::PropertyList::Format::xml);
                             return written;
                         }},
        DamagedQueueCase{"Huge", [](const qbtest::TemporaryFolder& f) {
                             // One byte over the limit is the smallest size that must be refused;
                             // as a sparse file it takes hardly any room on the disk.
                             return f.writeSparseFile("Queue.plist", QBQueueController::kMaximumFileBytes + 1);
                         }}),
    [](const ::testing::TestParamInfo<DamagedQueueCase>& info) { return std::string(info.param.name); });

}  // namespace
