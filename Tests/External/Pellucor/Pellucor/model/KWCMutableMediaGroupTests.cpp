/*
 * Exercises the mutable media group through its public calls and checks each result from outside,
 * in the lists, the posted notifications, the key observers and the lookup set. GroupNotifications
 * turns what a group posts into Posted values, so a whole sequence can be compared with an
 * expected list in one step. The recorder or observer is usually set up after the starting state,
 * so that the setup's own announcements are not counted. The later tests cover equality, lookups
 * through the tree, presentations and the loading state, including progress changed on another
 * thread.
 */
#include "Pellucor/model/KWCMutableMediaGroup.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Pellucor/model/KWCMediaGroupChildMediaGroupsPresentation.h"
#include "Pellucor/model/KWCMediaGroupMediaObjectsPresentation.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Observation.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>

using namespace platform;
using qbtest::makeGroup;
using qbtest::makeObject;

namespace {

/// One posted group notification as the test reads it.
struct Posted {
    std::string name;
    // Stays -1 when the user info has no change entry, which keeps that case apart from the 0 and
    // 1 the tests expect for insertion and removal.
    int change = -1;
    std::vector<std::int64_t> indexes;
    bool hasUserInfo = false;
    friend bool operator==(const Posted&, const Posted&) = default;
};

// GoogleTest prints a failed comparison through this operator. The hasUserInfo flag is compared
// but not printed, so two values that differ only there look alike in the failure text.
std::ostream& operator<<(std::ostream& out, const Posted& p)
{
    out << p.name << " change " << p.change << " [";
    for (auto i : p.indexes) out << i << " ";
    return out << "]";
}

/// Records the group notifications one group posts.
class GroupNotifications {
public:
    // Subscribes to three notification names with the group as the sender. The handlers capture
    // this object, so it has to stay where it is for as long as the tokens keep them registered.
    explicit GroupNotifications(KWCMediaGroup& group)
    {
        for (std::string_view name : {KWCMediaGroupChildGroupsWillChangeNotification, KWCMediaGroupChildGroupsDidChangeNotification,
                                      KWCMediaGroupMediaObjectsDidChangeNotification})
            _tokens.push_back(NotificationCenter::defaultCenter().addObserver(name, &group, [this](const Notification& n) {
                Posted posted;
                posted.name = n.name;
                posted.hasUserInfo = !n.userInfo.empty();
                if (const auto change = n.userInfo.find(KWCMediaGroupChangeKey); change != n.userInfo.end())
                    posted.change = change->second.toInt();
                // Without this entry the indexes stay empty, as for a media objects change that
                // carries no indexes.
                if (const auto indexes = n.userInfo.find(KWCMediaGroupChangeIndexesKey); indexes != n.userInfo.end())
                    for (const Value& index : indexes->second.asArray()) posted.indexes.push_back(index.toInt64());
                // Both vectors grow together, so posted()[i] and userInfo()[i] describe the same
                // notification.
                _posted.push_back(posted);
                _userInfo.push_back(n.userInfo);
            }));
    }
    const std::vector<Posted>& posted() const { return _posted; }
    const std::vector<ValueDictionary>& userInfo() const { return _userInfo; }

private:
    std::vector<NotificationCenter::Token> _tokens;
    std::vector<Posted> _posted;
    std::vector<ValueDictionary> _userInfo;
};

// The names are held as std::string because they initialise Posted::name in the braced expected
// lists.
const std::string kWill(KWCMediaGroupChildGroupsWillChangeNotification);
const std::string kDid(KWCMediaGroupChildGroupsDidChangeNotification);

KWCMediaGroupArray groups(std::initializer_list<const char*> identifiers)
{
    KWCMediaGroupArray made;
    for (const char* identifier : identifiers) made.push_back(makeGroup(identifier));
    return made;
}

// No list and an empty list both come back as an empty vector, so a test that cares about the
// difference must ask the optional itself.
std::vector<std::string> identifiersOf(const std::optional<KWCMediaGroupArray>& list)
{
    std::vector<std::string> names;
    if (list)
        for (const auto& group : *list) names.push_back(group->identifier());
    return names;
}

struct SetChildGroupsCase {
    const char* name;
    std::optional<std::size_t> before;  // none: no list at all
    std::optional<std::size_t> after;
    std::vector<Posted> expected;
};

// A count of 0 gives a list that exists but is empty, while no count gives no list. A count of 2
// gives the groups "g0" and "g1".
std::optional<KWCMediaGroupArray> listOf(std::optional<std::size_t> count)
{
    if (!count) return std::nullopt;
    KWCMediaGroupArray list;
    for (std::size_t i = 0; i < *count; ++i) list.push_back(makeGroup("g" + std::to_string(i)));
    return list;
}

class SetChildGroupsTest : public ::testing::TestWithParam<SetChildGroupsCase> {};

// The first list is set before the recorder and the observer exist, so only the second setter call
// is measured. Going from three groups to two, the setter posts will and did for the removal of
// {0, 1, 2}, then will and did for the insertion of {0, 1}.
TEST_P(SetChildGroupsTest, AnnouncesRemovalOfTheOldListThenInsertionOfTheNew)
{
    const auto group = makeGroup("parent");
    group->setChildGroups(listOf(GetParam().before));
    GroupNotifications notifications(*group);
    int observed = 0;
    const Observation observation = group->observe(KWCMediaGroup::kChildGroups.name(), Observe::none, [&](const Change&) { ++observed; });

    group->setChildGroups(listOf(GetParam().after));

    EXPECT_EQ(notifications.posted(), GetParam().expected);
    EXPECT_EQ(observed, 1);  // the setter replaces the list as a whole, announced or not
    // Setting no list must read back as no list, not as an empty one.
    EXPECT_EQ(group->childGroups().has_value(), GetParam().after.has_value());
}

// Change 1 marks a removal and 0 an insertion. A side with no elements posts nothing, whether its
// list is empty or absent: "TwoByEmpty" has the removal pair alone, and "EmptyByNone" posts
// nothing although the key observer still sees one change.
INSTANTIATE_TEST_SUITE_P(
    Table, SetChildGroupsTest,
    ::testing::Values(
        SetChildGroupsCase{"ThreeByTwo", 3, 2,
                           {{kWill, 1, {0, 1, 2}, true}, {kDid, 1, {0, 1, 2}, true}, {kWill, 0, {0, 1}, true}, {kDid, 0, {0, 1}, true}}},
        SetChildGroupsCase{"NoneByOne", std::nullopt, 1, {{kWill, 0, {0}, true}, {kDid, 0, {0}, true}}},
        SetChildGroupsCase{"TwoByEmpty", 2, 0, {{kWill, 1, {0, 1}, true}, {kDid, 1, {0, 1}, true}}},
        SetChildGroupsCase{"OneByNone", 1, std::nullopt, {{kWill, 1, {0}, true}, {kDid, 1, {0}, true}}},
        SetChildGroupsCase{"EmptyByEmpty", 0, 0, {}},
        SetChildGroupsCase{"NoneByNone", std::nullopt, std::nullopt, {}},
        SetChildGroupsCase{"EmptyByNone", 0, std::nullopt, {}}),
    [](const ::testing::TestParamInfo<SetChildGroupsCase>& info) { return std::string(info.param.name); });

TEST(KWCMutableMediaGroupTest, InsertingAtTheCountAppendsInOrder)
{
    const auto group = makeGroup("parent");
    group->setChildGroups(groups({"a", "b"}));
    GroupNotifications notifications(*group);
    // The first index equals the count of two, and both groups end up at the end, in positions 2
    // and 3. The index 7 is accepted here, and the notifications carry {2, 7} as passed rather
    // than the positions reached.
    ASSERT_TRUE(group->insertChildGroupsAtIndexes(groups({"c", "d"}), {2, 7}));
    EXPECT_EQ(identifiersOf(group->childGroups()), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(notifications.posted(), (std::vector<Posted>{{kWill, 0, {2, 7}, true}, {kDid, 0, {2, 7}, true}}));

    // Indexes refer to the finished list: x goes in at 0, giving x a b c d, and then y at 3,
    // giving x a b y c d.
    ASSERT_TRUE(group->insertChildGroupsAtIndexes(groups({"x", "y"}), {0, 3}));
    EXPECT_EQ(identifiersOf(group->childGroups()), (std::vector<std::string>{"x", "a", "b", "y", "c", "d"}));
    EXPECT_FALSE(group->insertChildGroupsAtIndexes(groups({"z"}), {0, 1}));  // counts differ: refused
    // Six is the size from before the refused call, so not even part of the insertion took place.
    EXPECT_EQ(group->childGroups()->size(), 6u);
}

TEST(KWCMutableMediaGroupTest, RemovalsPastTheEndAndEmptyArgumentsAreIgnored)
{
    const auto group = makeGroup("parent");
    group->setChildGroups(groups({"a", "b", "c", "d", "e"}));
    GroupNotifications notifications(*group);
    // With five children the last valid index is 4. One index past the end cancels the whole
    // removal, so the child at 2 stays as well.
    group->removeChildGroupsAtIndexes({2, 5});
    group->removeChildGroupsAtIndexes({});
    // Inserting no groups counts as success even though an index is given, and it posts nothing.
    EXPECT_TRUE(group->insertChildGroupsAtIndexes({}, {0}));
    group->removeChildGroup(*makeGroup("missing"));
    EXPECT_TRUE(notifications.posted().empty());
    EXPECT_EQ(group->childGroups()->size(), 5u);

    group->removeChildGroup(*makeGroup("c"));  // found by equality
    // After "c" is gone the list is a b d e, so 0 and 3 name a and e in the list as it stood
    // before the call. Removing them one by one from the front without adjusting would miss e.
    group->removeChildGroupsAtIndexes({0, 3});
    EXPECT_EQ(identifiersOf(group->childGroups()), (std::vector<std::string>{"b", "d"}));
    group->removeAllChildGroups();
    // Removing the children leaves an empty list in place rather than no list, which the
    // dereference here relies on.
    EXPECT_TRUE(group->childGroups()->empty());
    EXPECT_EQ(notifications.posted().back(), (Posted{kDid, 1, {0, 1}, true}));
}

// Unlike the setter, which replaces the list as a whole, the add and remove calls must reach key
// observers with the kind of change and the positions concerned.
TEST(KWCMutableMediaGroupTest, ChildGroupMutatorsAreIndexedChangesToObservers)
{
    const auto group = makeGroup("parent");
    std::vector<Change> changes;
    const Observation observation =
        group->observe(KWCMediaGroup::kChildGroups.name(), Observe::newValue, [&](const Change& c) { changes.push_back(c); });
    // The group has no list yet, so the two added groups take positions 0 and 1.
    group->addChildGroups(groups({"a", "b"}));
    group->removeChildGroupsAtIndexes({0});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, ChangeKind::insertion);
    EXPECT_EQ(changes[0].indexes, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(changes[0].newValue.count(), 2u);
    EXPECT_EQ(changes[1].kind, ChangeKind::removal);
    EXPECT_EQ(changes[1].indexes, (std::vector<std::size_t>{0}));
}

// MARK: media objects

TEST(KWCMutableMediaGroupTest, SettingNoMediaObjectsLeavesNoneAndPostsWithoutUserInfo)
{
    const auto group = makeGroup("g");
    group->setMediaObjects(KWCMediaObjectArray{makeObject("a")});
    GroupNotifications notifications(*group);
    group->setMediaObjects(std::nullopt);
    EXPECT_FALSE(group->mediaObjects().has_value());
    EXPECT_TRUE(group->mediaObjectsLookupSet().empty());
    EXPECT_FALSE(group->containsMediaObject(*makeObject("a")));
    // Stops the test here if the count is wrong, because the next lines index into the vector.
    ASSERT_EQ(notifications.posted().size(), 1u);
    EXPECT_EQ(notifications.posted()[0].name, KWCMediaGroupMediaObjectsDidChangeNotification);
    EXPECT_FALSE(notifications.posted()[0].hasUserInfo);

    const KWCMediaObjectArray list{makeObject("b"), makeObject("c")};
    group->setMediaObjects(list);
    ASSERT_EQ(notifications.posted().size(), 2u);
    // Entry 1 is the second notification. There was no list before, so both objects count as
    // inserted.
    EXPECT_EQ(notifications.userInfo()[1].at(std::string(KWCMediaGroupInsertedMediaObjectsKey)).count(), 2u);
    EXPECT_TRUE(group->containsMediaObject(*makeObject("c")));
}

// Each mutator has to keep the lookup set in step with the list, and duplicates are the hard case:
// an object may leave the set only when no equal one remains in the list.
TEST(KWCMutableMediaGroupTest, MembershipFollowsEveryMutator)
{
    const auto group = makeGroup("g");
    group->addMediaObjects({makeObject("a"), makeObject("b")});
    // The list a b becomes c a b with c at 0, and then c a b a with the second "a" at 3.
    ASSERT_TRUE(group->insertMediaObjectsAtIndexes({makeObject("c"), makeObject("a")}, {0, 3}));
    EXPECT_EQ(group->mediaObjects()->size(), 4u);
    EXPECT_EQ((*group->mediaObjects())[0]->identifier(), "c");
    EXPECT_EQ((*group->mediaObjects())[3]->identifier(), "a");

    group->removeMediaObject(makeObject("a"));  // the first "a" only: an equal one stays
    EXPECT_TRUE(group->containsMediaObject(*makeObject("a")));
    // The list is now c b a, so this takes the remaining "a". An object that is not in the list is
    // passed over and does not stop the others from being removed.
    group->removeMediaObjects({makeObject("a"), makeObject("missing")});
    EXPECT_FALSE(group->containsMediaObject(*makeObject("a")));
    EXPECT_TRUE(group->containsMediaObject(*makeObject("b")));

    group->removeAllMediaObjects();
    for (const char* former : {"a", "b", "c"}) EXPECT_FALSE(group->containsMediaObject(*makeObject(former))) << former;
    EXPECT_TRUE(group->mediaObjects()->empty());
}

// An insertion is checked as a whole before anything changes. If it failed halfway, the list, the
// lookup set and the observers could disagree.
TEST(KWCMutableMediaGroupTest, ARefusedInsertionChangesNeitherTheListNorTheLookupSet)
{
    const auto group = makeGroup("g");
    group->setMediaObjects(KWCMediaObjectArray{makeObject("a")});
    GroupNotifications notifications(*group);
    // The list holds one object and two are offered. {0, 5} starts in range but then points past
    // the end, {2} has one index for two objects, {1, 1} names one position twice, and {0, 1, 2}
    // has one index too many.
    for (const KWCIndexSet& indexes : {KWCIndexSet{0, 5}, KWCIndexSet{2}, KWCIndexSet{1, 1}, KWCIndexSet{0, 1, 2}}) {
        const VoidResult inserted = group->insertMediaObjectsAtIndexes({makeObject("x"), makeObject("y")}, indexes);
        EXPECT_FALSE(inserted);
    }
    EXPECT_EQ(group->mediaObjects()->size(), 1u);
    EXPECT_FALSE(group->containsMediaObject(*makeObject("x")));
    EXPECT_EQ(group->mediaObjectsLookupSet().size(), 1u);
    EXPECT_TRUE(notifications.posted().empty());
}

// Additions and removals report the objects concerned under separate keys, and a call that changes
// nothing posts nothing.
TEST(KWCMutableMediaGroupTest, MediaObjectMutatorsPostWhatTheyChanged)
{
    const auto group = makeGroup("g");
    GroupNotifications notifications(*group);
    group->addMediaObject(makeObject("a"));  // from no list at all
    group->removeMediaObjectsAtIndexes({0});
    group->removeMediaObjectsAtIndexes({0});  // past the end now: nothing
    // The third mutator call must have posted nothing, so exactly two entries remain to be read
    // below.
    ASSERT_EQ(notifications.userInfo().size(), 2u);
    EXPECT_EQ(notifications.userInfo()[0].at(std::string(KWCMediaGroupInsertedMediaObjectsKey)).count(), 1u);
    EXPECT_EQ(notifications.userInfo()[1].at(std::string(KWCMediaGroupRemovedMediaObjectsKey)).count(), 1u);
}

TEST(KWCMutableMediaGroupTest, UpdatingTheLookupSetRebuildsItFromTheList)
{
    const auto group = makeGroup("g");
    group->setMediaObjects(KWCMediaObjectArray{makeObject("a"), makeObject("a"), makeObject("b")});
    // Two equal "a" objects share one entry in the set, so three listed objects give a size of 2.
    EXPECT_EQ(group->mediaObjectsLookupSet().size(), 2u);
    group->updateMediaObjectsLookupSet();
    // The rebuilt set must again hold what the list holds, as the list is what it is derived from.
    EXPECT_TRUE(group->containsMediaObject(*makeObject("b")));
}

// MARK: equality

TEST(KWCMutableMediaGroupTest, EqualGroupsAreOfOneClassWithOneIdentifierAndHashAlike)
{
    const auto a = makeGroup("same"), b = makeGroup("same"), c = makeGroup("other");
    const auto sub = make<qbtest::OtherMutableMediaGroup>();
    sub->setIdentifier("same");
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
    // Neither way round across classes: a lookup set keyed by hash could not find it otherwise.
    EXPECT_FALSE(a->isEqual(*sub));
    EXPECT_FALSE(sub->isEqual(*a));
    EXPECT_TRUE(a->isEqual(*a));
}

// MARK: lookups

TEST(KWCMediaGroupLookupTest, FindsAGrandchildBeforeALaterChildOfTheSameIdentifier)
{
    const auto root = makeGroup("root");
    // The second argument of makeGroup is the type identifier, which has a lookup of its own.
    const auto first = makeGroup("first", "t.first"), grandchild = makeGroup("wanted"), later = makeGroup("wanted", "t.later");
    first->setChildGroups(KWCMediaGroupArray{grandchild});
    root->setChildGroups(KWCMediaGroupArray{first, later});
    EXPECT_EQ(root->childGroupWithIdentifier("wanted"), grandchild);
    EXPECT_EQ(root->childGroupWithIdentifier("root"), nullptr);  // itself is not compared
    EXPECT_EQ(root->childGroupWithTypeIdentifier("t.later"), later);
    EXPECT_EQ(root->childGroupWithTypeIdentifier("t.none"), nullptr);
}

struct IndexPathCase {
    std::vector<std::size_t> path;
    const char* found;  // null: none
};

class DescendantIndexPathTest : public ::testing::TestWithParam<IndexPathCase> {};

// The tree is a root with the children "0" and "1", where "0" has three children and "1" has none.
// Each number in a path picks a child of the group reached so far.
TEST_P(DescendantIndexPathTest, WalksThePathOrAnswersNone)
{
    const auto root = makeGroup("root");
    const auto first = makeGroup("0");
    first->setChildGroups(groups({"0.0", "0.1", "0.2"}));
    root->setChildGroups(KWCMediaGroupArray{first, makeGroup("1")});
    const auto found = root->decendantChildGroupAtIndexPath(GetParam().path);
    if (GetParam().found) {
        // Must stop the test on null, because the next line dereferences the result.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->identifier(), GetParam().found);
    } else {
        EXPECT_EQ(found, nullptr);
    }
}

// {0, 2} goes to "0" and then to its third child, "0.2". {0, 3} and {2} point past the end of a
// list, {1, 0} asks for a child of a group without children, and an empty path answers none rather
// than the root.
INSTANTIATE_TEST_SUITE_P(Table, DescendantIndexPathTest,
                         ::testing::Values(IndexPathCase{{0, 3}, nullptr}, IndexPathCase{{0, 2}, "0.2"}, IndexPathCase{{1}, "1"},
                                           IndexPathCase{{1, 0}, nullptr}, IndexPathCase{{}, nullptr}, IndexPathCase{{2}, nullptr}));

TEST(KWCMediaGroupLookupTest, IsDescendantOfFollowsParents)
{
    const auto root = makeGroup("root"), child = makeGroup("child"), grandchild = makeGroup("grandchild");
    // No child list is set in this test, so the answer comes from the parent links alone, followed
    // from the grandchild to the child and on to the root.
    child->setParent(root);
    grandchild->setParent(child);
    EXPECT_TRUE(grandchild->isDescendantOf(*root));
    // A group counts as its own descendant, so callers that want strict descent must exclude the
    // group themselves.
    EXPECT_TRUE(root->isDescendantOf(*root));
    EXPECT_FALSE(root->isDescendantOf(*grandchild));
}

TEST(KWCMediaGroupLookupTest, BuildsTheNamedPresentationClassOrAMediaObjectsOne)
{
    const auto group = makeGroup("g");
    const auto plain = group->presentation();
    // Classes are identified by the address of their class info, so the addresses are compared.
    EXPECT_EQ(&plain->classInfo(), &KWCMediaGroupMediaObjectsPresentation::staticClassInfo());
    EXPECT_EQ(plain->mediaGroup(), group);
    // The first presentation is still held here, so a new one cannot happen to reuse its address.
    EXPECT_NE(group->presentation(), plain);  // a new one on every call
    group->setPresentationClass(&KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
    EXPECT_EQ(&group->presentation()->classInfo(), &KWCMediaGroupChildMediaGroupsPresentation::staticClassInfo());
}

TEST(KWCMediaGroupLookupTest, TheURIIsTheSourceAndTheIdentifier)
{
    const auto source = make<qbtest::TestMediaSource>("com.apple.iTunes");
    const auto group = make<KWCMutableMediaGroup>(source);
    group->setIdentifier("Playlists:42");
    // The source identifier and the group identifier are joined by one colon, and the colon inside
    // "Playlists:42" is kept as it is.
    EXPECT_EQ(group->pellucorURI().absoluteString(), "com.apple.iTunes:Playlists:42");
    EXPECT_EQ(group->source(), source);
    EXPECT_TRUE(group->isAvailable());
}

// MARK: loading

TEST(KWCMutableMediaGroupLoadingTest, TasksAnnounceLoadingAroundTheirChange)
{
    const auto group = makeGroup("g");
    std::vector<bool> seen;
    const Observation observation = group->observe(KWCMediaGroup::kLoading.name(), Observe::newValue,
                                                   [&](const Change& c) { seen.push_back(c.newValue.toBool()); });
    // Called without a name, startTask makes up an identifier and returns it. The caller needs
    // that identifier to finish the task.
    const std::string first = group->startTask();
    const std::string second = group->startTask();
    EXPECT_NE(first, second);
    EXPECT_TRUE(group->isLoading());
    group->finishTask(first);
    EXPECT_TRUE(group->isLoading());
    group->finishTask("unknown");
    group->finishTask(second);
    EXPECT_FALSE(group->isLoading());
    group->startTask("x");
    group->startTask("x");
    group->finishTask("x");  // every occurrence goes
    EXPECT_FALSE(group->isLoading());
    group->startTask("y");
    group->finishAllTasks();
    EXPECT_FALSE(group->isLoading());
    // One entry for each of the ten calls: the two starts, finishing the first and finishing
    // "unknown" give true, and finishing the second gives false. Starting "x" twice gives true
    // twice, one finish gives false, then "y" gives true and finishing everything false.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, false, true, true, false, true, false}));
}

struct ProgressCase {
    const char* name;
    std::int64_t total;
    std::int64_t completed;
    bool loading;
};

class GroupProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// A progress counts as loading only when it is partly done or its total is unknown. 5 of 10 loads,
// 0 of 10 and 10 of 10 do not, and a total of -1 does even with nothing completed.
TEST_P(GroupProgressTest, AProgressLoadsWhileUnknownOrUnderway)
{
    const auto group = makeGroup("g");
    const auto progress = make<Progress>(GetParam().total);
    progress->setCompletedUnitCount(GetParam().completed);
    group->setLoadingProgress(progress);
    EXPECT_EQ(group->isLoading(), GetParam().loading);
    group->startTask("t");
    EXPECT_TRUE(group->isLoading());  // a task loads whatever the progress says
}

INSTANTIATE_TEST_SUITE_P(Table, GroupProgressTest,
                         ::testing::Values(ProgressCase{"AtZero", 10, 0, false}, ProgressCase{"Halfway", 10, 5, true},
                                           ProgressCase{"AtOne", 10, 10, false}, ProgressCase{"Indeterminate", -1, 0, true}),
                         [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

// Observers must be told on the main thread even when the progress moves on a worker, so the
// announcement has to wait for the main loop to run.
TEST(KWCMutableMediaGroupLoadingTest, AProgressChangedOnAWorkerReachesObserversOnTheMainLoop)
{
    const auto group = makeGroup("g");
    const auto progress = make<Progress>(4);
    group->setLoadingProgress(progress);
    std::vector<std::pair<bool, bool>> notices;  // (loading, on the main thread)
    const Observation observation = group->observe(KWCMediaGroup::kLoading.name(), Observe::newValue, [&](const Change& c) {
        notices.emplace_back(c.newValue.toBool(), isMainThread());
    });
    std::thread worker([&] { progress->setCompletedUnitCount(2); });
    // Joining first makes the next check meaningful: the worker's change is complete, and the main
    // loop has not yet run to deliver it.
    worker.join();
    EXPECT_TRUE(notices.empty());  // nothing on the worker itself
    // Runs the main loop until the notice arrives. With 2 of 4 units completed, the delivered
    // value is true.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !notices.empty(); }));
    EXPECT_TRUE(notices.front().first);
    EXPECT_TRUE(notices.front().second);

    // A replaced progress is no longer followed.
    group->setLoadingProgress(nullptr);
    EXPECT_FALSE(group->isLoading());
    // Counted after the progress is taken away, so a notice from that call itself is not mistaken
    // for one from the old progress.
    const std::size_t before = notices.size();
    std::thread later([&] { progress->setCompletedUnitCount(3); });
    later.join();
    // The condition is never met, so the loop runs for its full 50 milliseconds and gives a stray
    // notice time to arrive. The result says nothing and is dropped.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(notices.size(), before);
}

// Loading is declared to depend on other keys, so a group that changes one of those needs to
// announce only that key. One will and did pair must give exactly one notice for loading.
TEST(KWCMutableMediaGroupLoadingTest, LoadingAlsoFollowsTheKeysConcreteGroupsDefine)
{
    const auto group = makeGroup("g");
    int notices = 0;
    const Observation observation = group->observe(KWCMediaGroup::kLoading.name(), Observe::none, [&](const Change&) { ++notices; });
    group->willChangeValueForKey(KWCMutableMediaGroup::kLoadingMediaObjects);
    group->didChangeValueForKey(KWCMutableMediaGroup::kLoadingMediaObjects);
    EXPECT_EQ(notices, 1);
}

}  // namespace
