/*
 * Checks how a progress object derives its fraction and its indeterminate flag from a total and a
 * completed count, and how it announces both. A table drives the plain reads through the getters
 * and reads the flag again by key. A separate test observes the two derived keys while a second
 * thread changes the count.
 */
#include "Platform/Foundation/Progress.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

struct ProgressCase {
    std::int64_t total;
    std::int64_t completed;
    double fraction;
    bool indeterminate;
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, ReportsItsFractionAndWhetherItIsKnown)
{
    const auto progress = make<Progress>(GetParam().total);
    progress->setCompletedUnitCount(GetParam().completed);
    EXPECT_DOUBLE_EQ(progress->fractionCompleted(), GetParam().fraction);
    EXPECT_EQ(progress->isIndeterminate(), GetParam().indeterminate);
    EXPECT_EQ(progress->valueForKey(Progress::kIndeterminate).toBool(), GetParam().indeterminate);
}

// A negative total or count makes the progress indeterminate with fraction 0.0, while a total of 0
// gives 0.0 and stays determinate. The fraction is not clamped: 6 of 4 gives 1.5.
INSTANTIATE_TEST_SUITE_P(Table, ProgressTest,
                         ::testing::Values(ProgressCase{10, 0, 0.0, false}, ProgressCase{10, 5, 0.5, false},
                                           ProgressCase{10, 10, 1.0, false}, ProgressCase{-1, 0, 0.0, true},
                                           ProgressCase{10, -1, 0.0, true}, ProgressCase{0, 0, 0.0, false},
                                           ProgressCase{4, 6, 1.5, false}));

TEST(ProgressObservationTest, AnnouncesItsDerivedValuesOnTheChangingThread)
{
    const auto progress = make<Progress>(4);
    int fractionNotices = 0, indeterminateNotices = 0;
    double announcedFraction = 0.0;
    std::thread::id noticeThread;
    const Observation fraction = progress->observe(Progress::kFractionCompleted.name(), Observe::newValue,
                                                   [&](const Change& change) {
                                                       ++fractionNotices;
                                                       announcedFraction = change.newValue.toDouble();
                                                       noticeThread = std::this_thread::get_id();
                                                   });
    const Observation indeterminate = progress->observe(Progress::kIndeterminate.name(), Observe::none,
                                                        [&](const Change&) { ++indeterminateNotices; });
    // One change must bring one notice for the flag too, although it is false both at 0 of 4 and
    // at 3 of 4.
    std::thread changer([&] { progress->setCompletedUnitCount(3); });
    // Taken before the join, because a joined thread reports the empty id.
    const std::thread::id changerId = changer.get_id();
    changer.join();  // the join orders the worker's writes before the reads below
    EXPECT_EQ(fractionNotices, 1);
    EXPECT_EQ(indeterminateNotices, 1);
    EXPECT_DOUBLE_EQ(announcedFraction, 0.75);
    EXPECT_EQ(noticeThread, changerId);
}

}  // namespace
