/*
 * These tests run a real feeder thread against recording clients and judge it by the order of the
 * callbacks. Each client appends a line to a shared journal from the feeder thread, and the test
 * thread blocks in waitFor until enough lines with a given prefix have arrived. A single mutex in
 * the journal guards the entries, the thread name and the step counts of the clients. The journal
 * is declared ahead of the clients and the manager, so it is destroyed after them, and the tests
 * with local clients remove them before returning.
 */
#include "Classes/QBFilePlayer/QBAudioThreadManager.h"

#include "Classes/QBFilePlayer/QBThreadClient.h"
#include "Platform/Foundation/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records what the feeder thread asks of it into a journal shared with other clients.
class RecordingClient final : public QBThreadClient {
public:
    struct Journal {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::string> entries;
        std::string threadName;

        void add(std::string entry)
        {
            {
                const std::lock_guard guard(lock);
                entries.push_back(std::move(entry));
            }
            // Notifying after the guard is released lets a woken waiter take the mutex at once.
            changed.notify_all();
        }
        // Waits (bounded) until `count` entries start with `prefix`.
        bool waitFor(const std::string& prefix, std::size_t count)
        {
            std::unique_lock guard(lock);
            // The predicate runs with the mutex held, hence countLocked rather than a helper that
            // locks. On timeout the result is whatever the predicate then says, so a stalled
            // thread fails the test instead of hanging it.
            return changed.wait_for(guard, 10s, [&] { return countLocked(prefix) >= count; });
        }
        // The caller must hold the lock. rfind with position 0 can match only at the beginning, so
        // it acts as a starts-with test: "sleep second" counts for the prefix "sleep" as well as
        // for itself.
        std::size_t countLocked(const std::string& prefix) const
        {
            std::size_t n = 0;
            for (const auto& entry : entries) n += entry.rfind(prefix, 0) == 0;
            return n;
        }
        // Returns a copy, so the caller can index it while the feeder keeps appending. It takes
        // the non-recursive mutex itself and must not be called with the lock held.
        std::vector<std::string> steps()
        {
            const std::lock_guard guard(lock);
            std::vector<std::string> result;
            for (const auto& entry : entries)
                if (entry.rfind("step", 0) == 0) result.push_back(entry);
            return result;
        }
    };

    RecordingClient(std::string name, Journal& journal) : _name(std::move(name)), _journal(journal) {}

    // The client asks for `steps` more steps before it wants to sleep again.
    void wantSteps(int steps)
    {
        // The count shares the journal's lock because the feeder thread lowers it while the test
        // thread sets it.
        const std::lock_guard guard(_journal.lock);
        _stepsWanted = steps;
    }

    void threadWillStart() override
    {
        {
            // The name is stored before the "start" entry, so a test that has seen the entry can
            // rely on the name. The inner scope must end first, since add locks the same mutex.
            const std::lock_guard guard(_journal.lock);
            _journal.threadName = platform::Thread::currentName();
        }
        _journal.add("start " + _name);
    }
    void handlePrepareNextAudioBuffer() override
    {
        {
            const std::lock_guard guard(_journal.lock);
            // Stopping at zero matters because rounds also come without a request, and
            // wantsToSleep tests for exactly zero.
            if (_stepsWanted > 0) --_stepsWanted;
        }
        _journal.add("step " + _name);
    }
    bool wantsToSleep() override
    {
        const std::lock_guard guard(_journal.lock);
        return _stepsWanted == 0;
    }
    void threadWillGoToSleep() override { _journal.add("sleep " + _name); }
    void threadWillExit() override { _journal.add("exit " + _name); }

private:
    std::string _name;
    Journal& _journal;
    int _stepsWanted = 0;
};

TEST(QBAudioThreadManagerTest, FeederThreadCarriesItsNameAndStartsTheClientsOnce)
{
    RecordingClient::Journal journal;
    RecordingClient client("a", journal);
    auto manager = platform::make<QBAudioThreadManager>();
    manager->addClient(client);
    EXPECT_FALSE(manager->isRunning());
    manager->runThread();
    EXPECT_TRUE(manager->isRunning());
    ASSERT_TRUE(journal.waitFor("start", 1));
    EXPECT_EQ(journal.threadName, "com.corvandine.QBAudioThreadManager");
    ASSERT_TRUE(manager->wakeupReadThreadAndBlock(true));
    ASSERT_TRUE(journal.waitFor("step", 2));
    manager->runThread();   // already running: nothing new
    // Removal happens before the journal lock is taken, because the client's callbacks need that
    // same lock.
    manager->removeClient(client);
    const std::lock_guard guard(journal.lock);
    EXPECT_EQ(journal.countLocked("start"), 1u);
}

