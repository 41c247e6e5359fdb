/*
 * Checks how the shared audio session picks a route, announces changes to it and opens devices for
 * it, with fake hardware in place of real cards. A typical test makes a FakeAudioSessionScope with
 * the ports to be found, then a SessionEvents that records notifications, and then replugs ports,
 * changes the category or fails a stream. The notifications arrive on another thread, so a test
 * waits for a count of them before it reads the list. Expecting such a wait to time out is how a
 * test shows that nothing more was posted. The last tests run an OutputProcessor on the session as
 * well.
 */
#include "Platform/Audio/AudioSession.h"

#include "Platform/Audio/MultiRouteAudioDevice.h"
#include "Platform/Audio/NullAudioDevice.h"
#include "Platform/Audio/OutputProcessor.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include "Support/FakeAudioBackend.h"
#include "Support/MainLoopWaiter.h"

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace {

using platform::AudioPortInfo;
using platform::AudioPortType;
using platform::AudioSession;
using platform::AudioSessionCategory;
using qbtest::FakeAudioSessionScope;
using qbtest::MainLoopWaiter;
using qbtest::port;

const AudioPortInfo kSpeaker = port(AudioPortType::builtInSpeaker, "speaker");
const AudioPortInfo kUSB = port(AudioPortType::usbAudio, "usb", 4);
const AudioPortInfo kHeadphones = port(AudioPortType::headphones, "phones");

std::vector<std::string> uidsOf(const platform::AudioSessionRouteDescription& route)
{
    std::vector<std::string> uids;
    for (const AudioPortInfo& p : route.outputInfos()) uids.push_back(p.UID);
    return uids;
}

// The session's notifications, as they arrive on its thread.
class SessionEvents {
public:
    struct Event {
        std::string name;
        // Holds the route change reason or the interruption type, whichever the notification
        // carries, and stays -1 when it carries neither.
        std::int32_t reasonOrType = -1;
        // Copied out as UIDs while the notification is being handled, so no event depends on the
        // route object afterwards; empty when none came with it.
        std::vector<std::string> previousRoute;
        bool onMainThread = false;
    };

    SessionEvents()
    {
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const std::string& name :
             {platform::kAudioSessionRouteChangeNotification, platform::kAudioSessionInterruptionNotification,
              platform::kAudioSessionMediaServicesWereResetNotification})
            _tokens.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                // The thread has to be asked for here, inside the callback: later, the test would
                // only learn about its own thread.
                Event event{n.name, -1, {}, platform::isMainThread()};
                if (const auto reason = n.userInfo.find(platform::kAudioSessionRouteChangeReasonKey);
                    reason != n.userInfo.end())
                    event.reasonOrType = reason->second.toInt();
                if (const auto type = n.userInfo.find(platform::kAudioSessionInterruptionTypeKey); type != n.userInfo.end())
                    event.reasonOrType = type->second.toInt();
                if (const auto previous = n.userInfo.find(platform::kAudioSessionRouteChangePreviousRouteKey);
                    previous != n.userInfo.end())
                    if (auto* route = previous->second.as<platform::AudioSessionRouteDescription>())
                        event.previousRoute = uidsOf(*route);
                // The event is built first and the lock taken only to append it, because the
                // test's thread copies the list through events() meanwhile.
                const std::lock_guard lock(_lock);
                _events.push_back(std::move(event));
            }));
    }

    std::vector<Event> events() const
    {
        const std::lock_guard lock(_lock);
        return _events;
    }
    // True as soon as at least count events are there, so it does not prove that there are no
    // more; for that, tests ask for one more with a short timeout and expect false. The main loop
    // runs during the wait.
    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        return MainLoopWaiter::runUntil([&] { return events().size() >= count; }, timeout);
    }

private:
    mutable std::mutex _lock;
    std::vector<Event> _events;
    // Declared last and so destroyed first: the tokens go before the vector and the mutex that the
    // callbacks use.
    std::vector<platform::NotificationCenter::Token> _tokens;
};

TEST(AudioSessionTest, PlaybackPlaysToTheNewestPortAndMultiRouteToEveryPortInScanOrder)
{
    FakeAudioSessionScope scope({kSpeaker, kUSB});
    auto& session = AudioSession::shared();
    EXPECT_EQ(session.category(), AudioSessionCategory::playback);
    EXPECT_EQ(uidsOf(*session.currentRoute()), std::vector<std::string>{"usb"});
    EXPECT_EQ(session.maximumOutputNumberOfChannels(), 4u);

    session.setCategory(AudioSessionCategory::multiRoute);
    EXPECT_EQ(uidsOf(*session.currentRoute()), (std::vector<std::string>{"speaker", "usb"}));
    // The speaker's two channels and the USB interface's four now count together: 2 + 4 = 6. Under
    // playback only the newest port, the last one in scan order, counted, which gave 4.
    EXPECT_EQ(session.maximumOutputNumberOfChannels(), 6u);
}

