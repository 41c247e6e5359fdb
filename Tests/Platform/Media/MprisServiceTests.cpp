/*
 * Drives the MPRIS service the way a desktop's media controls would, over a private session bus
 * and with a client connection of its own. State goes one way: a test fills the now-playing centre
 * and reads the properties the service derives from it. Commands go the other way: a method call
 * on the bus becomes a remote command, which the fixture's handlers record. Service and client
 * share one thread, so calls are sent asynchronously while the main loop runs. The service must be
 * started before any call, since its bus name is the address.
 */
#include "Platform/Media/MprisService.h"

#include "Platform/Media/NowPlayingInfoCenter.h"
#include "Platform/Media/RemoteCommandCenter.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"
#include "Support/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::RemoteCommand;
using Center = platform::NowPlayingInfoCenter;

class MprisServiceTest : public qbtest::GuiApplicationSuite {
protected:
    MprisServiceTest()
    {
        // Every command gets a handler that only records the event and reports success, so nothing
        // changes the now-playing state by itself. The second function says whether the command is
        // offered now: always, except for play, which follows playAllowed. Stop gets no handler of
        // its own.
        for (const RemoteCommand command : {RemoteCommand::play, RemoteCommand::pause, RemoteCommand::togglePlayPause,
                                            RemoteCommand::nextTrack, RemoteCommand::previousTrack,
                                            RemoteCommand::changePlaybackPosition})
            commands.setHandler(
                command,
                [this](const platform::RemoteCommandEvent& event) {
                    received.push_back(event);
                    return platform::RemoteCommandStatus::success;
                },
                [this, command] { return command != RemoteCommand::play || playAllowed; });
    }
    // Qt keeps named connections for the whole process. Without this the next test would get the
    // old connection under this name, to a bus that is gone.
    ~MprisServiceTest() override { QDBusConnection::disconnectFromBus(QStringLiteral("mpris test client")); }

    // Can be called repeatedly: after the first call the name leads to the connection already
    // open.
    QDBusConnection client() { return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "mpris test client"); }

    // Calls the service without blocking the loop that serves it.
    QDBusMessage call(const QString& interface, const QString& member, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromStdString(service->busName()),
                                                              "/org/mpris/MediaPlayer2", interface, member);
        message.setArguments(arguments);
        // Waits up to 10000 ms for the reply. An error reply finishes the call too, so the caller
        // gets that message back and not a failure here.
        QDBusPendingCallWatcher watcher(client().asyncCall(message, 10000));
        EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return watcher.isFinished(); }));
        return watcher.reply();
    }
    QVariant property(const QString& interface, const QString& name)
    {
        const QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get", {interface, name});
        // Get wraps the value in a D-Bus variant, which is unwrapped here. A reply without
        // arguments gives an invalid value that converts to an empty string, zero or false, so a
        // comparison fails instead of crashing.
        return reply.arguments().isEmpty() ? QVariant() : qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }
    QVariant player(const QString& name) { return property("org.mpris.MediaPlayer2.Player", name); }
    QVariantMap metadata()
    {
        QVariantMap map;
        // A map inside a variant arrives still packed as a D-Bus argument and has to be read out
        // into a Qt map.
        qvariant_cast<QDBusArgument>(player("Metadata")) >> map;
        return map;
    }
    // Times are given in seconds here, while the bus carries microseconds: a duration of 120.0 is
    // read back as 120,000,000. The rate is 1.0 even for a paused track, so only the state tells
    // whether time runs.
    void publish(double elapsed, Center::PlaybackState state)
    {
        center.setNowPlayingInfo({{Center::kTitle, "Tone"}, {Center::kArtist, "Tester"}, {Center::kPlaybackDuration, 120.0},
                                  {Center::kElapsedPlaybackTime, elapsed}, {Center::kPlaybackRate, 1.0},
                                  {Center::kIdentifier, "one"}, {Center::kArtwork, "file:///cache/now-playing.png"}});
        center.setPlaybackState(state);
    }
    // Kept out of the constructor so that a test can first check the bus, or occupy the name.
    void start()
    {
        service = std::make_unique<platform::MprisService>(
            center, commands,
            platform::MprisService::Actions{[this] { ++raised; }, [this] { ++quits; },
                                            [this](const platform::URL& url) { opened.push_back(url.absoluteString()); }});
        ASSERT_TRUE(service->start());
    }

    // The order matters for the end: members are destroyed from the last to the first, so the
    // service goes while the centre, the commands and the bus it uses still exist.
    qbtest::PrivateSessionBus bus;
    Center center;
    platform::RemoteCommandCenter commands;
    std::vector<platform::RemoteCommandEvent> received;
    bool playAllowed = true;
    int raised = 0;
    int quits = 0;
    std::vector<std::string> opened;
    std::unique_ptr<platform::MprisService> service;
};

TEST_F(MprisServiceTest, TheRootTellsWhoItIsAndRaisesQuitsAndOpens)
{
    ASSERT_TRUE(bus.started());
    start();
    EXPECT_EQ(service->busName(), "org.mpris.MediaPlayer2.quib");
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "Identity").toString(), "quib");
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "SupportedUriSchemes").toStringList(), QStringList{"file"});
    EXPECT_EQ(property("org.mpris.MediaPlayer2", "DesktopEntry").toString(), "com.corvandine.quib");   // its desktop entry
    call("org.mpris.MediaPlayer2", "Raise");
    call("org.mpris.MediaPlayer2", "Quit");
    // Opening belongs to the player interface, unlike Raise and Quit, which belong to the root;
    // all three end in the actions given at the start.
    call("org.mpris.MediaPlayer2.Player", "OpenUri", {QStringLiteral("file:///music/tone.wav")});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(opened, std::vector<std::string>{"file:///music/tone.wav"});
}

