/*
 * Checks a keyed object cache with two limits, one on the number of entries and one on the sum of
 * their costs. Storing an object or lowering the count limit can push entries out, beginning with
 * the least recently used. The tests read the cache back through objectForKey, and such a lookup
 * is itself a use that changes which entry goes next.
 */
#include "Platform/Foundation/MemoryCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class CachedThing : public Object {};

Ref<Object> thing() { return make<CachedThing>(); }

TEST(MemoryCacheTest, KeepsWhatItIsGivenUntilRemoved)
{
    const auto cache = make<MemoryCache>();
    const Ref<Object> first = thing(), second = thing();
    cache->setObjectForKey(first, "a");
    cache->setObjectForKey(second, "b");
    EXPECT_EQ(cache->objectForKey("a"), first);
    EXPECT_EQ(cache->objectForKey("b"), second);
    EXPECT_EQ(cache->objectForKey("c"), nullptr);

    cache->setObjectForKey(second, "a");  // replaces
    EXPECT_EQ(cache->objectForKey("a"), second);
    EXPECT_EQ(cache->count(), 2u);

    cache->removeObjectForKey("a");
    EXPECT_EQ(cache->objectForKey("a"), nullptr);
    cache->setObjectForKey(nullptr, "b");  // a null object removes
    EXPECT_EQ(cache->count(), 0u);
}

TEST(MemoryCacheTest, TheCountLimitDropsTheLeastRecentlyUsed)
{
    const auto cache = make<MemoryCache>();
    cache->setCountLimit(2);
    cache->setObjectForKey(thing(), "a");
    cache->setObjectForKey(thing(), "b");
    ASSERT_NE(cache->objectForKey("a"), nullptr);  // "a" is now the more recent
    cache->setObjectForKey(thing(), "c");
    EXPECT_NE(cache->objectForKey("a"), nullptr);
    EXPECT_EQ(cache->objectForKey("b"), nullptr);
    EXPECT_NE(cache->objectForKey("c"), nullptr);

    // The lookup just above made c the most recent, so a is the one to go.
    cache->setCountLimit(1);  // a lower limit applies at once
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_NE(cache->objectForKey("c"), nullptr);
}

TEST(MemoryCacheTest, TheCostLimitDropsOldEntriesUntilTheSumFits)
{
    const auto cache = make<MemoryCache>();
    cache->setTotalCostLimit(100);
    cache->setObjectForKey(thing(), "a", 40);
    cache->setObjectForKey(thing(), "b", 40);
    cache->setObjectForKey(thing(), "c", 40);
    // 40 + 40 + 40 = 120 is over 100, so the oldest entry goes and 80 remain.
    EXPECT_EQ(cache->objectForKey("a"), nullptr);
    EXPECT_EQ(cache->totalCost(), 80u);
    cache->setObjectForKey(thing(), "b", 10);  // a replacement's cost replaces the old one
    // 80 - 40 + 10 = 50; without taking off the old 40 the sum would be 90.
    EXPECT_EQ(cache->totalCost(), 50u);
    cache->setObjectForKey(thing(), "huge", 500);  // more than the limit alone: nothing stays
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(cache->totalCost(), 0u);
}

TEST(MemoryCacheTest, ReleasesWhatItDrops)
{
    const auto cache = make<MemoryCache>();
    Weak<Object> dropped;
    {
        const Ref<Object> object = thing();
        dropped = Weak<Object>(object);
        cache->setObjectForKey(object, "a");
    }
    // The test's own reference ended with the block, so the cache alone keeps the object alive.
    EXPECT_FALSE(dropped.expired());
    cache->removeAllObjects();
    EXPECT_TRUE(dropped.expired());
}

TEST(MemoryCacheTest, ServesSeveralThreadsAtOnce)
{
    const auto cache = make<MemoryCache>();
    cache->setCountLimit(50);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 2000; ++i) {
                // 7 and 80 share no factor, so each thread runs through all 80 keys. That is more
                // than the limit of 50, so entries keep being pushed out.
                const std::string key = std::to_string((i * 7 + t) % 80);
                // Lookup and store are two separate calls, so two threads may both miss a key and
                // store it; the later store must then replace the earlier one's cost.
                if (!cache->objectForKey(key)) cache->setObjectForKey(thing(), key, 1);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_LE(cache->count(), 50u);
    // Each entry costs 1, so the sum has to equal the count.
    EXPECT_EQ(cache->totalCost(), cache->count());
}

}  // namespace
