/*
 * Checks how a source endpoint finds the destination that belongs to it. Both tests build
 * endpoints with pairingEndpoint, where a device identity makes a hardware port and its absence a
 * software port, and hand them to QBMidiEndpointPairing::forSource with a predicate that tells
 * which destinations are taken. The table-driven test uses software ports alone and pairs them by
 * name; the other gives all its ports one name, so that identity and predicate decide.
 */
#include "Classes/midi/QBMidiEndpointPairing.h"

#include <gtest/gtest.h>

namespace {

using platform::MidiEndpoint;
using platform::MidiEndpointDirection;
using platform::Ref;

Ref<MidiEndpoint> pairingEndpoint(std::string name, MidiEndpointDirection direction, std::string device = {})
{
    platform::MidiEndpointDescription description;
    description.displayName = std::move(name);
    description.direction = direction;
    // Must be read before the next line moves the string away, or a hardware port could be marked
    // as a software port.
    description.isSoftwarePort = device.empty();
    description.deviceIdentity = std::move(device);
    return platform::make<MidiEndpoint>(nullptr, std::move(description));
}

// Reports no destination as taken, so the pairing rests on name or device alone.
const auto kNothingUsed = [](const MidiEndpoint&) { return false; };

struct PairingCase {
    std::string source;
    std::vector<std::string> destinations;
    std::string pairedWith;  // empty: none
    std::string deviceName;
};

class QBMidiEndpointPairingTest : public ::testing::TestWithParam<PairingCase> {};

TEST_P(QBMidiEndpointPairingTest, PairsSoftwarePortsByName)
{
    const auto source = pairingEndpoint(GetParam().source, MidiEndpointDirection::source);
    std::vector<Ref<MidiEndpoint>> destinations;
    for (const std::string& name : GetParam().destinations) destinations.push_back(pairingEndpoint(name, MidiEndpointDirection::destination));
    const auto pairing = QBMidiEndpointPairing::forSource(*source, destinations, kNothingUsed);
    EXPECT_EQ(pairing.destination ? pairing.destination->displayName() : "", GetParam().pairedWith);
    EXPECT_EQ(pairing.displayName, GetParam().deviceName);
}

// "Pads" must pass over "Pad Out", which comes first, and "Pad In" must not settle for a bare
// "Pad". Two equal names pair but give an empty device name.
INSTANTIATE_TEST_SUITE_P(Names, QBMidiEndpointPairingTest,
                         ::testing::Values(PairingCase{"Foo DJ MIDI In", {"Bar Out", "Foo DJ MIDI Out"}, "Foo DJ MIDI Out", "Foo DJ MIDI"},
                                           PairingCase{"Mixer", {"Mixer"}, "Mixer", ""},
                                           PairingCase{"In Port Deck", {"Out Port Deck"}, "Out Port Deck", "In"},
                                           PairingCase{"Pad In", {"Pad"}, "", ""}, PairingCase{"Pad In", {"Pad Out"}, "Pad Out", "Pad"},
                                           PairingCase{"Pads", {"Pad Out", "Pads Controller"}, "Pads Controller", "Pads"},
                                           PairingCase{"Alone", {}, "", ""}));

TEST(QBMidiEndpointPairingDeviceTest, HardwarePairsByDeviceAndNeverWithASoftwarePort)
{
    const auto source = pairingEndpoint("Deck MIDI 1", MidiEndpointDirection::source, "usb:1234:0001@01100000");
    const auto software = pairingEndpoint("Deck MIDI 1", MidiEndpointDirection::destination);
    // Differs from the source only after the @, so the whole identity has to match.
    const auto other = pairingEndpoint("Deck MIDI 1", MidiEndpointDirection::destination, "usb:1234:0001@01200000");
    const auto own = pairingEndpoint("Deck MIDI 1", MidiEndpointDirection::destination, "usb:1234:0001@01100000");
    // The right port stands last, so taking the first candidate would fail.
    EXPECT_EQ(QBMidiEndpointPairing::forSource(*source, {software, other, own}, kNothingUsed).destination, own);
    EXPECT_FALSE(QBMidiEndpointPairing::forSource(*source, {software, other}, kNothingUsed).destination);
    // A destination another device uses is passed over.
    EXPECT_FALSE(QBMidiEndpointPairing::forSource(*source, {own}, [&](const MidiEndpoint& endpoint) { return &endpoint == own.get(); }).destination);
}

}  // namespace