TEST_F(MprisServiceTest, ATakenNameGetsTheInstanceSuffix)
{
    ASSERT_TRUE(bus.started());
    // The client takes the plain name first, so the service has to fall back to one with its
    // process number, which no other running process shares.
    ASSERT_TRUE(client().registerService("org.mpris.MediaPlayer2.quib"));
    start();
    EXPECT_EQ(service->busName(), "org.mpris.MediaPlayer2.quib.instance" + std::to_string(::getpid()));
}

TEST_F(MprisServiceTest, MetadataStatusAndPositionFollowTheNowPlayingCentre)
{
    ASSERT_TRUE(bus.started());
    start();
    // Before anything is published the service must already answer: stopped, with the path MPRIS
    // reserves for having no track.
    EXPECT_EQ(player("PlaybackStatus").toString(), "Stopped");
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(metadata().value("mpris:trackid")).path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    publish(10.0, Center::PlaybackState::paused);
    const QVariantMap data = metadata();
    EXPECT_EQ(data.value("xesam:title").toString(), "Tone");
    // MPRIS wants a list of artists, so the single name arrives as a list of one.
    EXPECT_EQ(data.value("xesam:artist").toStringList(), QStringList{"Tester"});
    EXPECT_EQ(data.value("mpris:length").toLongLong(), 120'000'000);
    EXPECT_EQ(data.value("mpris:artUrl").toString(), "file:///cache/now-playing.png");
    EXPECT_EQ(player("PlaybackStatus").toString(), "Paused");
    EXPECT_EQ(player("Position").toLongLong(), 10'000'000);
    EXPECT_EQ(player("Position").toLongLong(), 10'000'000);   // still while paused

    // Only the state changes; the elapsed time published before, 10 seconds, is where the position
    // starts to run.
    center.setPlaybackState(Center::PlaybackState::playing);
    EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
    const qlonglong first = player("Position").toLongLong();
    // Nothing is published in between, so a growing position has to be worked out from the time
    // passed since.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return player("Position").toLongLong() > first; }));
    EXPECT_DOUBLE_EQ(player("Rate").toDouble(), 1.0);
}

TEST_F(MprisServiceTest, MethodsBecomeTheRemoteCommandsAndPositionsAreChecked)
{
    ASSERT_TRUE(bus.started());
    start();
    publish(10.0, Center::PlaybackState::paused);
    // SetPosition must name the track it is meant for, so the identifier is read from the service
    // and handed back.
    const QString track = qvariant_cast<QDBusObjectPath>(metadata().value("mpris:trackid")).path();
    for (const char* member : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}) call("org.mpris.MediaPlayer2.Player", member);
    call("org.mpris.MediaPlayer2.Player", "SetPosition", {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(30'000'000)});
    // Names a track that isn't the current one, as a late call after a track change would, and
    // must be ignored.
    call("org.mpris.MediaPlayer2.Player", "SetPosition",
         {QVariant::fromValue(QDBusObjectPath("/org/corvandine/quib/Track/999")), qlonglong(40'000'000)});
    // 121 seconds lies past the track's 120, so no command comes of it.
    call("org.mpris.MediaPlayer2.Player", "SetPosition", {QVariant::fromValue(QDBusObjectPath(track)), qlonglong(121'000'000)});
    // Seek is relative to the current position. The handlers only record, so that is still 10
    // seconds despite the SetPosition above: 10 − 50 is below zero and becomes 0.0, while 10 + 500
    // is past 120.
    call("org.mpris.MediaPlayer2.Player", "Seek", {qlonglong(-50'000'000)});   // before the start: from the start
    call("org.mpris.MediaPlayer2.Player", "Seek", {qlonglong(500'000'000)});   // past the end: refused

    std::vector<std::pair<RemoteCommand, double>> seen;
    for (const auto& event : received) seen.emplace_back(event.command, event.positionTime);
    // Eleven calls leave eight commands; the foreign track, the 121 seconds and the long seek left
    // none. Stop arrives as a second pause.
    EXPECT_EQ(seen, (std::vector<std::pair<RemoteCommand, double>>{
                        {RemoteCommand::play, 0.0},
                        {RemoteCommand::pause, 0.0},
                        {RemoteCommand::togglePlayPause, 0.0},
                        {RemoteCommand::pause, 0.0},
                        {RemoteCommand::nextTrack, 0.0},
                        {RemoteCommand::previousTrack, 0.0},
                        {RemoteCommand::changePlaybackPosition, 30.0},
                        {RemoteCommand::changePlaybackPosition, 0.0}}));
}

TEST_F(MprisServiceTest, TheOfferedCommandsFollowTheRefusals)
{
    ASSERT_TRUE(bus.started());
    start();
    EXPECT_TRUE(player("CanPlay").toBool());
    // The handler's own check reads this flag each time, so the change needs no new registration.
    playAllowed = false;
    EXPECT_TRUE(player("CanPlay").toBool());   // play-pause still plays
    // An empty handler withdraws the command. Now neither play nor play-pause can start playback,
    // so CanPlay turns false, while seeking has its own command and stays on offer.
    commands.setHandler(RemoteCommand::togglePlayPause, {});
    EXPECT_FALSE(player("CanPlay").toBool());
    EXPECT_TRUE(player("CanSeek").toBool());
    EXPECT_TRUE(player("CanControl").toBool());
}

}  // namespace