TEST(AudioSessionTest, PluggingAndUnpluggingAreRouteChangesWithTheirReasonAndThePreviousRouteOffTheMainThread)
{
    FakeAudioSessionScope scope({kUSB});
    SessionEvents events;
    // Each event is awaited before the test goes on, so the route goes usb, phones, usb and each
    // step leaves an event of its own: reason 1 for the port that came, 2 for the one that left.
    scope.replug({kUSB, kHeadphones});
    ASSERT_TRUE(events.waitForCount(1));
    EXPECT_EQ(uidsOf(*AudioSession::shared().currentRoute()), std::vector<std::string>{"phones"});

    scope.replug({kUSB});
    ASSERT_TRUE(events.waitForCount(2));
    const auto seen = events.events();
    EXPECT_EQ(seen[0].name, platform::kAudioSessionRouteChangeNotification);
    EXPECT_EQ(seen[0].reasonOrType, 1);
    EXPECT_EQ(seen[0].previousRoute, std::vector<std::string>{"usb"});
    EXPECT_FALSE(seen[0].onMainThread);
    EXPECT_EQ(seen[1].reasonOrType, 2);
    EXPECT_EQ(seen[1].previousRoute, std::vector<std::string>{"phones"});
}

TEST(AudioSessionTest, ARescanThatFindsTheSameRouteSaysNothing)
{
    FakeAudioSessionScope scope({kSpeaker, kUSB});
    SessionEvents events;
    const std::size_t before = scope.hardware().scans();
    // The speaker leaving does not change a playback route that plays to the USB interface.
    scope.replug({kUSB});
    // Without a scan after the replug, the silence checked next would prove nothing.
    ASSERT_TRUE(MainLoopWaiter::runUntil([&] { return scope.hardware().scans() > before; }));
    EXPECT_FALSE(events.waitForCount(1, std::chrono::milliseconds(100)));
}

// Waits for the session's own scans (one each half second); the bound only ends a session that
// never scans by itself.
TEST(AudioSessionTest, ACardThatComesIsNoticedWithoutBeingAskedToScan)
{
    FakeAudioSessionScope scope({kSpeaker});
    SessionEvents events;
    const std::size_t before = scope.hardware().scans();
    scope.hardware().setPorts({kSpeaker, kUSB});   // nobody asks the session to scan
    ASSERT_TRUE(events.waitForCount(1, std::chrono::seconds(30)));
    EXPECT_GT(scope.hardware().scans(), before);
    EXPECT_EQ(events.events()[0].reasonOrType, 1);
    EXPECT_EQ(uidsOf(*AudioSession::shared().currentRoute()), std::vector<std::string>{"usb"});
}

TEST(AudioSessionTest, ACategoryChangeMovesTheRouteAndSaysSoWithReasonThree)
{
    FakeAudioSessionScope scope({kUSB, kHeadphones});
    SessionEvents events;
    AudioSession::shared().setCategory(AudioSessionCategory::multiRoute);
    ASSERT_TRUE(events.waitForCount(1));
    EXPECT_EQ(events.events()[0].reasonOrType, 3);
    EXPECT_EQ(events.events()[0].previousRoute, std::vector<std::string>{"phones"});
    // Asking for the category it has changes nothing.
    AudioSession::shared().setCategory(AudioSessionCategory::multiRoute);
    EXPECT_FALSE(events.waitForCount(2, std::chrono::milliseconds(100)));
}

TEST(AudioSessionTest, InterruptionsAndResetsArePostedFromTheSessionThread)
{
    FakeAudioSessionScope scope({kSpeaker});
    SessionEvents events;
    AudioSession::shared().interrupt(platform::AudioSessionInterruptionType::began);
    AudioSession::shared().announceMediaServicesReset();
    ASSERT_TRUE(events.waitForCount(2));
    const auto seen = events.events();
    EXPECT_EQ(seen[0].name, platform::kAudioSessionInterruptionNotification);
    // This 1 is the interruption type, not a route change reason: both land in the same field.
    EXPECT_EQ(seen[0].reasonOrType, 1);
    EXPECT_EQ(seen[1].name, platform::kAudioSessionMediaServicesWereResetNotification);
    EXPECT_FALSE(seen[0].onMainThread || seen[1].onMainThread);
}