TEST(QBAudioThreadManagerTest, RoundsCallEveryClientInOrderUntilAllWantToSleep)
{
    RecordingClient::Journal journal;
    RecordingClient first("first", journal), second("second", journal);
    auto manager = platform::make<QBAudioThreadManager>();
    manager->addClient(first);
    manager->addClient(second);
    manager->runThread();
    ASSERT_TRUE(journal.waitFor("sleep second", 2));   // the first round ran; waiting again

    // Steps from the start-up rounds are already recorded, so the checks below count from this
    // baseline.
    const std::size_t before = journal.steps().size();
    // Only the second client asks for work: its count goes 3, 2, 1, 0 over three rounds while the
    // first stays at 0. Two clients over three rounds give the six steps awaited below.
    second.wantSteps(3);
    ASSERT_TRUE(manager->wakeupReadThreadAndBlock(true));
    ASSERT_TRUE(journal.waitFor("step", before + 6));
    ASSERT_TRUE(journal.waitFor("sleep second", 3));
    manager->removeClient(first);
    manager->removeClient(second);
    const std::vector<std::string> steps = journal.steps();
    // At least six, not exactly six, since a round after the bounded wait may add more; only the
    // first six are compared.
    ASSERT_GE(steps.size(), before + 6);
    // Three rounds of both clients, first before second each time: the second client kept
    // the thread stepping, and the first was called along in every round.
    for (std::size_t i = before; i < before + 6; i += 2) {
        EXPECT_EQ(steps[i], "step first");
        EXPECT_EQ(steps[i + 1], "step second");
    }
}

TEST(QBAudioThreadManagerTest, AMissedDoorbellStillStepsWithinTheBoundedWait)
{
    RecordingClient::Journal journal;
    RecordingClient client("a", journal);
    auto manager = platform::make<QBAudioThreadManager>();
    manager->addClient(client);
    manager->runThread();
    // The first step belongs to the start-up round, so the second one needs another round. The 10
    // s limit in waitFor leaves ample room for the 2 s wait.
    ASSERT_TRUE(journal.waitFor("step", 1));
    // Nobody rings: the 2 s bounded wait ends and the client is stepped again.
    EXPECT_TRUE(journal.waitFor("step", 2));
    manager->removeClient(client);
}

TEST(QBAudioThreadManagerTest, RemovedClientIsNotCalledAgain)
{
    RecordingClient::Journal journal;
    RecordingClient client("a", journal);
    auto manager = platform::make<QBAudioThreadManager>();
    manager->addClient(client);
    manager->runThread();
    ASSERT_TRUE(journal.waitFor("step", 1));
    manager->removeClient(client);
    EXPECT_EQ(manager->clientCount(), 0u);
    // Both baselines are taken after the removal, so steps recorded before it do not count against
    // the manager.
    const std::size_t steps = journal.steps().size();
    const std::uint64_t rounds = manager->numberOfRounds();
    ASSERT_TRUE(manager->wakeupReadThreadAndBlock(true));
    // Wait (bounded) for a round after the removal, then check the client was left out.
    for (int i = 0; i < 1000 && manager->numberOfRounds() == rounds; ++i) std::this_thread::sleep_for(10ms);
    // Without a further round, an unchanged step count would prove nothing. The loop above gives
    // up after 1000 × 10 ms, about 10 s.
    EXPECT_GT(manager->numberOfRounds(), rounds);
    EXPECT_EQ(journal.steps().size(), steps);
}

TEST(QBAudioThreadManagerTest, SamplerPlayersShareOneManager)
{
    // Comparing raw pointers shows that both calls return the same object, not merely equal ones.
    EXPECT_EQ(QBAudioThreadManager::sharedReadThreadManager().get(), QBAudioThreadManager::sharedReadThreadManager().get());
    EXPECT_FALSE(QBAudioThreadManager::sharedReadThreadManager()->enableThreadTimeOut());
}

}  // namespace
