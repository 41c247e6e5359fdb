/*
 * Pins down key-value observing on small model objects: who is told of a change, with which
 * values, in which order and on which thread. The tests register either a Recorder object, which
 * is told until it is removed or dies, or a callback held by an Observation, which reset ends.
 * They then call setters and compare the notices collected. A later group lets callbacks change
 * the observations or the model while a notice is still being delivered.
 */
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MutableDictionary.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Observation.h"
#include "Support/TestModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

using namespace platform;
using qbtest::TestDeck;
using qbtest::TestRoot;
using qbtest::TestSong;

namespace {

struct Notice {
    std::string path;
    Change change;
    void* context;
    std::thread::id thread;
};

/// Records every notice it receives through the observer-object form.
class Recorder : public Object {
public:
    void observeValueForKeyPath(const KeyPath& path, Object* object, const Change& change, void* context) override
    {
        // Stored before onNotice runs, so a callback already finds its own notice in the list.
        notices.push_back({path.string(), change, context, std::this_thread::get_id()});
        // Calling an empty std::function throws, and a Recorder starts without one.
        if (onNotice) onNotice(change);
    }
    std::vector<Notice> notices;
    std::function<void(const Change&)> onNotice;
};

// The addresses matter, not the values: they tell two registrations of the same observer apart.
int contextA = 0;
int contextB = 0;

}  // namespace

namespace {
// One row: the options asked for and what a change from 1 to 2 must then deliver. A value that was
// not asked for is expected as an empty Value().
struct OptionCase {
    const char* name;
    Observe options;
    std::vector<bool> priorFlags;  // one per notice received by a change from 1 to 2
    Value expectedNew;
    Value expectedOld;
};
}  // namespace

class ObservingOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ObservingOptionsTest, DeliversWhatTheOptionsAskFor)
{
    auto deck = make<TestDeck>();
    // Set before the observer is added, so the notices counted below come from the change to 2
    // alone.
    deck->setCount(1);
    auto recorder = make<Recorder>();
    deck->addObserver(*recorder, "count", GetParam().options, &contextA);
    deck->setCount(2);
    // A mismatch ends the test here, which keeps the loop and the back() call below within bounds.
    ASSERT_EQ(recorder->notices.size(), GetParam().priorFlags.size());
    for (std::size_t i = 0; i < recorder->notices.size(); ++i) {
        EXPECT_EQ(recorder->notices[i].change.isPrior, GetParam().priorFlags[i]);
        EXPECT_EQ(recorder->notices[i].context, &contextA);
    }
    const Change& last = recorder->notices.back().change;
    EXPECT_EQ(last.newValue, GetParam().expectedNew);
    EXPECT_EQ(last.oldValue, GetParam().expectedOld);
    deck->removeObserver(*recorder, "count", &contextA);
}

