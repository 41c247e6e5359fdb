/*
 * Covers a key-value store that keeps its values in the process: writes read back at once,
 * synchronize answers false, and a change from outside is both stored and announced through the
 * notification center.
 */
#include "Platform/Services/CloudKeyValueStore.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using platform::CloudKeyValueStore;

TEST(CloudKeyValueStoreTest, KeepsValuesLocallyAndReportsNoSync)
{
    auto store = platform::make<CloudKeyValueStore>();
    store->setObjectForKey(platform::Value("x"), "k");
    EXPECT_EQ(store->objectForKey("k").toString(), "x");
    // Storing null leaves the key reading as none.
    store->setObjectForKey(platform::Value::null(), "k");
    EXPECT_TRUE(store->objectForKey("k").isNone());
    EXPECT_FALSE(store->synchronize());
}

TEST(CloudKeyValueStoreTest, ExternalChangeStoresAndPostsWithReasonAndKeys)
{
    auto store = platform::make<CloudKeyValueStore>();
    auto listener = platform::make<platform::Object>();
    platform::ValueDictionary seen;
    platform::NotificationCenter::defaultCenter().addObserver(
        *listener, [&](const platform::Notification& n) { seen = n.userInfo; },
        CloudKeyValueStore::kDidChangeExternallyNotification, store.get());
    // The post reaches the observer before this call returns, so `seen` can be checked without
    // turning a main loop.
    store->applyExternalChange({{"a", platform::Value(1)}}, CloudKeyValueStore::initialSyncChange);
    platform::NotificationCenter::defaultCenter().removeObserver(*listener);
    EXPECT_EQ(store->objectForKey("a").toInt(), 1);
    // The reason travels as a number, 1 for initialSyncChange.
    EXPECT_EQ(seen.at(std::string(CloudKeyValueStore::kChangeReasonKey)).toInt(), 1);
    EXPECT_EQ(seen.at(std::string(CloudKeyValueStore::kChangedKeysKey)).asArray().at(0).toString(), "a");
}

}  // namespace
