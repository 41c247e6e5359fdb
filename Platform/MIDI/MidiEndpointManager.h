#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform {

/// The program's view of the MIDI service: the system's sources and destinations (not the
/// program's own ports), each sorted by display name, where an endpoint that went away stays
/// listed offline. After every set-up change it lists again on the main thread and then posts
/// `kSetupChangedNotification`. Packets of a source go from the backend's read thread
/// straight to that endpoint's receivers. Main thread, apart from what the backend calls.
class PLATFORM_API MidiEndpointManager : public Object, private MidiBackendClient {
    QB_OBJECT(MidiEndpointManager)
public:
    static constexpr std::string_view kSetupChangedNotification = "MidiEndpointManagerSetupChangedNotification";

    /// The program's manager over the ALSA sequencer, started on the first request. A test
    /// installs its own first.
    static MidiEndpointManager& sharedManager();
    /// Makes `manager` the shared one (a test's over a loopback backend); null drops it.
    static void setSharedManager(Ref<MidiEndpointManager> manager);

    explicit MidiEndpointManager(std::shared_ptr<MidiBackend> backend);
    ~MidiEndpointManager() override;

    /// Connects the backend and lists the endpoints; a failure leaves both lists empty.
    Status start();
    const std::vector<Ref<MidiEndpoint>>& sources() const noexcept { return _sources; }
    const std::vector<Ref<MidiEndpoint>>& destinations() const noexcept { return _destinations; }
    /// Lists again now (the set-up change's handler also calls it).
    void rescan();
    /// Makes every connection of the service again; the set-up change that follows re-lists.
    Status restart();

private:
    void midiSetupChanged() override;
    void midiPacketsReceived(MidiEndpointId source, std::span<const MidiPacketView> packets) override;

    std::shared_ptr<MidiBackend> _backend;
    std::vector<Ref<MidiEndpoint>> _sources;
    std::vector<Ref<MidiEndpoint>> _destinations;
    // The read thread finds a source here; changed on the main thread.
    std::mutex _byIdMutex;
    std::map<MidiEndpointId, Ref<MidiEndpoint>> _byId;
};

}  // namespace platform