// The prior row expects two notices for one change, the first flagged true and the second false.
// The values are compared on the second, which carries 2 as new and 1 as old.
INSTANTIATE_TEST_SUITE_P(
    Table, ObservingOptionsTest,
    ::testing::Values(OptionCase{"plain", Observe::none, {false}, Value(), Value()},
                      OptionCase{"new", Observe::newValue, {false}, Value(2), Value()},
                      OptionCase{"old", Observe::oldValue, {false}, Value(), Value(1)},
                      OptionCase{"newOld", Observe::newValue | Observe::oldValue, {false}, Value(2), Value(1)},
                      OptionCase{"prior", Observe::prior | Observe::oldValue | Observe::newValue, {true, false}, Value(2), Value(1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueObservingTest, PriorNoticeComesBeforeTheChangeWithTheOldValue)
{
    auto deck = make<TestDeck>();
    deck->setCount(4);
    auto recorder = make<Recorder>();
    std::vector<int> seenInPrior;
    // Reads the model from inside the prior notice: count() must still give 4 there, though
    // setCount(5) has already been called.
    recorder->onNotice = [&](const Change& change) {
        if (change.isPrior) seenInPrior.push_back(deck->count());
    };
    deck->addObserver(*recorder, "count", Observe::prior | Observe::oldValue, nullptr);
    deck->setCount(5);
    ASSERT_EQ(seenInPrior, std::vector<int>{4});
    EXPECT_EQ(recorder->notices[0].change.oldValue, Value(4));
    // Observe::newValue is not among the options, so this stays none.
    EXPECT_TRUE(recorder->notices[0].change.newValue.isNone());
    deck->removeObserver(*recorder, "count");
}

TEST(KeyValueObservingTest, InitialNoticeArrivesInsideTheAddCall)
{
    auto deck = make<TestDeck>();
    deck->setCount(7);
    auto recorder = make<Recorder>();
    deck->addObserver(*recorder, "count", Observe::initial | Observe::newValue, nullptr);
    // No setter has run since the observer was added, so this one notice comes from
    // Observe::initial.
    ASSERT_EQ(recorder->notices.size(), 1u);
    EXPECT_EQ(recorder->notices[0].change.newValue, Value(7));
    EXPECT_TRUE(recorder->notices[0].change.oldValue.isNone());
    deck->removeObserver(*recorder, "count");
}

TEST(KeyValueObservingTest, TwoContextsAreTwoRegistrationsAndRemovalTakesExactlyOne)
{
    auto deck = make<TestDeck>();
    auto recorder = make<Recorder>();
    deck->addObserver(*recorder, "count", Observe::none, &contextA);
    deck->addObserver(*recorder, "count", Observe::none, &contextB);
    // Observer and key are the same in both registrations, so one change is told twice, once for
    // each context.
    deck->setCount(1);
    EXPECT_EQ(recorder->notices.size(), 2u);

    deck->removeObserver(*recorder, "count", &contextA);
    recorder->notices.clear();
    deck->setCount(2);
    ASSERT_EQ(recorder->notices.size(), 1u);
    EXPECT_EQ(recorder->notices[0].context, &contextB);

    LogCapture log;
    // The contextA registration is already gone, so this second removal is answered by one warning
    // in the log.
    deck->removeObserver(*recorder, "count", &contextA);
    EXPECT_EQ(log.count("Warning: cannot remove observer"), 1u);
    deck->removeObserver(*recorder, "count", &contextB);
    recorder->notices.clear();
    deck->setCount(3);
    EXPECT_TRUE(recorder->notices.empty());
}

TEST(KeyValueObservingTest, EverySetterCallNotifiesEvenWithoutAChange)
{
    auto deck = make<TestDeck>();
    int notices = 0;
    Observation observation = deck->observe("count", Observe::newValue, [&](const Change&) { ++notices; });
    deck->setCount(0);
    deck->setCount(0);
    // Setting by key name counts once, like a direct setter call. That makes 2 + 1 = 3 notices,
    // though count stays 0 throughout.
    deck->setValueForKey(Value(0), "count");
    EXPECT_EQ(notices, 3);
}

TEST(KeyValueObservingTest, ManualAnnouncementsServeEventKeys)
{
    auto deck = make<TestDeck>();
    int notices = 0;
    Observation observation = deck->observe("level", Observe::none, [&](const Change&) { ++notices; });
    // No setter runs here: the pair of will and did calls alone makes the one notice.
    deck->willChangeValueForKey("level");
    deck->didChangeValueForKey("level");
    deck->didChangeValueForKey("level");  // a did-change without its will-change is ignored
    EXPECT_EQ(notices, 1);
}

TEST(KeyValueObservingTest, DependentKeyIsAnnouncedWithItsOldValueReadBeforeTheChange)
{
    auto deck = make<TestDeck>();
    deck->setCount(2);
    std::vector<Change> changes;
    Observation observation =
        deck->observe("doubleCount", Observe::newValue | Observe::oldValue, [&](const Change& c) { changes.push_back(c); });
    // Nothing sets doubleCount itself; it goes from 2 * 2 = 4 to 2 * 5 = 10 because count changes.
    // The old 4 has to be read before the new count is stored, as afterwards only 10 can be worked
    // out.
    deck->setCount(5);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].oldValue, Value(4));
    EXPECT_EQ(changes[0].newValue, Value(10));
    observation.reset();
    deck->setCount(6);
    EXPECT_EQ(changes.size(), 1u);
}

TEST(KeyValueObservingTest, DependentKeyThroughAKeyPathFollowsAReplacedIntermediate)
{
    auto deck = make<TestDeck>();
    auto first = make<TestSong>();
    deck->setSong(first);
    std::vector<Value> seen;
    Observation observation = deck->observe("songLoaded", Observe::newValue, [&](const Change& c) { seen.push_back(c.newValue); });
    first->setLoadingSuccess(true);
    auto second = make<TestSong>();
    deck->setSong(second);
    first->setLoadingSuccess(false);  // the old song no longer matters
    second->setLoadingSuccess(true);
    // Three entries for four steps: true from the first song, false when the unloaded second song
    // takes its place, nothing from the replaced first song, then true from the second.
    EXPECT_EQ(seen, (std::vector<Value>{Value(true), Value(false), Value(true)}));
}

TEST(KeyValueObservingTest, KeyPathKeepsWorkingWhenTheIntermediateIsReplaced)
{
    auto root = make<TestRoot>();
    auto deck = make<TestDeck>();
    root->setDeck(deck);
    deck->setSong(make<TestSong>());
    auto recorder = make<Recorder>();
    root->addObserver(*recorder, "deck.song.loadingSuccess", Observe::newValue | Observe::oldValue, nullptr);

    // Keeps the first song alive after the deck lets go of it, so that it can still be changed
    // below.
    auto oldSong = deck->song();
    auto newSong = make<TestSong>();
    newSong->setLoadingSuccess(true);
    deck->setSong(newSong);  // a new song object at every load
    // One notice covers the whole path: its end value goes from the old song's false to the new
    // song's true, although neither song's own flag changes at that moment.
    ASSERT_EQ(recorder->notices.size(), 1u);
    EXPECT_EQ(recorder->notices[0].change.oldValue, Value(false));
    EXPECT_EQ(recorder->notices[0].change.newValue, Value(true));

    // The old song is off the path by now, so changing it adds no notice.
    oldSong->setLoadingSuccess(true);
    EXPECT_EQ(recorder->notices.size(), 1u);
    newSong->setLoadingSuccess(false);
    ASSERT_EQ(recorder->notices.size(), 2u);
    EXPECT_EQ(recorder->notices[1].path, "deck.song.loadingSuccess");

    root->setDeck(make<TestDeck>());  // the path now ends in none
    ASSERT_EQ(recorder->notices.size(), 3u);
    // A fresh deck holds no song, so there is nothing to read loadingSuccess from.
    EXPECT_TRUE(recorder->notices[2].change.newValue.isNone());
    root->removeObserver(*recorder, "deck.song.loadingSuccess");
    newSong->setLoadingSuccess(true);
    EXPECT_EQ(recorder->notices.size(), 3u);
}

TEST(KeyValueObservingTest, AnObserverThatDiedIsNeverCalled)
{
    auto deck = make<TestDeck>();
    int calls = 0;  // outlives the observer, so a call after its death is counted, not lost
    {
        auto recorder = make<Recorder>();
        recorder->onNotice = [&calls](const Change&) { ++calls; };
        deck->addObserver(*recorder, "count", Observe::newValue, nullptr);
        deck->setCount(1);
        ASSERT_EQ(calls, 1);  // the counter does see a living observer's calls
    }
    // The recorder ended with its block and was never removed by hand, so these two changes must
    // find no one to tell.
    deck->setCount(2);
    deck->setCount(3);
    EXPECT_EQ(calls, 1);
}

TEST(KeyValueObservingTest, AChangeNoticeAnnouncesTheKeyItWasMadeWithWhateverBecomesOfTheCallersKey)
{
    auto deck = make<TestDeck>();
    std::vector<bool> priorFlags;
    const Observation observation =
        deck->observe("count", Observe::prior, [&](const Change& change) { priorFlags.push_back(change.isPrior); });
    // The key the notice was made with changes (as a key made on the spot ends and its
    // storage is reused) while the notice is still open.
    Key made("count");
    // The optional lets the test choose the moment at which the notice ends.
    std::optional<ChangeNotice> notice;
    // Making the notice opens the change, which sends the prior notice to the count observer.
    notice.emplace(*deck, made);
    made = Key("level");
    // Ending the notice closes the change. If the caller's key were read only now, level would be
    // announced and the count observer would miss its second notice.
    notice.reset();
    EXPECT_EQ(priorFlags, (std::vector<bool>{true, false}));
}

TEST(KeyValueObservingTest, ObservedObjectMayDieWhileObserved)
{
    auto recorder = make<Recorder>();
    // Declared outside the block so that it outlives the deck it observes.
    Observation observation;
    {
        auto deck = make<TestDeck>();
        deck->addObserver(*recorder, "count", Observe::newValue, nullptr);
        observation = deck->observe("count", Observe::none, [](const Change&) {});
    }
    EXPECT_FALSE(observation.isActive());
    // Reset has to cope with an observed object that is already gone.
    observation.reset();
    EXPECT_TRUE(recorder->notices.empty());
}

TEST(KeyValueObservingTest, ChangeOnAnotherThreadIsDeliveredOnThatThread)
{
    auto deck = make<TestDeck>();
    auto recorder = make<Recorder>();
    deck->addObserver(*recorder, "count", Observe::newValue, nullptr);
    std::thread::id worker;
    std::thread thread([&] {
        worker = std::this_thread::get_id();
        deck->setCount(3);
    });
    // After the join, what the other thread wrote to worker and to the notices can be read here
    // without a lock.
    thread.join();
    ASSERT_EQ(recorder->notices.size(), 1u);
    // The observer was added on the test's thread, yet the notice has to carry the id of the
    // thread that called setCount.
    EXPECT_EQ(recorder->notices[0].thread, worker);
    EXPECT_EQ(recorder->notices[0].change.newValue, Value(3));
    deck->removeObserver(*recorder, "count");
}

TEST(KeyValueObservingTest, IndexedChangesCarryTheirIndexesAndElements)
{
    auto deck = make<TestDeck>();
    std::vector<Change> changes;
    Observation observation = deck->observe("items", Observe::newValue | Observe::oldValue, [&](const Change& c) { changes.push_back(c); });
    deck->insertItem(Value("a"), 0);
    deck->insertItem(Value("b"), 1);
    // The list is a, b by now, so index 0 takes out a.
    deck->removeItem(0);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].kind, ChangeKind::insertion);
    EXPECT_EQ(changes[1].indexes, std::vector<std::size_t>{1});
    // The notice carries just the inserted element, wrapped in an array, not the whole list of a
    // and b.
    EXPECT_EQ(changes[1].newValue, Value(ValueArray{Value("b")}));
    EXPECT_EQ(changes[2].kind, ChangeKind::removal);
    EXPECT_EQ(changes[2].oldValue, Value(ValueArray{Value("a")}));
}

