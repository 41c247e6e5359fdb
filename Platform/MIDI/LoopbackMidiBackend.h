#pragma once
#include "Platform/MIDI/MidiBackend.h"

#include <mutex>

namespace platform {

/// An in-process MIDI service for tests and the control harness: the test makes and removes
/// endpoints, plays the read thread by handing packets in, and reads back what the program
/// sent with its time stamps. Every member is safe on any thread; `receive` delivers on the
/// calling thread, which thereby acts as the read thread.
class PLATFORM_API LoopbackMidiBackend final : public MidiBackend {
public:
    /// One packet the program sent.
    struct SentPacket {
        MidiEndpointId destination = 0;
        std::uint64_t timeStamp = 0;
        std::vector<std::uint8_t> bytes;
    };

    /// Adds an endpoint (its id is given here, the description's is ignored) and reports a
    /// set-up change when started.
    MidiEndpointId addEndpoint(MidiEndpointDescription description);
    /// Removes an endpoint and reports a set-up change; an unknown id changes nothing.
    void removeEndpoint(MidiEndpointId id);
    /// Hands packets from `source` to the client; refused (false) for an unknown source or
    /// before `start`.
    bool receive(MidiEndpointId source, std::span<const MidiPacketView> packets);
    /// One packet of `bytes` stamped `timeStamp`.
    bool receive(MidiEndpointId source, std::vector<std::uint8_t> bytes, std::uint64_t timeStamp);
    /// The packets sent since the last call, oldest first.
    std::vector<SentPacket> takeSent();
    /// How often `restart` ran.
    int restartCount() const;

    Status start(MidiBackendClient& client) override;
    void stop() override;
    std::vector<MidiEndpointDescription> endpoints() const override;
    Status send(MidiEndpointId destination, std::span<const MidiPacketView> packets) override;
    Status restart() override;

private:
    void announce();

    mutable std::mutex _mutex;
    // Held while the client is called, so that `stop` waits for a call in flight.
    std::mutex _clientMutex;
    MidiBackendClient* _client = nullptr;
    std::vector<MidiEndpointDescription> _endpoints;
    std::vector<SentPacket> _sent;
    MidiEndpointId _nextId = 1;
    int _restarts = 0;
};

}  // namespace platform
