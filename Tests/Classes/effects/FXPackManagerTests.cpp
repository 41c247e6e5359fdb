/*
 * Checks the manager that offers the built-in effect pack and keeps the user's list of favourite
 * effects. Favourites live in a preferences file in a temporary folder, and every edit goes
 * through the manager, is stored under one key and is announced to observers of "favoriteTypes".
 * The fixture records those notices, so the tests can compare the resulting list with what was
 * announced. Tables cover inserting, removing and moving by index, and the last tests cover a
 * restart and a change arriving from the cloud store.
 */
#include "Classes/effects/FXPackManager.h"

#include "Classes/core/QBUbiquitousKeyValueStoreSyncController.h"
#include "Classes/effects/FXPack.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Services/CloudKeyValueStore.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using platform::Value;
using Types = std::vector<std::string>;

/// A manager over its own preferences file and its own bundle of texts.
struct FXPackManagerTest : ::testing::Test {
    // The order of the members matters: the preferences path and the bundle come from the folder,
    // and the manager is built from the defaults and the strings.
    qbtest::TemporaryFolder folder;
    const std::string preferences = folder.pathOf("Library/Preferences/settings.plist");
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(preferences);
    platform::LocalizedStrings strings{platform::Bundle(folder.pathOf("Resources"))};
    platform::Ref<FXPackManager> manager = platform::make<FXPackManager>(*defaults, strings);

    /// Every notice of "favoriteTypes": its kind and indexes.
    struct Notice {
        platform::ChangeKind kind;
        std::vector<std::size_t> indexes;
    };
    // Declared before the observation, whose callback fills it; members are destroyed in reverse
    // order, so the observation goes first.
    std::vector<Notice> notices;
    platform::Observation observation = manager->observe(
        "favoriteTypes", platform::Observe::newValue,
        [this](const platform::Change& change) { notices.push_back({change.kind, change.indexes}); });
};

TEST_F(FXPackManagerTest, OneBuiltInPackWithItsEffectsInOrder)
{
    ASSERT_EQ(manager->availablePacks().size(), 1u);
    const FXPack& pack = *manager->availablePacks()[0];
    EXPECT_EQ(pack.name(), "Essentials");  // no translation in the bundle: the key itself
    EXPECT_EQ(pack.iconName(), "pack-builtin");
    EXPECT_EQ(pack.kind(), 0);
    const Types essentials{"BCDelay", "BCFlanger", "BCPhaser", "SVSampleRateReducer", "SVTempoGate"};
    EXPECT_EQ(pack.types(), essentials);
    EXPECT_EQ(manager->availableTypes(), essentials);
    EXPECT_EQ(manager->availableTypesForKind(0), essentials);
    EXPECT_TRUE(manager->availableTypesForKind(1).empty());
    EXPECT_EQ(manager->valueForKey(FXPackManager::kAvailablePacks).asArray().size(), 1u);
    EXPECT_EQ(manager->availablePacks()[0]->valueForKey(FXPack::kTypes).asArray().at(4).toString(), "SVTempoGate");
}

