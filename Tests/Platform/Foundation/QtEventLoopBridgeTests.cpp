/*
 * Exercises the main run loop while a QCoreApplication exists, feeding it from both sides: Timer,
 * mainQueue() and a read source from ours, QTimer and quit() from Qt's. The fixture builds the
 * application for each of its tests, which then drive the loop either through runUntil or through
 * Qt's own exec(), and judge the outcome by the RunLoopResult and by flags the callbacks set. A
 * last test, outside the fixture, runs the same loop after its application has been destroyed.
 * RunLoop::main() is shared by them all, so repeating timers and sources are ended before a test
 * returns.
 */
#include "Platform/Foundation/QtEventLoopBridge.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileDescriptorSource.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

/// A Qt application for the length of one test, as the UI and network layers will have.
class QtEventLoopBridgeTest : public ::testing::Test {
protected:
    // QCoreApplication takes argc by reference and keeps using argv, so these three members must
    // outlive it. Members are built top down and destroyed bottom up, hence their place above
    // application.
    int argc = 1;
    char name[16] = "quib-tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    RunLoop& loop = RunLoop::main();

    // The 60 seconds only keep a broken test from hanging: a run that is never stopped comes back
    // as timedOut and fails the comparison with stopped.
    RunLoopResult runWithSafetyLimit(RunLoopMode mode = RunLoopMode::defaultMode)
    {
        return loop.runUntil(loop.now() + 60s, mode);
    }
};

TEST_F(QtEventLoopBridgeTest, OurTimerAndAQtTimerFireInTheSameLoop)
{
    ASSERT_TRUE(QtEventLoopBridge::applicationExists());
    bool qtFired = false;
    bool ourFired = false;
    // Either timer may be the second to fire, so both callbacks call this and whichever finds both
    // flags set ends the run.
    const auto stopWhenBothFired = [&] {
        if (qtFired && ourFired) loop.stop();
    };
    QTimer::singleShot(5, [&] {
        qtFired = true;
        EXPECT_TRUE(loop.isRunning());
        stopWhenBothFired();
    });
    const auto timer = Timer::schedule(10ms, Repeats::no, [&](Timer&) {
        ourFired = true;
        stopWhenBothFired();
    });

    EXPECT_EQ(runWithSafetyLimit(), RunLoopResult::stopped);
    EXPECT_TRUE(qtFired);
    EXPECT_TRUE(ourFired);
}

