/*
 * Drives the D-Bus service behind org.freedesktop.Application over a private session bus, with the
 * service and its client in one process on separate connections. A test builds the service, has it
 * claim its name, and then sends method calls that turn the main loop until the reply is in. The
 * handlers only record what reached them in the fixture, so a test can check the reply and the
 * record side by side. The bus must have started and the name must be owned before a call can be
 * answered.
 */
#include "Platform/UI/ApplicationBusService.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Service = platform::ApplicationBusService;
const std::string kId = "org.example.QuibTest";

class ApplicationBusServiceTest : public qbtest::GuiApplicationSuite {
protected:
    // Qt keeps connections by name for the whole process, so one left open would be handed to the
    // next test, whose bus is another one. This body runs before the members are destroyed, while
    // the bus object still exists.
    ~ApplicationBusServiceTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("application test client")); }

    // The user is the one whose processes may call the service. The default fits the client here,
    // which runs in this same process.
    std::unique_ptr<Service> makeService(uid_t user = ::getuid())
    {
        return std::make_unique<Service>(
            kId,
            Service::Handlers{[this] { ++activations; },
                              [this](const platform::URL& url) { opened.push_back(url.absoluteString()); },
                              [this](const std::string& action) {
                                  // Recorded before it is judged, so a refused action shows in the
                                  // list too; the false returned for it becomes the InvalidArgs
                                  // error.
                                  actions.push_back(action);
                                  return action == "DJTQuickActionAutomix";
                              }},
            user);
    }

    // A client of its own connection, so that the loop serving the service keeps turning.
    QDBusMessage call(const QString& member, const QVariantList& arguments)
    {
        // A name already connected gives back the existing connection, so repeated calls within a
        // test share one client.
        QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "application test client");
        // The path has to be the one objectPathFor makes of kId: org.example.QuibTest becomes
        // /org/example/QuibTest.
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromStdString(kId), "/org/example/QuibTest",
                                                              "org.freedesktop.Application", member);
        message.setArguments(arguments);
        // After 10000 milliseconds without an answer the watcher finishes with an error message,
        // which the checks on the reply's type then report.
        QDBusPendingCallWatcher watcher(client.asyncCall(message, 10000));
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return watcher.isFinished(); }));
        return watcher.reply();
    }

    qbtest::PrivateSessionBus bus;
    int activations = 0;
    std::vector<std::string> opened;
    std::vector<std::string> actions;
};

TEST(ApplicationBusServicePathTest, TheObjectPathIsTheIdentifierWithSlashes)
{
    EXPECT_EQ(Service::objectPathFor("com.corvandine.quib"), "/com/corvandine/quib");
    // A D-Bus object path allows only letters, digits and underscores between its slashes, so the
    // hyphen has to be replaced.
    EXPECT_EQ(Service::objectPathFor("org.example.my-app"), "/org/example/my_app");
}

TEST_F(ApplicationBusServiceTest, ANameHeldElsewhereIsTaken)
{
    ASSERT_TRUE(bus.started());
    QDBusConnection running = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "application test client");
    ASSERT_TRUE(running.registerService(QString::fromStdString(kId)));
    EXPECT_EQ(makeService()->claim(), Service::Claim::taken);
    ASSERT_TRUE(running.unregisterService(QString::fromStdString(kId)));
    // Each claim is made by a fresh service that lives for one statement, so this success owes
    // nothing to the refused one before it.
    EXPECT_EQ(makeService()->claim(), Service::Claim::owner);
}

TEST_F(ApplicationBusServiceTest, ActivateOpenAndActionsReachTheHandlers)
{
    ASSERT_TRUE(bus.started());
    const auto service = makeService();
    ASSERT_EQ(service->claim(), Service::Claim::owner);

    EXPECT_EQ(call("Activate", {QVariantMap()}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(activations, 1);
    const QStringList uris{"file:///music/a.wav", "http://example.org/b.mp3"};
    EXPECT_EQ(call("Open", {uris, QVariantMap()}).type(), QDBusMessage::ReplyMessage);
    // The program checks each URL; the service hands them on as they came.
    EXPECT_EQ(opened, (std::vector<std::string>{"file:///music/a.wav", "http://example.org/b.mp3"}));
    EXPECT_EQ(call("ActivateAction", {"DJTQuickActionAutomix", QVariantList(), QVariantMap()}).type(),
              QDBusMessage::ReplyMessage);
    const QDBusMessage unknown = call("ActivateAction", {"Bogus", QVariantList(), QVariantMap()});
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(unknown.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(actions, (std::vector<std::string>{"DJTQuickActionAutomix", "Bogus"}));

    // Wrong arguments are refused before any handler runs.
    EXPECT_EQ(call("Open", {QStringLiteral("file:///music/a.wav"), QVariantMap()}).type(), QDBusMessage::ErrorMessage);
    // The interface knows Activate, Open and ActivateAction; any other member has to be answered
    // with an error.
    EXPECT_EQ(call("Quit", {}).type(), QDBusMessage::ErrorMessage);
    // Still the two URLs of the first Open: the bare string given in place of a list added none.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ApplicationBusServiceTest, AnotherUsersProcessIsRefused)
{
    ASSERT_TRUE(bus.started());
    const auto service = makeService(::getuid() + 1);   // the caller (this process) is not its user
    // The claim succeeds although the user differs, because the check is made on each caller and
    // not on owning the name.
    ASSERT_EQ(service->claim(), Service::Claim::owner);
    // These arguments have the shapes the service accepts from its own user, so the refusal can
    // only come from who is calling.
    for (const auto& [member, arguments] : std::vector<std::pair<QString, QVariantList>>{
             {"Activate", {QVariantMap()}},
             {"Open", {QStringList{"file:///music/a.wav"}, QVariantMap()}},
             {"ActivateAction", {"DJTQuickActionAutomix", QVariantList(), QVariantMap()}}}) {
        const QDBusMessage reply = call(member, arguments);
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.AccessDenied") << member.toStdString();
    }
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(actions.empty());
}

}  // namespace
