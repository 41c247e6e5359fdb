/*
 * Checks a fixed-capacity queue of float time stamps that is filled by interpolation and drained
 * into a plain array. Each test starts with a fresh queue from the fixture, fills it through the
 * static put call and empties it through the pop helper, so values are judged in the order they
 * come out.
 */
#include "Classes/audio/QBQueueWithCArrayImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class QBQueueWithCArrayImplTest : public ::testing::Test {
protected:
    std::vector<float> pop(std::uint32_t n)
    {
        std::vector<float> out(n);
        // The pop call returns how many values it delivered; shrinking to that count leaves no
        // zero padding when fewer than n were queued.
        out.resize(QBQueueWithCArrayImpl::popInArray(out.data(), n, *queue));
        return out;
    }
    std::unique_ptr<QBStructQueue> queue = std::make_unique<QBStructQueue>();
};

TEST_F(QBQueueWithCArrayImplTest, StampsRiseEvenlyOneStepShortOfTheEnd)
{
    EXPECT_EQ(QBQueueWithCArrayImpl::putIncrementalNrOfElements(128, 10.0f, 10.0029f, *queue), 128u);
    const std::vector<float> stamps = pop(128);
    ASSERT_EQ(stamps.size(), 128u);
    // Stamp k is start + k * span / count, so the last one is 10 + 127 * 0.0029 / 128, about
    // 10.00288, and 10.0029 itself is not written.
    for (std::uint32_t k = 0; k < 128; ++k) EXPECT_NEAR(stamps[k], 10.0f + k * 0.0029f / 128.0f, 1e-5f) << k;
    EXPECT_EQ(queue->count, 0u);
}

TEST_F(QBQueueWithCArrayImplTest, AJumpStampsEveryFrameWithTheNewPosition)
{
    QBQueueWithCArrayImpl::putIncrementalNrOfElements(128, 10.0f, 30.0f, *queue);
    for (float stamp : pop(128)) EXPECT_EQ(stamp, 30.0f);
}

TEST_F(QBQueueWithCArrayImplTest, KeepsOrderAcrossTheEndOfTheArray)
{
    // Filling and draining all but 50 slots moves the positions near the end, so the next 100
    // values must continue at the array's start after 50.
    const std::uint32_t nearEnd = QBStructQueue::kCapacity - 50;
    QBQueueWithCArrayImpl::putIncrementalNrOfElements(nearEnd, 0.0f, 0.0f, *queue);
    pop(nearEnd);
    QBQueueWithCArrayImpl::putIncrementalNrOfElements(100, 1.0f, 1.001f, *queue);
    EXPECT_EQ(queue->count, 100u);
    const std::vector<float> stamps = pop(100);
    for (std::uint32_t k = 1; k < stamps.size(); ++k) EXPECT_GT(stamps[k], stamps[k - 1]) << k;
    EXPECT_NEAR(stamps.back(), 1.0f + 99 * 0.001f / 100.0f, 1e-6f);
}

TEST_F(QBQueueWithCArrayImplTest, NeverWritesPastItsCapacity)
{
    EXPECT_EQ(QBQueueWithCArrayImpl::putIncrementalNrOfElements(QBStructQueue::kCapacity - 10, 5.0f, 5.0f, *queue),
              QBStructQueue::kCapacity - 10);
    EXPECT_EQ(QBQueueWithCArrayImpl::putIncrementalNrOfElements(128, 7.0f, 7.0f, *queue), 10u);   // the rest refused
    EXPECT_EQ(queue->count, QBStructQueue::kCapacity);
    EXPECT_EQ(pop(QBStructQueue::kCapacity + 5).size(), QBStructQueue::kCapacity);   // a pop takes what is there
    QBQueueWithCArrayImpl::putIncrementalNrOfElements(3, 1.0f, 1.0f, *queue);
    QBQueueWithCArrayImpl::resetQueue(*queue);
    EXPECT_TRUE(pop(3).empty());
}

}  // namespace
