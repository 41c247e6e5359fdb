/*
 * Drives the endpoint manager with a loopback backend in place of real MIDI hardware. Endpoints
 * are added to the backend before start, which lists them at once; later changes show up after the
 * main loop has run, so the tests wait for them with MainLoopWaiter. Packets go from the backend's
 * receive to the receivers of the matching endpoint, and what a destination sends is collected
 * from the backend with takeSent. The fixture counts setup notifications to see when a list was
 * made anew.
 */
#include "Platform/MIDI/MidiEndpointManager.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/MIDI/LoopbackMidiBackend.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::LoopbackMidiBackend;
using platform::MidiEndpoint;
using platform::MidiEndpointDescription;
using platform::MidiEndpointDirection;
using platform::MidiEndpointManager;

// A port without a device identity is described as a software port.
MidiEndpointDescription port(std::string name, MidiEndpointDirection direction, std::string device = {})
{
    MidiEndpointDescription description;
    description.displayName = std::move(name);
    description.direction = direction;
    description.isSoftwarePort = device.empty();
    description.deviceIdentity = std::move(device);
    return description;
}

// Puts order and online state into plain strings, so that one comparison checks both.
std::vector<std::string> namesOf(const std::vector<platform::Ref<MidiEndpoint>>& endpoints)
{
    std::vector<std::string> names;
    for (const auto& endpoint : endpoints) names.push_back(endpoint->displayName() + (endpoint->isOnline() ? "" : " (offline)"));
    return names;
}

class RecordingReceiver final : public platform::MidiEndpointReceiver {
public:
    void midiEndpointReceived(MidiEndpoint&, std::span<const platform::MidiPacketView> packets) override
    {
        // The packets are views of bytes owned elsewhere, so they are copied here to be compared
        // after the call has ended.
        for (const auto& packet : packets) received.emplace_back(packet.timeStamp, std::vector<std::uint8_t>(packet.bytes.begin(), packet.bytes.end()));
    }
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> received;
};

class MidiEndpointManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before any test calls start, so the notification from start itself is counted
        // as the first change.
        token = platform::NotificationCenter::defaultCenter().addObserver(
            MidiEndpointManager::kSetupChangedNotification, nullptr, [this](const platform::Notification&) { ++changes; });
    }

    std::shared_ptr<LoopbackMidiBackend> backend = std::make_shared<LoopbackMidiBackend>();
    // Declared after the backend, which it is given here, and destroyed before the fixture lets go
    // of its own share of it.
    platform::Ref<MidiEndpointManager> manager = platform::make<MidiEndpointManager>(backend);
    platform::NotificationCenter::Token token;
    int changes = 0;
};

TEST_F(MidiEndpointManagerTest, ListsAreSortedAndAGoneEndpointStaysOffline)
{
    backend->addEndpoint(port("Zeta In", MidiEndpointDirection::source));
    const auto foo = backend->addEndpoint(port("Foo DJ MIDI In", MidiEndpointDirection::source, "usb:1234:0001@01100000"));
    backend->addEndpoint(port("Foo DJ MIDI Out", MidiEndpointDirection::destination, "usb:1234:0001@01100000"));
    ASSERT_TRUE(manager->start().ok());
    EXPECT_EQ(namesOf(manager->sources()), (std::vector<std::string>{"Foo DJ MIDI In", "Zeta In"}));
    EXPECT_EQ(namesOf(manager->destinations()), (std::vector<std::string>{"Foo DJ MIDI Out"}));
    // The first listing is announced once, however many endpoints it holds, and before start
    // returns.
    EXPECT_EQ(changes, 1);

    backend->removeEndpoint(foo);
    backend->addEndpoint(port("Alpha In", MidiEndpointDirection::source));
    // The removal and the addition may come as one notification or two, so the wait asks for at
    // least one more and for the final number of sources. That is 3, since the removed one still
    // counts.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return changes >= 2 && manager->sources().size() == 3; }));
    // The offline endpoint keeps its sorted place between the other two and does not move to the
    // end.
    EXPECT_EQ(namesOf(manager->sources()), (std::vector<std::string>{"Alpha In", "Foo DJ MIDI In (offline)", "Zeta In"}));
}

TEST_F(MidiEndpointManagerTest, PacketsReachTheReceiversOfTheirSourceOnlyWithTheirTimes)
{
    const auto in = backend->addEndpoint(port("Pad In", MidiEndpointDirection::source));
    const auto other = backend->addEndpoint(port("Other In", MidiEndpointDirection::source));
    ASSERT_TRUE(manager->start().ok());
    RecordingReceiver receiver;
    // The list is sorted by name, so "Other In" is at 0 and "Pad In" at 1, though Pad was added
    // first.
    MidiEndpoint& pad = *manager->sources()[1];
    ASSERT_EQ(pad.displayName(), "Pad In");
    pad.addReceiver(receiver);
    // A thread of its own stands in for a backend's read thread. The join below makes the recorded
    // packets readable without a lock, and no main loop runs before they are checked, so delivery
    // happens within receive.
    std::thread readThread([&] {
        backend->receive(in, {0x90, 0x3C, 0x7F}, 1000);
        backend->receive(other, {0x90, 0x3E, 0x7F}, 2000);
        backend->receive(in, {0xB0, 0x07, 0x40}, 3000);
    });
    readThread.join();
    // Of the three packets, those with times 1000 and 3000 belong to Pad; the one at 2000 came
    // from the other source.
    ASSERT_EQ(receiver.received.size(), 2u);
    EXPECT_EQ(receiver.received[0].first, 1000u);
    EXPECT_EQ(receiver.received[1].second, (std::vector<std::uint8_t>{0xB0, 0x07, 0x40}));
    // The receiver is a local that dies before the manager, so it must be taken off first. The
    // packet at 4000 then leaves the count at 2.
    pad.removeReceiver(receiver);
    backend->receive(in, {0x80, 0x3C, 0x00}, 4000);
    EXPECT_EQ(receiver.received.size(), 2u);
}

TEST_F(MidiEndpointManagerTest, ADestinationSendsWhileOnlineAndASourceNever)
{
    const auto out = backend->addEndpoint(port("Lights Out", MidiEndpointDirection::destination));
    backend->addEndpoint(port("Lights In", MidiEndpointDirection::source));
    ASSERT_TRUE(manager->start().ok());
    const std::uint8_t bytes[] = {0x90, 0x0B, 0x7F};
    EXPECT_TRUE(manager->destinations()[0]->send(bytes, 5000).ok());
    EXPECT_FALSE(manager->sources()[0]->send(bytes).ok());
    const auto sent = backend->takeSent();
    // One packet, although two sends were tried: the one through the source failed without
    // reaching the backend.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, out);
    EXPECT_EQ(sent[0].timeStamp, 5000u);

    backend->removeEndpoint(out);
    // The endpoint stays in the list at index 0 after its removal, so it can be asked for its
    // state and can refuse to send.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !manager->destinations()[0]->isOnline(); }));
    EXPECT_FALSE(manager->destinations()[0]->send(bytes).ok());
    EXPECT_TRUE(backend->takeSent().empty());
}

TEST_F(MidiEndpointManagerTest, RestartMakesTheConnectionsAgainAndListsAgain)
{
    ASSERT_TRUE(manager->start().ok());
    EXPECT_TRUE(manager->restart().ok());
    EXPECT_EQ(backend->restartCount(), 1);
    // start gave the first change; the second comes from listing the endpoints again after the
    // restart.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return changes >= 2; }));
}

}  // namespace
