/*
 * Checks the MIDI clock that follows a playing deck: a Start (FA) on the next downbeat, evenly
 * spaced ticks (F8) and a Stop (FC) when the deck stops. The clock fetches the deck and its
 * destinations through callbacks, so a test changes the fixture's deck and then calls
 * playingStateMayHaveChanged or doClock. A loopback backend collects the packets, and host time
 * comes from a variable that the tests set, which makes the time stamps exact.
 */
#include "Classes/midi/QBMidiClockController.h"

#include "Platform/Foundation/Log.h"
#include "Platform/MIDI/LoopbackMidiBackend.h"
#include "Platform/MIDI/MidiEndpointManager.h"
#include "Platform/MIDI/MidiHostTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Shared by all tests in the process and not set by SetUp, so a test that moves it must put it
// back to 10 s.
std::atomic<std::uint64_t> g_clockTestNanoseconds{10'000'000'000ULL};

std::uint64_t clockTestNanoseconds() noexcept
{
    return g_clockTestNanoseconds.load();
}

// A deck at 120 BPM: a beat every 0.5 s for a minute, downbeats every fourth from beat 0,
// playing at 0.25 s.
QBMidiClockController::Deck deckAt120()
{
    QBMidiClockController::Deck deck;
    // Static, so that decks from separate calls carry the same identity address and count as one
    // deck.
    static const int kIdentity = 1;
    deck.identity = &kIdentity;
    deck.isPlaying = true;
    for (int i = 0; i < 120; ++i) deck.beats.push_back(0.5 * i);
    deck.firstDownBeatIndex = 0;
    deck.timeSignatureIndex = 4;
    deck.duration = 60;
    deck.currentTime = 0.25;
    return deck;
}

class QBMidiClockControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setMidiHostTimeForTesting({}, &clockTestNanoseconds);
        output = backend->addEndpoint({0, platform::MidiEndpointDirection::destination, "Foo DJ MIDI Out", false, "usb:1234:0001@01100000", 0, 0});
        ASSERT_TRUE(manager->start().ok());
        // setLogSink hands back the previous sink, which TearDown needs to restore it.
        logSink = platform::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        // The clock goes first, while the test's log sink and host time are still in place.
        clock = nullptr;
        platform::setLogSink(logSink);
        platform::resetMidiHostTimeForTesting();
    }

    // The first callback copies the fixture's deck at each call, so later changes to it reach a
    // clock that already exists. With clocked false the destination list is empty although the
    // endpoint is still there.
    platform::Ref<QBMidiClockController> makeClock(bool clocked = true)
    {
        return platform::make<QBMidiClockController>([this] { return deck; }, [this, clocked] {
            return clocked ? manager->destinations() : std::vector<platform::Ref<platform::MidiEndpoint>>{};
        });
    }

    // What went out, one line a packet: "t=<ns> F8".
    std::vector<std::string> sentLines()
    {
        std::vector<std::string> text;
        // takeSent also empties the backend's list, so some tests call this just to discard what
        // went out so far.
        for (const auto& packet : backend->takeSent()) {
            std::string line = "t=" + std::to_string(packet.timeStamp);
            for (const std::uint8_t byte : packet.bytes) {
                // Room for a space, two hex digits and the terminator.
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", byte);
                line += hex;
            }
            text.push_back(line);
        }
        return text;
    }

    std::shared_ptr<platform::LoopbackMidiBackend> backend = std::make_shared<platform::LoopbackMidiBackend>();
    platform::Ref<platform::MidiEndpointManager> manager = platform::make<platform::MidiEndpointManager>(backend);
    platform::MidiEndpointId output = 0;
    QBMidiClockController::Deck deck = deckAt120();
    platform::Ref<QBMidiClockController> clock;
    platform::LogSink logSink;
    std::vector<std::string> lines;
};

