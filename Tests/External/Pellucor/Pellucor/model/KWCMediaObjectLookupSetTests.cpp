/*
 * Checks that a mutable media group's membership answers stay in step with its list when the list
 * holds equal objects, or one object more than once. The tests change the list through the group's
 * own methods, then ask containsMediaObject and compare the lookup set's size, which counts
 * distinct members and not list entries.
 */
#include "Pellucor/model/KWCMutableMediaGroup.h"

#include "External/Pellucor/PellucorTestObjects.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace platform;
using qbtest::makeObject;

namespace {

/// A seeded run of insertions and removals at random places, with many equal but distinct
/// objects, checked against a count of identifiers after every step: the group's membership
/// answers must follow its list whatever the table had to move.
TEST(KWCMediaObjectLookupSetTest, FollowsTheListThroughARandomRunOfChanges)
{
    // The fixed seed gives the same run each time, so a failing step can be reached again.
    std::mt19937 random(1601);
    const auto group = make<KWCMutableMediaGroup>();
    // Copies held per identifier. An entry is erased at zero, so the map's size is the number of
    // distinct members.
    std::map<std::string, int> held;
    constexpr int kIdentifiers = 300;
    const auto identifier = [](int n) { return "itunes:" + std::to_string(n); };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t count = group->mediaObjects() ? group->mediaObjects()->size() : 0;
        // Two steps in three insert, so the list ends near 1000 entries over 300 identifiers,
        // which makes duplicates common.
        if (count == 0 || random() % 3 != 0) {
            const std::string name = identifier(static_cast<int>(random() % kIdentifiers));
            // The modulus is count + 1 so that the place just past the last entry, an append, can
            // be drawn too.
            ASSERT_TRUE(group->insertMediaObjectsAtIndexes({makeObject(name)}, {random() % (count + 1)}));
            ++held[name];
        } else {
            const std::size_t at = random() % count;
            // The name is copied before the removal, which may free the object.
            const std::string name = (*group->mediaObjects())[at]->identifier();
            group->removeMediaObjectsAtIndexes({at});
            if (--held[name] == 0) held.erase(name);
        }
        // The sweep over the 300 identifiers runs at steps 0, 100 and so on up to 2900.
        if (step % 100 != 0) continue;
        for (int n = 0; n < kIdentifiers; ++n)
            ASSERT_EQ(group->containsMediaObject(*makeObject(identifier(n))), held.contains(identifier(n))) << "step " << step;
        ASSERT_EQ(group->mediaObjectsLookupSet().size(), held.size());
    }
}

TEST(KWCMediaObjectLookupSetTest, AnEqualObjectStandsInForTheOneThatLeft)
{
    const auto group = make<KWCMutableMediaGroup>();
    Weak<qbtest::TestMediaObject> first;
    {
        const auto made = makeObject("a");
        first = Weak<qbtest::TestMediaObject>(made);
        group->setMediaObjects(KWCMediaObjectArray{made, makeObject("a"), makeObject("b")});
    }
    group->removeMediaObjectsAtIndexes({0});
    ASSERT_TRUE(first.expired());  // the object the set first counted is gone
    EXPECT_TRUE(group->containsMediaObject(*makeObject("a")));
    // The argument is a new object, so removal goes by equality and not by address.
    group->removeMediaObject(makeObject("a"));
    EXPECT_FALSE(group->containsMediaObject(*makeObject("a")));
    EXPECT_TRUE(group->containsMediaObject(*makeObject("b")));
}

TEST(KWCMediaObjectLookupSetTest, TheSameObjectTwiceStaysAMemberUntilBothLeave)
{
    const auto group = make<KWCMutableMediaGroup>();
    const auto twice = makeObject("t");
    group->setMediaObjects(KWCMediaObjectArray{twice, makeObject("u"), twice});
    // The list goes from t, u, t to t, u and then to u alone.
    group->removeMediaObjectsAtIndexes({2});
    EXPECT_TRUE(group->containsMediaObject(*twice));
    group->removeMediaObjectsAtIndexes({0});
    EXPECT_FALSE(group->containsMediaObject(*twice));
    EXPECT_EQ(group->mediaObjectsLookupSet().size(), 1u);
}

}  // namespace
