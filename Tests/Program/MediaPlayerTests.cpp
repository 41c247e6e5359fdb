#include "Support/AudioFixtureFiles.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HelperProcess.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TemporaryFolder.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using qbtest::HelperProcess;

// Generous: a loaded machine, or a sanitizer build, starts the program slowly.
constexpr std::chrono::seconds kBound{90};
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The desktop's media-player controls as a user's desktop drives them: a client on the bus of
// the program that a test started.
class MediaPlayerTest : public qbtest::GuiApplicationSuite {
protected:
    ~MediaPlayerTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("media player test client")); }

    QDBusMessage call(const QString& interface, const QString& member, const QVariantList& arguments = {})
    {
        QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "media player test client");
        QDBusMessage message = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.quib", "/org/mpris/MediaPlayer2",
                                                              interface, member);
        message.setArguments(arguments);
        return client.call(message, QDBus::Block, 10000);   // the program answers from its own process
    }
    QVariant player(const QString& name)
    {
        const QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get", {kPlayer, name});
        return reply.arguments().isEmpty() ? QVariant() : qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }
    QVariantMap metadata()
    {
        QVariantMap map;
        const QVariant value = player("Metadata");
        if (value.canConvert<QDBusArgument>()) qvariant_cast<QDBusArgument>(value) >> map;
        return map;
    }
    // Asks again every 50 ms until `done` holds (true) or the bound has passed (false).
    static bool eventually(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    qbtest::PrivateSessionBus bus;
    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles audio;
};

TEST_F(MediaPlayerTest, PlayFromTheDesktopPlaysTheFileTheProgramWasStartedWith)
{
    ASSERT_TRUE(bus.started());
    constexpr double kSeconds = 20.0;
    const std::string tone = audio.writeWav(
        "tone.wav", qbtest::AudioFixtureFiles::toneWithClick(static_cast<std::size_t>(kSeconds * 44100), 4410));
    HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), {tone}, HelperProcess::Options{{}, true});
    ASSERT_TRUE(quib.readUntilLineContaining("Open 'tone.wav' from command line", kBound));

    // Loaded on the deck that the crossfader lets be heard, which the desktop shows.
    ASSERT_TRUE(eventually([&] { return metadata().value("mpris:length").toLongLong() > 0; }));
    const QVariantMap loaded = metadata();
    EXPECT_EQ(loaded.value("xesam:title").toString(), "tone");
    EXPECT_NEAR(loaded.value("mpris:length").toLongLong() / 1e6, kSeconds, 0.05);

    // The factory settings start a loaded deck playing: pause it from the desktop, then play.
    EXPECT_EQ(call(kPlayer, "Pause").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return player("PlaybackStatus").toString() == "Paused"; }));
    EXPECT_TRUE(player("CanPlay").toBool());
    EXPECT_EQ(call(kPlayer, "Play").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(eventually([&] { return player("PlaybackStatus").toString() == "Playing"; }));
    const qlonglong started = player("Position").toLongLong();
    EXPECT_TRUE(eventually([&] { return player("Position").toLongLong() > started; }));   // the deck runs

    quib.terminate();
    EXPECT_EQ(quib.waitForExit(kBound), 0);
}

}  // namespace
