/*
 * Drives desktop notifications against a fake server on a private bus: post sends Notify and hands
 * the server's id to its callback, ActionInvoked signals lead to the action handler, and close
 * sends CloseNotification with that id. Replies and signals arrive through the main loop, so each
 * step waits for its effect before the next one. With no server the callback still runs, with id
 * 0.
 */
#include "Platform/Services/UserNotificationCenter.h"

#include "Support/FakeBusService.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PrivateSessionBus.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using qbtest::MainLoopWaiter;

class UserNotificationCenterTest : public qbtest::GuiApplicationSuite {
protected:
    qbtest::PrivateSessionBus bus;
};

TEST_F(UserNotificationCenterTest, ShowsWithActionsHearsTheChosenOneAndCloses)
{
    ASSERT_TRUE(bus.started());
    qbtest::FakeBusService server(bus.address(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                  [](const QString& member, const QVariantList&) -> std::optional<QVariantList> {
                                      // The server picks the id, so the 9 has to turn up in the
                                      // callback, the chosen action and the close call.
                                      if (member == "Notify") return QVariantList{QVariant::fromValue(quint32(9))};
                                      return QVariantList{};
                                  });
    ASSERT_TRUE(server.registered());
    platform::UserNotificationCenter center;
    std::vector<std::pair<std::string, std::uint32_t>> chosen;
    center.setActionHandler([&](const std::string& identifier, std::uint32_t id) { chosen.emplace_back(identifier, id); });
    std::uint32_t shown = 0;
    center.post("Automix", "The set goes on by itself", {{"DJTUserNotificationActionAutomix", "Start Automix"}},
                [&](std::uint32_t id) { shown = id; });
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return shown != 0; }));
    EXPECT_EQ(shown, 9u);
    const QVariantList& notify = server.calls().at(0).second;
    // Notify's arguments go by position: 0 is the application name, 3 the summary and 5 the
    // actions, a flat list alternating identifier and label, so one action gives two strings.
    EXPECT_EQ(notify.value(0).toString(), "quib");
    EXPECT_EQ(notify.value(3).toString(), "Automix");
    EXPECT_EQ(notify.value(5).toStringList(), (QStringList{"DJTUserNotificationActionAutomix", "Start Automix"}));

    // The foreign id 4 is sent ahead of 9, so if it were passed on it would already be in `chosen`
    // when the wait ends, and the comparison would fail.
    server.emitSignal("org.freedesktop.Notifications", "ActionInvoked",
                      {QVariant::fromValue(quint32(4)), QStringLiteral("someone else's")});
    server.emitSignal("org.freedesktop.Notifications", "ActionInvoked",
                      {QVariant::fromValue(quint32(9)), QStringLiteral("DJTUserNotificationActionAutomix")});
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, std::uint32_t>>{{"DJTUserNotificationActionAutomix", 9u}}));

    center.close(9);
    // Notify was the first call, so the close request makes two.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return server.calls().size() == 2; }));
    EXPECT_EQ(server.calls()[1].first, "CloseNotification");
    EXPECT_EQ(server.calls()[1].second.value(0).toUInt(), 9u);
}

TEST_F(UserNotificationCenterTest, ARefusedNotificationIsReportedAsNone)
{
    ASSERT_TRUE(bus.started());
    platform::UserNotificationCenter center;   // no server on this bus
    bool answered = false;
    // Starting from 1 shows that the 0 came from the callback. Since 0 is itself the answer, a
    // separate flag tells when the callback has run.
    std::uint32_t shown = 1;
    center.post("t", "b", {}, [&](std::uint32_t id) {
        answered = true;
        shown = id;
    });
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return answered; }));
    EXPECT_EQ(shown, 0u);
}

}  // namespace
