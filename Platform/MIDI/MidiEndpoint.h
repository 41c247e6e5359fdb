#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/MIDI/MidiBackend.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace platform {

class MidiEndpoint;

/// Takes the packets of a source endpoint: a device's packet processor. Called on the read
/// thread, one delivery at a time.
class PLATFORM_API MidiEndpointReceiver {
public:
    virtual ~MidiEndpointReceiver() = default;
    virtual void midiEndpointReceived(MidiEndpoint& source, std::span<const MidiPacketView> packets) = 0;
};

/// One source or destination of the MIDI service, kept by the endpoint manager for as long
/// as the program runs: one that goes away stays, offline, and comes back online when the
/// same port returns. Its description changes only on the main thread; `isOnline`, the
/// receivers and `send` are safe on any thread.
class PLATFORM_API MidiEndpoint : public Object {
    QB_OBJECT(MidiEndpoint)
public:
    MidiEndpoint(std::shared_ptr<MidiBackend> backend, MidiEndpointDescription description);

    const MidiEndpointDescription& endpointDescription() const noexcept { return _description; }
    MidiEndpointId endpointId() const noexcept { return _description.id; }
    MidiEndpointDirection direction() const noexcept { return _description.direction; }
    bool isSource() const noexcept { return _description.direction == MidiEndpointDirection::source; }
    const std::string& displayName() const noexcept { return _description.displayName; }
    /// Another program's port: no device and no firmware path until the user enables it.
    bool isSoftwarePort() const noexcept { return _description.isSoftwarePort; }
    /// The hardware device ("usb:…", "card:…"); empty for a software port.
    const std::string& deviceIdentity() const noexcept { return _description.deviceIdentity; }
    std::uint32_t usbVendorProduct() const noexcept { return _description.usbVendorProduct; }
    std::uint32_t usbLocationID() const noexcept { return _description.usbLocationID; }
    bool isOnline() const noexcept { return _online.load(std::memory_order_acquire); }

    /// Adds a receiver of this source's packets. Main thread.
    void addReceiver(MidiEndpointReceiver& receiver);
    /// Removes it; when this returns no delivery to it runs any more. Main thread.
    void removeReceiver(MidiEndpointReceiver& receiver);
    /// Sends packets to this destination; refused while offline. Any thread.
    Status send(std::span<const MidiPacketView> packets) const;
    /// One packet of `bytes` at `timeStamp` (0: now).
    Status send(std::span<const std::uint8_t> bytes, std::uint64_t timeStamp = 0) const;

    /// The manager's: the port went or came back (with its description as it is now). Main thread.
    void setOnline(bool online) noexcept { _online.store(online, std::memory_order_release); }
    void updateDescription(MidiEndpointDescription description) { _description = std::move(description); }
    /// The manager's, on the read thread: hands packets to every receiver.
    void deliver(std::span<const MidiPacketView> packets);

private:
    std::shared_ptr<MidiBackend> _backend;
    MidiEndpointDescription _description;
    std::atomic<bool> _online{true};
    // Held while packets are handed out, so that a removal waits for a delivery in flight.
    std::mutex _receiversMutex;
    std::vector<MidiEndpointReceiver*> _receivers;
};

}  // namespace platform
