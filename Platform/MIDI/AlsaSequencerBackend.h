#pragma once
#include "Platform/MIDI/MidiBackend.h"

#include <memory>
#include <string>

namespace platform {

/// The ALSA sequencer as the program's MIDI service: one client with one input port, to
/// which every hardware and software source is subscribed, and one output port from which
/// events go straight to a destination (stamped ones through a queue). Set-up changes come
/// from the system's announce port. Its read thread decodes events into packets stamped on
/// arrival and hands them to the client. Made, started and destroyed on the main thread.
class PLATFORM_API AlsaSequencerBackend final : public MidiBackend {
public:
    /// `clientName` names the client and, with " In" and " Out", its ports.
    explicit AlsaSequencerBackend(std::string clientName);
    ~AlsaSequencerBackend() override;

    /// Whether this machine has a sequencer device at all (/dev/snd/seq).
    static bool isAvailable();

    Status start(MidiBackendClient& client) override;
    void stop() override;
    std::vector<MidiEndpointDescription> endpoints() const override;
    Status send(MidiEndpointId destination, std::span<const MidiPacketView> packets) override;
    Status restart() override;

    /// The endpoint id of a sequencer address and direction, as `endpoints` gives it.
    static MidiEndpointId endpointId(int client, int port, MidiEndpointDirection direction) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
