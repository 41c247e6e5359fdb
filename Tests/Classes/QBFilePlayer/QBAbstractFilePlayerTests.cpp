/*
 * Checks that the feeding thread calls a player only between the end of its construction and the
 * start of its destruction. A probe player joins the manager as the last step of its constructor
 * and leaves as the first step of its destructor, and sorts the calls it gets by a flag set in
 * between. Waiting for whole feeder rounds gives a wrongly timed call the chance to happen.
 */
#include "Classes/QBFilePlayer/QBAbstractFilePlayer.h"

#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/QBFilePlayer/QBAudioThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the feeder has completed a round that began after this call.
bool waitForFreshRound(QBAudioThreadManager& manager)
{
    // Two more rounds are needed because one may be under way already. With 7 rounds done, the 8th
    // may have begun before this call, but the 9th must have begun after it.
    const std::uint64_t before = manager.numberOfRounds();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (manager.numberOfRounds() < before + 2) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        manager.wakeupReadThreadAndBlock(true);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct Probe {
    std::size_t clientsWhileBuilding = 0;
    std::atomic<bool> whole{false};
    std::atomic<int> callsWhole{0};
    std::atomic<int> callsNotWhole{0};
};

// A final player that notes whether the feeder met it before its construction ended or after
// its destruction began; its constructor gives an early feeder time to call it.
class ProbePlayer final : public QBAbstractFilePlayer {
public:
    ProbePlayer(platform::Ref<QBAudioThreadManager> manager, Probe& probe)
        : QBAbstractFilePlayer({}, defaultRenderFormat(), manager, {}), _probe(probe)
    {
        _probe.clientsWhileBuilding = manager->clientCount();
        if (manager->isRunning()) waitForFreshRound(*manager);
        _probe.whole.store(true);
        startFeeding();
    }
    // Feeding stops before the flag falls, so a call that still arrives afterwards is counted as
    // one on a player that is not whole.
    ~ProbePlayer() override
    {
        stopFeeding();
        _probe.whole.store(false);
    }
    void handlePrepareNextAudioBuffer() override { ++(_probe.whole.load() ? _probe.callsWhole : _probe.callsNotWhole); }

private:
    Probe& _probe;
};

TEST(QBAbstractFilePlayerTest, TheFeederMeetsOnlyAWholePlayer)
{
    const auto manager = platform::make<QBAudioThreadManager>();
    // Declared outside the player's block, because the player keeps a reference to it and the
    // counts are read after the player is gone.
    Probe probe;
    {
        const auto player = platform::make<ProbePlayer>(manager, probe);
        EXPECT_EQ(probe.clientsWhileBuilding, 0u);
        EXPECT_EQ(manager->clientCount(), 1u);
        ASSERT_TRUE(waitForFreshRound(*manager));
        EXPECT_GT(probe.callsWhole.load(), 0);
    }
    EXPECT_EQ(manager->clientCount(), 0u);
    ASSERT_TRUE(waitForFreshRound(*manager));
    EXPECT_EQ(probe.callsNotWhole.load(), 0);
}

TEST(QBAbstractFilePlayerTest, AFilePlayerFeedsFromItsConstructionToItsDestruction)
{
    const auto manager = platform::make<QBAudioThreadManager>();
    {
        const auto player = platform::make<QBAudioFilePlayer>(QBAudioUnitInput{}, QBAbstractFilePlayer::defaultRenderFormat(),
                                                              manager);
        EXPECT_EQ(manager->clientCount(), 1u);
        EXPECT_TRUE(manager->isRunning());
    }
    EXPECT_EQ(manager->clientCount(), 0u);
}

}  // namespace