TEST_F(QBMidiClockControllerTest, AtOneHundredTwentyBpmStartThenTicksEveryTwentyMilliseconds)
{
    clock = makeClock();
    clock->playingStateMayHaveChanged();
    const auto sent = sentLines();
    // The next downbeat (beat 4, at 2.0 s) lies 1.75 s ahead of the play position.
    ASSERT_EQ(sent.size(), 25u);
    EXPECT_EQ(sent[0], "t=11750000000 FA");
    // 10 s of host time plus 1.75 s gives 11.75 s for both the Start and the first tick. A beat of
    // 0.5 s divided by 24 is 20,833,333 ns.
    for (std::size_t k = 0; k < 24; ++k) EXPECT_EQ(sent[k + 1], "t=" + std::to_string(11'750'000'000ULL + k * 20'833'333ULL) + " F8") << k;
    EXPECT_TRUE(clock->startSent());
}

TEST_F(QBMidiClockControllerTest, TheNextStepContinuesOnTheFollowingBeatWithoutANewStart)
{
    clock = makeClock();
    clock->playingStateMayHaveChanged();
    sentLines();
    // 20 ms before beat 5 (2.5 s): the deck has played on in step with the clock.
    g_clockTestNanoseconds = 10'000'000'000ULL + 2'230'000'000ULL;
    // The deck has advanced by the same 2.23 s as host time, 0.25 + 2.23 = 2.48. Beat 5 is then
    // due at 12.23 + 0.02 = 12.25 s, exactly one beat after the first tick of the previous step.
    deck.currentTime = 2.48;
    clock->doClock();
    const auto sent = sentLines();
    ASSERT_EQ(sent.size(), 24u);
    EXPECT_EQ(sent[0], "t=12250000000 F8");
    g_clockTestNanoseconds = 10'000'000'000ULL;
}

struct TickCase {
    double speed;
    std::int32_t timeSignatureIndex;
    std::size_t ticks;
    std::uint64_t interval;
};

class QBMidiClockTickTest : public QBMidiClockControllerTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(QBMidiClockTickTest, TicksFollowTheSpeedAndTheTimeSignature)
{
    deck.speed = GetParam().speed;
    deck.timeSignatureIndex = GetParam().timeSignatureIndex;
    clock = makeClock();
    clock->playingStateMayHaveChanged();
    const auto sent = backend->takeSent();
    ASSERT_EQ(sent.size(), GetParam().ticks + 1);  // with the Start
    // With no ticks only the Start goes out, and there is no pair to measure.
    if (GetParam().ticks > 1) {
        EXPECT_EQ(sent[2].timeStamp - sent[1].timeStamp, GetParam().interval);
    }
}

// The ticks cover one beat. At speed 1.05 the interval is 0.5 s / 1.05 / 24, cut to 19,841,269 ns;
// index 8 halves the number of ticks and doubles their spacing; index 3 gives a Start without
// ticks.
INSTANTIATE_TEST_SUITE_P(Decks, QBMidiClockTickTest,
                         ::testing::Values(TickCase{1.0, 4, 24, 20'833'333}, TickCase{1.05, 4, 24, 19'841'269}, TickCase{1.0, 8, 12, 41'666'666},
                                           TickCase{1.0, 3, 0, 0}));

TEST_F(QBMidiClockControllerTest, StoppingTheDeckSendsStop)
{
    clock = makeClock();
    clock->playingStateMayHaveChanged();
    sentLines();
    deck.isPlaying = false;
    clock->playingStateMayHaveChanged();
    // The Stop carries the current host time and does not wait for a beat.
    EXPECT_EQ(sentLines(), (std::vector<std::string>{"t=10000000000 FC"}));
    EXPECT_FALSE(clock->startSent());
}

TEST_F(QBMidiClockControllerTest, ADownbeatTooFarAheadOrADeckStandingStillStartsNothing)
{
    deck.firstDownBeatIndex = 13;  // 6.5 s, 6.25 s ahead
    deck.timeSignatureIndex = 16;
    clock = makeClock();
    clock->playingStateMayHaveChanged();
    EXPECT_TRUE(sentLines().empty());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Error: invalid time until next beat: 6.25"), std::string::npos) << lines.back();

    // Back to a deck that would start, so that the speed alone is the reason for the silence.
    deck = deckAt120();
    deck.speed = 0;
    clock->doClock();
    EXPECT_TRUE(sentLines().empty());
    deck.speed = -1;
    clock->doClock();
    EXPECT_TRUE(sentLines().empty());
}

TEST_F(QBMidiClockControllerTest, WithoutClockedDevicesNothingIsSent)
{
    clock = makeClock(false);
    clock->playingStateMayHaveChanged();
    EXPECT_TRUE(backend->takeSent().empty());
    // The Start counts as sent even with no destination to receive it.
    EXPECT_TRUE(clock->startSent());
}

}  // namespace
