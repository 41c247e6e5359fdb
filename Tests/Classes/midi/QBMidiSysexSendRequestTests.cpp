/*
 * Sends system exclusive messages through a rigged MIDI device and checks what arrives and how
 * long the request object lives. The first test starts a send, drops its own reference and runs
 * the driver until the finish notification comes. The second takes the destination offline and
 * expects the refused send to leave no reference behind.
 */
#include "Classes/midi/QBMidiSysexSendRequest.h"

#include "Classes/midi/QBMidiPacketSender.h"
#include "Support/MidiDeviceRig.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Assert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::vector<std::uint8_t> sysex(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    // Values stay below 128, so the only bytes with the top bit set are the 0xF0 and 0xF7 at the
    // ends. The length must be at least 1 for front() and back().
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i % 128);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

TEST(QBMidiSysexSendRequestTest, ALongMessageGoesOutInPiecesAndItsEndIsPostedOnTheMainThread)
{
    qbtest::MidiDeviceRig rig;
    const auto message = sysex(1000);
    auto request = platform::make<QBMidiSysexSendRequest>(message);
    EXPECT_EQ(request->totalBytes(), 1000u);
    EXPECT_EQ(request->bytesSent(), 0u);
    bool finished = false;
    // Observes before sending, so the finish can't be missed.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QBMidiSysexSendRequest::kFinishedNotification, request.get(), [&](const platform::Notification&) {
            EXPECT_TRUE(platform::isMainThread());
            finished = true;
        });
    ASSERT_TRUE(rig.sender().sendSysexAsynchronously(*request));
    const platform::Weak<QBMidiSysexSendRequest> weak(request.get());
    request = nullptr;  // the request keeps itself until it has finished
    // Bounds the wait, so a lost notification fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        rig.rig.driver.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(finished);
    std::vector<std::uint8_t> received;
    for (const auto& piece : rig.sent()) received.insert(received.end(), piece.begin(), piece.end());
    EXPECT_EQ(received, message);
    rig.rig.driver.runUntilIdle();
    EXPECT_FALSE(weak.lock());
}

TEST(QBMidiSysexSendRequestTest, ARequestAnOfflineDestinationRefusesHoldsNothing)
{
    qbtest::MidiDeviceRig rig;
    auto request = platform::make<QBMidiSysexSendRequest>(sysex(600));
    rig.device->destinationEndpoint()->setOnline(false);
    EXPECT_FALSE(rig.sender().sendSysexAsynchronously(*request));
    EXPECT_EQ(request->retainCount(), 1);
    EXPECT_TRUE(request->cancel());
    EXPECT_FALSE(request->cancel());
}

}  // namespace