TEST_F(QtEventLoopBridgeTest, QtsOwnExecServesOurTimersAndPosts)
{
    bool posted = false;
    mainQueue().async([&] { posted = true; });
    const auto timer = Timer::schedule(5ms, Repeats::no, [&](Timer&) { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(posted);
    // A one-shot timer is no longer valid once it has fired, even when Qt's loop did the serving.
    EXPECT_FALSE(timer->isValid());
}

TEST_F(QtEventLoopBridgeTest, AShortRunThatQtReachesLateStillTurnsOnce)
{
    bool fired = false;
    bool posted = false;
    const auto timer = Timer::schedule(1ms, Repeats::no, [&](Timer&) { fired = true; });
    // Lets the 1ms timer fall due before the run begins, so a single turn is enough to fire it.
    std::this_thread::sleep_for(5ms);
    mainQueue().async([&] { posted = true; });
    // Qt is busy past the run's whole span before it grants the run its first turn.
    QTimer::singleShot(0, [] { std::this_thread::sleep_for(10ms); });
    // The 2ms limit has passed by the time Qt's 10ms sleep ends. The run still reports timedOut,
    // but only after one turn that serves the due timer and the posted block.
    EXPECT_EQ(loop.runUntil(loop.now() + 2ms), RunLoopResult::timedOut);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(posted);
}

TEST_F(QtEventLoopBridgeTest, ApplicationQuitEndsOurRun)
{
    // Quitting the application has to surface as stopped in our own run, not leave it waiting out
    // its limit.
    QTimer::singleShot(1, [] { QCoreApplication::quit(); });
    EXPECT_EQ(runWithSafetyLimit(), RunLoopResult::stopped);
}

TEST_F(QtEventLoopBridgeTest, BlocksFromOtherThreadsWakeQtsLoop)
{
    std::thread worker([] { mainQueue().async([] { RunLoop::main().stop(); }); });
    EXPECT_EQ(runWithSafetyLimit(), RunLoopResult::stopped);
    worker.join();
}

TEST_F(QtEventLoopBridgeTest, ReadSourcesAreWatchedThroughQt)
{
    int fds[2];
    // With O_NONBLOCK a read on an empty pipe returns -1 instead of blocking the loop's thread.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    char received = 0;
    const auto source = loop.addReadSource(fds[0], [&] {
        if (read(fds[0], &received, 1) == 1) loop.stop();
    });
    // Written from a Qt timer, the byte arrives only once the run is under way, so the loop has to
    // notice the descriptor turning readable.
    QTimer::singleShot(1, [&] { ASSERT_EQ(write(fds[1], "!", 1), 1); });

    EXPECT_EQ(runWithSafetyLimit(), RunLoopResult::stopped);
    EXPECT_EQ(received, '!');
    // Cancelled before the descriptors close, since the system may hand a closed number to another
    // file while it is still being watched.
    source->cancel();
    close(fds[0]);
    close(fds[1]);
}

TEST_F(QtEventLoopBridgeTest, TrackingRunInsideQtKeepsModesAndQtEvents)
{
    int defaultFirings = 0;
    int commonFirings = 0;
    bool qtFiredWhileTracking = false;
    const auto defaultTimer = Timer::schedule(1ms, Repeats::yes, [&](Timer&) { ++defaultFirings; });
    const auto commonTimer = Timer::schedule(1ms, Repeats::yes, [&](Timer&) {
        if (++commonFirings == 3 && qtFiredWhileTracking) loop.stop();
    }, RunLoopMode::common);
    QTimer qtTimer;
    QObject::connect(&qtTimer, &QTimer::timeout, [&] {
        if (loop.currentMode() == RunLoopMode::tracking) qtFiredWhileTracking = true;
    });
    qtTimer.start(1);

    // Starts at -1 so that the expected 0 can only come from the posted block having run to its
    // end.
    int defaultFiringsWhileTracking = -1;
    mainQueue().async([&] {
        // The default timer may already have fired in the outer run; the difference counts just
        // the firings during tracking.
        const int before = defaultFirings;
        EXPECT_EQ(runWithSafetyLimit(RunLoopMode::tracking), RunLoopResult::stopped);
        defaultFiringsWhileTracking = defaultFirings - before;
        // The earlier stop ended the tracking run alone, so the outer run needs one of its own.
        loop.stop();
    });
    EXPECT_EQ(runWithSafetyLimit(), RunLoopResult::stopped);

    EXPECT_EQ(defaultFiringsWhileTracking, 0);
    EXPECT_GE(commonFirings, 3);
    EXPECT_TRUE(qtFiredWhileTracking);
    // Both timers repeat on the shared main loop and their callbacks hold references to this
    // test's locals, so neither may outlive the test.
    defaultTimer->invalidate();
    commonTimer->invalidate();
}

// A plain TEST, because the fixture would keep an application alive for the whole body. The inner
// scope destroys it halfway, and the same loop must then wait for a 1ms timer without Qt.
TEST(QtEventLoopBridgeWithoutApplicationTest, LoopWaitsByItselfOnceTheApplicationIsGone)
{
    {
        int argc = 1;
        char name[] = "quib-tests";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        mainQueue().async([] { RunLoop::main().stop(); });
        EXPECT_EQ(RunLoop::main().runUntil(RunLoop::main().now() + 60s), RunLoopResult::stopped);
    }
    EXPECT_FALSE(QtEventLoopBridge::applicationExists());
    bool fired = false;
    const auto timer = Timer::schedule(1ms, Repeats::no, [&](Timer&) {
        fired = true;
        RunLoop::main().stop();
    });
    EXPECT_EQ(RunLoop::main().runUntil(RunLoop::main().now() + 60s), RunLoopResult::stopped);
    EXPECT_TRUE(fired);
}

}  // namespace