TEST_F(FXPackManagerTest, PackNameComesFromTheStringsTable)
{
    folder.writeFile("Resources/en.lproj/Localizable.strings",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>Essentials</key><string>The Basics</string></dict></plist>\n");
    // New strings and a second manager are built after the file exists, because the fixture's own
    // were made while the bundle was still empty.
    const platform::LocalizedStrings translated{platform::Bundle(folder.pathOf("Resources"))};
    const auto other = platform::make<FXPackManager>(*defaults, translated);
    EXPECT_EQ(other->availablePacks()[0]->name(), "The Basics");
}

TEST_F(FXPackManagerTest, AddingKeepsOneEntryPerTypeAndSkipsNone)
{
    EXPECT_TRUE(manager->favoriteTypes().empty());
    // Reading an empty list must not create the entry in the preferences.
    EXPECT_TRUE(defaults->objectForKey(FXPackManager::kFavoritesDefaultsKey).isNone());
    manager->addFavoriteType("BCDelay");
    manager->addFavoriteType("BCPhaser");
    manager->addFavoriteType("BCDelay");
    manager->addFavoriteType("");
    EXPECT_EQ(manager->favoriteTypes(), (Types{"BCDelay", "BCPhaser"}));
    // Four calls but two notices: the repeated type and the empty one are dropped silently.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].kind, platform::ChangeKind::insertion);
    EXPECT_EQ(notices[1].indexes, (std::vector<std::size_t>{1}));
}

TEST_F(FXPackManagerTest, RemovingAnAbsentTypeChangesNothing)
{
    manager->setFavoriteTypes({"BCDelay", "BCPhaser", "SVTempoGate"});
    // Setting the list is announced as well, so the record is emptied before the step under test.
    notices.clear();
    manager->removeFavoriteType("BCFlanger");
    EXPECT_TRUE(notices.empty());
    manager->removeFavoriteType("BCPhaser");
    EXPECT_EQ(manager->favoriteTypes(), (Types{"BCDelay", "SVTempoGate"}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, platform::ChangeKind::removal);
    // The index is the place the type had before it was removed.
    EXPECT_EQ(notices[0].indexes, (std::vector<std::size_t>{1}));
}

struct InsertCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique in the table and made
    // of letters, digits and underscores.
    const char* name;
    Types types;
    // A set, so the indexes are in ascending order and the types are paired with them in that
    // order.
    std::set<std::size_t> indexes;
    Types expected;
};

class FXPackManagerInsertTest : public FXPackManagerTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(FXPackManagerInsertTest, InsertsOnlyWhenEveryIndexFits)
{
    manager->setFavoriteTypes({"a", "b"});
    notices.clear();
    manager->insertFavoriteTypesAtIndexes(GetParam().types, GetParam().indexes);
    EXPECT_EQ(manager->favoriteTypes(), GetParam().expected);
    // A refused or empty insertion announces nothing; a successful one is announced once, however
    // many types it adds.
    EXPECT_EQ(notices.size(), (GetParam().expected == Types{"a", "b"}) ? 0u : 1u);
}

// Indexes are places in the finished list: x at 0 turns a, b into x, a, b, and y at 2 then gives
// x, a, y, b. They are checked against the count before the insertion, so with two entries 2 still
// fits but 3 doesn't, even though an earlier insertion in the same call would have made room for
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, FXPackManagerInsertTest,
    ::testing::Values(InsertCase{"AtTheEnd", {"c"}, {2}, {"a", "b", "c"}},
                      InsertCase{"AtTheFront", {"c"}, {0}, {"c", "a", "b"}},
                      InsertCase{"SeveralEndUpAtTheirIndexes", {"x", "y"}, {0, 2}, {"x", "a", "y", "b"}},
                      InsertCase{"LastIndexPastTheCount", {"x", "y"}, {1, 3}, {"a", "b"}},
                      InsertCase{"PastTheEnd", {"c"}, {3}, {"a", "b"}},
                      InsertCase{"MoreTypesThanIndexes", {"c", "d"}, {0}, {"a", "b"}},
                      InsertCase{"NoIndexes", {}, {}, {"a", "b"}}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

struct RemoveCase {
    const char* name;
    std::set<std::size_t> indexes;
    Types expected;
};

class FXPackManagerRemoveTest : public FXPackManagerTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(FXPackManagerRemoveTest, RemovesOnlyWhenEveryIndexIsInside)
{
    manager->setFavoriteTypes({"a", "b", "c"});
    manager->removeFavoriteTypesAtIndexes(GetParam().indexes);
    EXPECT_EQ(manager->favoriteTypes(), GetParam().expected);
}

// Indexes refer to the list before the removal: {0, 2} takes a and c, although c would have moved
// to 1 once a was gone. One index outside refuses the whole call, so {1, 3} leaves b in place.
INSTANTIATE_TEST_SUITE_P(Table, FXPackManagerRemoveTest,
                         ::testing::Values(RemoveCase{"One", {1}, {"a", "c"}}, RemoveCase{"Two", {0, 2}, {"b"}},
                                           RemoveCase{"OneOutside", {1, 3}, {"a", "b", "c"}},
                                           RemoveCase{"None", {}, {"a", "b", "c"}}),
                         [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

TEST_F(FXPackManagerTest, RemovingWithNothingStoredChangesNothing)
{
    manager->removeFavoriteTypesAtIndexes({0});
    // A refused removal must not write an empty list either.
    EXPECT_TRUE(defaults->objectForKey(FXPackManager::kFavoritesDefaultsKey).isNone());
    EXPECT_TRUE(notices.empty());
}

struct MoveCase {
    const char* name;
    std::size_t from;
    // The place the type has in the finished list, after it was taken out of its old one.
    std::size_t to;
    Types expected;
    std::vector<std::size_t> announced;  // empty: no notice
};

class FXPackManagerMoveTest : public FXPackManagerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FXPackManagerMoveTest, MovesOneFavoriteAndAnnouncesTheReplacedRange)
{
    manager->setFavoriteTypes({"a", "b", "c", "d"});
    notices.clear();
    manager->moveFavoriteTypeAtIndexToIndex(GetParam().from, GetParam().to);
    EXPECT_EQ(manager->favoriteTypes(), GetParam().expected);
    if (GetParam().announced.empty()) {
        EXPECT_TRUE(notices.empty());
    } else {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, platform::ChangeKind::replacement);
        EXPECT_EQ(notices[0].indexes, GetParam().announced);
    }
}

// Moving 0 to 2 takes a out, leaving b, c, d, and puts it back at 2: b, c, a, d. The notice runs
// from the smaller of the two indexes to the end of the list, so moving 3 to 1 announces 1, 2, 3,
// and a move in place at 2 still announces 2, 3. The last row uses the largest index, which would
// wrap to 0 if a bounds check added one to it.
INSTANTIATE_TEST_SUITE_P(
    Table, FXPackManagerMoveTest,
    ::testing::Values(MoveCase{"FirstToThird", 0, 2, {"b", "c", "a", "d"}, {0, 1, 2, 3}},
                      MoveCase{"LastToSecond", 3, 1, {"a", "d", "b", "c"}, {1, 2, 3}},
                      MoveCase{"ToTheEnd", 1, 3, {"a", "c", "d", "b"}, {1, 2, 3}},
                      MoveCase{"InPlace", 2, 2, {"a", "b", "c", "d"}, {2, 3}},
                      MoveCase{"FromOutside", 4, 0, {"a", "b", "c", "d"}, {}},
                      MoveCase{"ToOutside", 0, 4, {"a", "b", "c", "d"}, {}},
                      MoveCase{"FromFarOutside", ~std::size_t{0}, 1, {"a", "b", "c", "d"}, {}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(FXPackManagerTest, MovingWithNothingStoredChangesNothing)
{
    // Index 0 is already outside an empty list, so even a move in place is refused.
    manager->moveFavoriteTypeAtIndexToIndex(0, 0);
    EXPECT_TRUE(defaults->objectForKey(FXPackManager::kFavoritesDefaultsKey).isNone());
    EXPECT_TRUE(notices.empty());
}

TEST_F(FXPackManagerTest, FavoritesComeBackAfterARestart)
{
    manager->setFavoriteTypes({"SVTempoGate", "BCDelay"});
    manager->moveFavoriteTypeAtIndexToIndex(1, 0);
    // Writes the preferences to disk, so that the second Defaults below can read them from the
    // same path.
    ASSERT_TRUE(defaults->synchronize());
    const auto reopened = platform::make<platform::Defaults>(preferences);
    const auto restarted = platform::make<FXPackManager>(*reopened, strings);
    // The order after the move comes back, so the move was stored and not only the first setting.
    EXPECT_EQ(restarted->favoriteTypes(), (Types{"BCDelay", "SVTempoGate"}));
}

TEST_F(FXPackManagerTest, FavoritesChangedInTheCloudAreReadAtOnceAndKeepOnlyTexts)
{
    const auto store = platform::make<platform::CloudKeyValueStore>();
    // Not called again, but it has to stay alive: it carries changes between the preferences and
    // the store in both directions.
    const auto sync = platform::make<QBUbiquitousKeyValueStoreSyncController>(*defaults, *store);
    manager->addFavoriteType("BCDelay");
    EXPECT_EQ(store->objectForKey(FXPackManager::kFavoritesDefaultsKey).asArray().size(), 1u);

    store->applyExternalChange(
        {{std::string(FXPackManager::kFavoritesDefaultsKey), Value(platform::ValueArray{Value("BCPhaser"), Value(7), Value("SVTempoGate")})}},
        platform::CloudKeyValueStore::serverChange);
    EXPECT_EQ(manager->favoriteTypes(), (Types{"BCPhaser", "SVTempoGate"}));
    // Index 1 counts only the texts. SVTempoGate sits at 2 in the stored list because of the
    // number 7, but at 1 in the list the manager shows, so a move on the stored positions would
    // pick the wrong entry.
    manager->moveFavoriteTypeAtIndexToIndex(1, 0);
    EXPECT_EQ(manager->favoriteTypes(), (Types{"SVTempoGate", "BCPhaser"}));

    store->applyExternalChange({{std::string(FXPackManager::kFavoritesDefaultsKey), Value("not a list")}},
                               platform::CloudKeyValueStore::serverChange);
    // A stored value that is not a list reads as no favourites, and the next addition starts a new
    // list in its place.
    EXPECT_TRUE(manager->favoriteTypes().empty());
    manager->addFavoriteType("BCFlanger");
    EXPECT_EQ(manager->favoriteTypes(), (Types{"BCFlanger"}));
}

}  // namespace
