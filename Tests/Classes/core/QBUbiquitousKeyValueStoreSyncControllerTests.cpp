/*
 * Checks that chosen settings are mirrored between the local defaults and the cloud store in both
 * directions. A local change is copied to the store at once, and an external change is copied back
 * only for some reasons. The controller works by observing both sides, so it has to exist before a
 * change is made.
 */
#include "Classes/core/QBUbiquitousKeyValueStoreSyncController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Services/CloudKeyValueStore.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using platform::CloudKeyValueStore;
using platform::Value;

// A key that is synced; DJViewMode below serves as one that is not.
const char* const kFavorites = "FXPackManagerFavorites";

// The order of the members matters: the defaults need the folder's path, and the controller takes
// both stores by reference. Being last, it is also destroyed first.
struct QBUbiquitousKeyValueStoreSyncControllerTest : ::testing::Test {
    qbtest::TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    platform::Ref<CloudKeyValueStore> store = platform::make<CloudKeyValueStore>();
    platform::Ref<QBUbiquitousKeyValueStoreSyncController> controller =
        platform::make<QBUbiquitousKeyValueStoreSyncController>(*defaults, *store);
};

TEST_F(QBUbiquitousKeyValueStoreSyncControllerTest, LocalChangesReachTheStore)
{
    defaults->setObjectForKey(Value(platform::ValueArray{Value("Echo")}), kFavorites);
    EXPECT_EQ(store->objectForKey(kFavorites).asArray().at(0).toString(), "Echo");
    defaults->removeObjectForKey(kFavorites);
    EXPECT_TRUE(store->objectForKey(kFavorites).isNone());
    defaults->setObjectForKey(Value("other"), "DJViewMode");  // not synced
    EXPECT_TRUE(store->objectForKey("DJViewMode").isNone());
}

struct ReasonCase {
    CloudKeyValueStore::ChangeReason reason;
    bool applied;
};
// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class QBUbiquitousKeyValueStoreSyncControllerReasonTest : public QBUbiquitousKeyValueStoreSyncControllerTest,
                                                          public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(QBUbiquitousKeyValueStoreSyncControllerReasonTest, ServerAndInitialSyncChangesReplaceTheLocalValue)
{
    defaults->setObjectForKey(Value("local"), kFavorites);
    // The local value is set first, so a refused change shows as "local" still standing and not as
    // a missing value.
    store->applyExternalChange({{kFavorites, Value("remote")}}, GetParam().reason);
    EXPECT_EQ(defaults->stringForKey(kFavorites), GetParam().applied ? "remote" : "local");
}

INSTANTIATE_TEST_SUITE_P(Table, QBUbiquitousKeyValueStoreSyncControllerReasonTest,
                         ::testing::Values(ReasonCase{CloudKeyValueStore::serverChange, true},
                                           ReasonCase{CloudKeyValueStore::initialSyncChange, true},
                                           ReasonCase{CloudKeyValueStore::quotaViolationChange, false},
                                           ReasonCase{CloudKeyValueStore::accountChange, false}));

TEST_F(QBUbiquitousKeyValueStoreSyncControllerTest, ExternalRemovalRemovesTheLocalValue)
{
    defaults->setObjectForKey(Value("local"), kFavorites);
    // An empty value in an external change means that the key was removed elsewhere.
    store->applyExternalChange({{kFavorites, Value()}}, CloudKeyValueStore::serverChange);
    EXPECT_TRUE(defaults->objectForKey(kFavorites).isNone());
}

TEST_F(QBUbiquitousKeyValueStoreSyncControllerTest, TornDownControllerSyncsNothing)
{
    controller->tearDownObservers();
    defaults->setObjectForKey(Value("local"), kFavorites);
    EXPECT_TRUE(store->objectForKey(kFavorites).isNone());
}

}  // namespace