// Re-entrancy: observers that change the observation set or the model from inside a notice.

namespace {
// What the first observer's callback does while a change is being delivered.
enum class Reentry { removeSelf, removeOther, addAnother, changeModel };
}  // namespace

class ObservingReentrancyTest : public ::testing::TestWithParam<Reentry> {};

TEST_P(ObservingReentrancyTest, CallbacksMayChangeObservationsAndTheModel)
{
    auto deck = make<TestDeck>();
    int first = 0, second = 0, added = 0;
    // Declared ahead of the callbacks, which reach them by reference and may end or fill them in
    // the middle of a delivery.
    Observation a, b, c;
    a = deck->observe("count", Observe::none, [&](const Change&) {
        ++first;
        switch (GetParam()) {
        // Ends the very observation whose callback is running.
        case Reentry::removeSelf: a.reset(); break;
        case Reentry::removeOther: b.reset(); break;
        case Reentry::addAnother:
            // The second change finds c active and leaves it alone, so no more than one observer
            // is added.
            if (!c.isActive()) c = deck->observe("count", Observe::none, [&](const Change&) { ++added; });
            break;
        case Reentry::changeModel:
            // The setter leads straight back into this callback; the bound of 3 ends the nesting.
            if (deck->count() < 3) deck->setCount(deck->count() + 1);
            break;
        }
    });
    // Registered after a, so a's callback has its turn first; the removeOther case rests on that
    // order.
    b = deck->observe("count", Observe::none, [&](const Change&) { ++second; });
    deck->setCount(1);
    deck->setCount(1);
    switch (GetParam()) {
    case Reentry::removeSelf:
        // The first change still reaches the observer that removes itself, the second no longer
        // does; its neighbour hears both.
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
        break;
    case Reentry::removeOther:
        EXPECT_EQ(first, 2);
        EXPECT_EQ(second, 0);  // removed before its turn: not called again
        break;
    case Reentry::addAnother:
        EXPECT_EQ(added, 1);  // added during the first change, told of the second only
        break;
    case Reentry::changeModel:
        // Each setCount(1) climbs through 2 to 3, so the first observer runs three times for it,
        // and the second must hear of every nested change as well.
        EXPECT_EQ(deck->count(), 3);
        EXPECT_EQ(first, second);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ObservingReentrancyTest,
                         ::testing::Values(Reentry::removeSelf, Reentry::removeOther, Reentry::addAnother, Reentry::changeModel));

TEST(KeyValueObservingTest, MutableDictionaryEntriesAreObservableKeys)
{
    auto userInfo = make<MutableDictionary>();
    std::vector<Change> changes;
    Observation observation =
        userInfo->observe("DJModelBlockReset", Observe::newValue | Observe::oldValue, [&](const Change& c) { changes.push_back(c); });
    userInfo->setObjectForKey(Value(true), "DJModelBlockReset");
    // A change to another entry must not reach this observer, hence two changes for three calls.
    userInfo->setObjectForKey(Value(1), "other");
    userInfo->removeObjectForKey("DJModelBlockReset");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].oldValue.isNone());
    EXPECT_EQ(changes[0].newValue, Value(true));
    EXPECT_TRUE(changes[1].newValue.isNone());
    // Reading an absent key gives none and must leave no line in the log.
    LogCapture log(LogCapture::Threads::callingOnly);
    EXPECT_TRUE(userInfo->valueForKey("missing").isNone());
    EXPECT_TRUE(log.lines().empty());
}

namespace {

/// Observes itself from its constructor, as model objects that wire up their own derived
/// state do.
class SelfObserving : public TestDeck {
public:
    // The base class is complete by the time the member initialisers run, so observe can be called
    // here. The initial notice arrives during that call and appends to seen.
    SelfObserving()
        : _observation(observe("count", Observe::initial | Observe::newValue, [this](const Change& c) { seen.push_back(c.newValue); }))
    {
    }
    // Has to stay declared ahead of _observation: members are built in the order of their
    // declaration, and the initial notice writes to seen while _observation is still being made.
    std::vector<Value> seen;

private:
    Observation _observation;
};

}  // namespace

TEST(KeyValueObservingTest, AnObjectMayObserveItselfFromItsConstructor)
{
    Weak<SelfObserving> weak;
    {
        auto object = make<SelfObserving>();
        weak = object;
        // Observing itself must not add a reference, as the object would then keep itself alive
        // and the weak check at the end would fail.
        EXPECT_EQ(object->retainCount(), 1);
        object->setCount(4);
        // The 0 comes from the initial notice in the constructor, the 4 from the setter.
        EXPECT_EQ(object->seen, (std::vector<Value>{Value(0), Value(4)}));
    }
    EXPECT_TRUE(weak.expired());
}
