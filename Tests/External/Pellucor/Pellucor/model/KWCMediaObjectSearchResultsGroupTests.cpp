/*
 * Checks a group that keeps search results together with their scores. Adding results extends both
 * the group's media object list and its scores, so entry i of one belongs to entry i of the other.
 * A batch is taken whole with a single change notification, or refused whole when results and
 * scores cannot be paired.
 */
#include "Pellucor/model/KWCMediaObjectSearchResultsGroup.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace platform;
using qbtest::makeObject;

namespace {

TEST(KWCMediaObjectSearchResultsGroupTest, PairsScoresWithTheirResultsInOrder)
{
    const auto group = make<KWCMediaObjectSearchResultsGroup>(make<qbtest::TestMediaSource>("file"));
    int posted = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(KWCMediaGroupMediaObjectsDidChangeNotification, group.get(),
                                                                       [&](const Notification&) { ++posted; });
    const KWCMediaObjectArray found{makeObject("a"), makeObject("b"), makeObject("c")};
    ASSERT_TRUE(group->addSearchResultsScores(found, {Value(0.9), Value(0.5), Value(0.1)}));
    EXPECT_EQ(posted, 1);  // all at once
    ASSERT_EQ(group->mediaObjects()->size(), 3u);
    ASSERT_EQ(group->scores().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Compared by address: the entry refers to the very object passed in, not to an equal one.
        EXPECT_EQ(group->scores()[i][KWCMediaObjectSearchResultKey].asObject(), found[i].get());
        EXPECT_EQ((*group->mediaObjects())[i], found[i]);
    }
    EXPECT_DOUBLE_EQ(group->scores()[1][KWCMediaObjectSearchScoreKey].toDouble(), 0.5);
}

TEST(KWCMediaObjectSearchResultsGroupTest, AddsOneResultWithItsSinglePrecisionScore)
{
    const auto group = make<KWCMediaObjectSearchResultsGroup>();
    group->addSearchResultScore(makeObject("a"), 0.25f);
    // A null result is skipped together with its score, so the two lists cannot drift apart.
    group->addSearchResultScore(nullptr, 1.0f);
    ASSERT_EQ(group->scores().size(), 1u);
    const Value score = group->scores()[0][KWCMediaObjectSearchScoreKey];
    EXPECT_EQ(score.kind(), ValueKind::float32);
    // 0.25 is exact in both single and double precision, so the comparison needs no tolerance.
    EXPECT_EQ(score, Value(0.25));
    EXPECT_TRUE(group->containsMediaObject(*makeObject("a")));
}

TEST(KWCMediaObjectSearchResultsGroupTest, NothingIsAddedWithoutResultsOrWithUnpairedScores)
{
    const auto group = make<KWCMediaObjectSearchResultsGroup>();
    // No results counts as success, even with a score left over; two results with one score is a
    // failure.
    EXPECT_TRUE(group->addSearchResultsScores({}, {Value(1)}));
    EXPECT_FALSE(group->addSearchResultsScores({makeObject("a"), makeObject("b")}, {Value(1)}));
    EXPECT_TRUE(group->scores().empty());
    // The list is still unset, not merely empty, so the refused batch did not touch it.
    EXPECT_FALSE(group->mediaObjects().has_value());
}

}  // namespace