// What the session thread says as it starts (no system bus, say) belongs to its first caller's
// time, never to whatever runs later. In a child process, so that the session is made here.
TEST(AudioSessionTest, TheThreadsStartUpLinesAreLoggedBeforeTheFirstCallGoesOn)
{
    // This style runs the test binary anew for the child, which therefore makes its own session; a
    // plain fork would inherit one that an earlier test had made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const platform::LogCapture log;
            AudioSession::shared();
            const std::vector<std::string> atReturn = log.lines();
            SessionEvents events;
            AudioSession::shared().announceMediaServicesReset();   // one more turn of the session thread
            const bool turned = events.waitForCount(1, std::chrono::seconds(30));
            std::exit(turned && log.lines() == atReturn ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(AudioSessionTest, AMultiRouteOpensOneDeviceSpanningThePortsInOrder)
{
    FakeAudioSessionScope scope({kHeadphones, kUSB});
    auto& session = AudioSession::shared();
    session.setCategory(AudioSessionCategory::multiRoute);
    // About 2.9 ms. The duration is turned into frames: 128 / 44100 s at 44100 Hz comes to the 128
    // frames that the last open request must show.
    session.setPreferredIOBufferDuration(128 / 44100.0);
    const auto opened = session.openOutput();
    auto* span = dynamic_cast<platform::MultiRouteAudioDevice*>(opened.device.get());
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->channelCount(), 6u);
    EXPECT_EQ(span->device(0).name(), "phones port");
    EXPECT_EQ(opened.portUIDs, (std::vector<std::string>{"phones", "usb"}));
    EXPECT_EQ(scope.hardware().requests().back().framesPerBuffer, 128u);
    EXPECT_NEAR(session.IOBufferDuration(), 128 / 44100.0, 1e-9);
}

TEST(AudioSessionTest, APortThatCannotBeOpenedCostsOneLogLineAndTheRestPlays)
{
    FakeAudioSessionScope scope({kHeadphones, kUSB});
    scope.hardware().refuseToOpen("phones");
    AudioSession::shared().setCategory(AudioSessionCategory::multiRoute);
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    const auto opened = AudioSession::shared().openOutput();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(opened.portUIDs, std::vector<std::string>{"usb"});
    EXPECT_EQ(opened.device->channelCount(), 4u);

    // The refusal of the headphones still holds, so now neither port opens: the session returns a
    // null device with no port UIDs instead of no device.
    scope.hardware().refuseToOpen("usb");
    log.clear();
    const auto none = AudioSession::shared().openOutput();
    EXPECT_NE(dynamic_cast<platform::NullAudioDevice*>(none.device.get()), nullptr);
    EXPECT_TRUE(none.portUIDs.empty());
    EXPECT_TRUE(log.contains("playing to the null device"));
}

// The output unit on the session: a stream that dies while its card stays is a reset, one
// whose card left moves to the new route.
class OutputOnSessionTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the fake session is there before
    // the output starts and outlives it. TearDown stops the output while scope and events still
    // exist.
    FakeAudioSessionScope scope{{kSpeaker, kUSB}};
    SessionEvents events;
    platform::OutputProcessor output;

    // With these ports the playback route is the USB interface, so that is where the stream
    // starts.
    void SetUp() override { ASSERT_TRUE(output.start().ok()); }
    void TearDown() override { output.stop(); }
};

TEST_F(OutputOnSessionTest, AStreamThatDiesOnACardThatStaysIsOneResetAndNothingMore)
{
    auto* device = scope.hardware().lastOpened();
    ASSERT_NE(device, nullptr);
    device->fail();
    for (int scan = 0; scan < 4; ++scan) AudioSession::shared().rescan();
    ASSERT_TRUE(events.waitForCount(1));
    EXPECT_FALSE(events.waitForCount(2, std::chrono::milliseconds(100)));
    EXPECT_EQ(events.events()[0].name, platform::kAudioSessionMediaServicesWereResetNotification);
}

TEST_F(OutputOnSessionTest, AStreamWhoseCardLeftMovesToTheNewRouteAndIsARouteChange)
{
    // This fails the USB stream; when the replug then takes that port away, the outcome is one
    // route change with reason 2 and no reset.
    scope.hardware().lastOpened()->fail();
    scope.replug({kSpeaker});
    ASSERT_TRUE(events.waitForCount(1));
    EXPECT_EQ(events.events()[0].reasonOrType, 2);
    EXPECT_EQ(output.sessionPortUIDs(), std::vector<std::string>{"speaker"});
    EXPECT_FALSE(output.sessionStreamHasFailed());
    std::vector<float> frames;
    EXPECT_TRUE(scope.hardware().lastOpened()->pull(frames, 64));
    EXPECT_FALSE(events.waitForCount(2, std::chrono::milliseconds(100)));
}

TEST_F(OutputOnSessionTest, AGivenDeviceStaysWhereItWasWhenTheRouteChanges)
{
    output.stop();
    auto given = std::make_unique<qbtest::ManualOutputDevice>("given", 44100.0, 2, 256);
    auto* device = given.get();
    ASSERT_TRUE(output.setDevice(std::move(given)).ok());
    ASSERT_TRUE(output.start().ok());
    // Headphones become the newest port, so the session's route does change; the output must still
    // hold the very device it was given.
    scope.replug({kSpeaker, kUSB, kHeadphones});
    ASSERT_TRUE(events.waitForCount(1));
    EXPECT_EQ(output.device(), device);
}

}  // namespace
