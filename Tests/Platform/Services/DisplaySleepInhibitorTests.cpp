/*
 * Follows the inhibitor through its three possible holders: the screen saver service, logind, or
 * just this process when the bus offers neither. Each test puts a different set of fake services
 * on a private bus, switches the idle timer off and on, and reads holder() to see who took the
 * request. Replies arrive through the main loop, so a holder is waited for after switching on,
 * while switching off shows at once.
 */
#include "Platform/Services/DisplaySleepInhibitor.h"

#include "Platform/Foundation/Log.h"

#include "Support/FakeBusService.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PrivateSessionBus.h"

#include <QDBusUnixFileDescriptor>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Holder = platform::DisplaySleepInhibitor::Holder;
using qbtest::MainLoopWaiter;

class DisplaySleepInhibitorTest : public qbtest::GuiApplicationSuite {
protected:
    // A fixture is built anew for each test, so a service registered in one test cannot answer in
    // another.
    qbtest::PrivateSessionBus bus;
};

TEST_F(DisplaySleepInhibitorTest, HoldsTheScreenSaversInhibitorAndGivesItBack)
{
    ASSERT_TRUE(bus.started());
    qbtest::FakeBusService screenSaver(bus.address(), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                       [](const QString& member, const QVariantList&) -> std::optional<QVariantList> {
                                           // The 77 is the cookie that must come back in
                                           // UnInhibit, which is how the service knows which
                                           // request ends.
                                           if (member == "Inhibit") return QVariantList{QVariant::fromValue(quint32(77))};
                                           return QVariantList{};
                                       });
    ASSERT_TRUE(screenSaver.registered());
    platform::DisplaySleepInhibitor inhibitor;
    inhibitor.setIdleTimerDisabled(true);
    EXPECT_TRUE(inhibitor.isIdleTimerDisabled());
    // Waiting here lets the reply with the cookie arrive before the inhibitor is asked to give it
    // back.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return inhibitor.holder() == Holder::screenSaver; }));
    inhibitor.setIdleTimerDisabled(true);   // once is enough
    inhibitor.setIdleTimerDisabled(false);
    // Had the repeated switch sent a second Inhibit, it would stand at index 1, where UnInhibit is
    // expected.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return screenSaver.calls().size() == 2; }));
    EXPECT_EQ(screenSaver.calls()[0].first, "Inhibit");
    EXPECT_EQ(screenSaver.calls()[0].second.value(0).toString(), "quib");
    EXPECT_EQ(screenSaver.calls()[1].first, "UnInhibit");
    EXPECT_EQ(screenSaver.calls()[1].second.value(0).toUInt(), 77u);
    EXPECT_EQ(inhibitor.holder(), Holder::nothing);
}

TEST_F(DisplaySleepInhibitorTest, FallsBackToAnIdleInhibitorOfLogindHeldByItsDescriptor)
{
    ASSERT_TRUE(bus.started());
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    qbtest::FakeBusService logind(bus.address(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                  [&](const QString& member, const QVariantList&) -> std::optional<QVariantList> {
                                      if (member != "Inhibit") return std::nullopt;
                                      // The fake hands out the write end of the pipe, so the read
                                      // end can tell when the last holder has let go.
                                      return QVariantList{QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))};
                                  });
    ASSERT_TRUE(logind.registered());
    platform::DisplaySleepInhibitor inhibitor;
    inhibitor.setIdleTimerDisabled(true);
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return inhibitor.holder() == Holder::logind; }));
    ::close(ends[1]);   // the inhibitor holds its own copy now
    EXPECT_EQ(logind.calls()[0].second.value(0).toString(), "idle");
    EXPECT_EQ(logind.calls()[0].second.value(3).toString(), "block");
    inhibitor.setIdleTimerDisabled(false);
    // Once every copy of the write end is gone (the messages' copies go as the loop turns),
    // the read end reports the end: logind ends the inhibitor the same way.
    EXPECT_TRUE(MainLoopWaiter::runUntil([&] {
        // Nothing is ever written to the pipe, so a ready descriptor can only mean hang-up, which
        // poll reports without being asked. The zero timeout keeps the main loop turning between
        // looks.
        pollfd closed{ends[0], POLLIN, 0};
        return ::poll(&closed, 1, 0) == 1;
    }));
    char byte;
    // A read of 0 bytes is end of file, which confirms that no copy of the write end is left open.
    EXPECT_EQ(::read(ends[0], &byte, 1), 0);
    ::close(ends[0]);
}

TEST_F(DisplaySleepInhibitorTest, WithoutAnyServiceTheSwitchStaysInTheProcessAfterOneLine)
{
    ASSERT_TRUE(bus.started());
    platform::LogCapture log;
    platform::DisplaySleepInhibitor inhibitor;
    // The second round reaches the same fallback again, yet the count below still has to be one.
    for (int round = 0; round < 2; ++round) {
        inhibitor.setIdleTimerDisabled(true);
        ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return inhibitor.holder() == Holder::thisProcess; }));
        EXPECT_TRUE(inhibitor.isIdleTimerDisabled());
        inhibitor.setIdleTimerDisabled(false);
        EXPECT_EQ(inhibitor.holder(), Holder::nothing);
    }
    EXPECT_EQ(log.count("Display sleep:"), 1u);
}

}  // namespace
