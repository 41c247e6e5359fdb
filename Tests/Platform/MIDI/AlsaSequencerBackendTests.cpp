/*
 * Checks how the ALSA backend forms endpoint ids, then starts it on the machine's real sequencer
 * where there is one. The id test needs no device, as endpointId is static. The second test
 * depends on the machine, so it asserts nothing about which ports exist, just that none carries
 * the program's name and that a source cannot be sent to.
 */
#include "Platform/MIDI/AlsaSequencerBackend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::AlsaSequencerBackend;
using platform::MidiEndpointDirection;

// Satisfies the interface that start needs and ignores both callbacks.
class CountingMidiClient final : public platform::MidiBackendClient {
public:
    void midiSetupChanged() override {}
    void midiPacketsReceived(platform::MidiEndpointId, std::span<const platform::MidiPacketView>) override {}
};

TEST(AlsaSequencerBackendTest, EndpointIdsKeepAddressAndDirectionApart)
{
    // Both ids use address 24:0, so direction alone must tell them apart. The later checks change
    // the port and then the client, one at a time.
    const auto source = AlsaSequencerBackend::endpointId(24, 0, MidiEndpointDirection::source);
    const auto destination = AlsaSequencerBackend::endpointId(24, 0, MidiEndpointDirection::destination);
    EXPECT_NE(source, destination);
    EXPECT_NE(AlsaSequencerBackend::endpointId(24, 1, MidiEndpointDirection::source), source);
    EXPECT_NE(AlsaSequencerBackend::endpointId(25, 0, MidiEndpointDirection::source), source);
}

TEST(AlsaSequencerBackendTest, TheRealSequencerListsNoneOfTheProgramsOwnPorts)
{
    if (!AlsaSequencerBackend::isAvailable())
        GTEST_SKIP() << "skipped: this machine has no /dev/snd/seq, so the real ALSA sequencer was not opened";
    // Declared before the backend, so it is destroyed after it and outlives any use the backend
    // makes of it.
    CountingMidiClient client;
    AlsaSequencerBackend backend("quib test");
    ASSERT_TRUE(backend.start(client).ok());
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    for (const auto& endpoint : backend.endpoints()) EXPECT_EQ(endpoint.displayName.rfind("quib test", 0), std::string::npos);
    // Sending to a source is refused rather than sent somewhere.
    const std::uint8_t bytes[] = {0x90, 0x3C, 0x7F};
    const platform::MidiPacketView packet{0, bytes};
    EXPECT_FALSE(backend.send(AlsaSequencerBackend::endpointId(14, 0, MidiEndpointDirection::source), std::span(&packet, 1)).ok());
}

}  // namespace
