#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

/// A backend's name for one endpoint, stable while the endpoint exists.
using MidiEndpointId = std::uint64_t;

enum class MidiEndpointDirection : std::uint8_t { source, destination };

/// What a backend knows of one endpoint when it lists them.
struct MidiEndpointDescription {
    MidiEndpointId id = 0;
    MidiEndpointDirection direction = MidiEndpointDirection::source;
    std::string displayName;
    /// Another program's port (or one the kernel makes), with no sound card behind it.
    bool isSoftwarePort = true;
    /// The hardware device the endpoint belongs to ("usb:0582:0159@01020000", "card:DJ2GO2"),
    /// the same for the input and the output of one device; empty for a software port.
    std::string deviceIdentity;
    /// Vendor ID in the upper 16 bits, product ID in the lower; 0 when not a USB device.
    std::uint32_t usbVendorProduct = 0;
    /// The USB bus and port path of the device; 0 when not a USB device.
    std::uint32_t usbLocationID = 0;

    friend bool operator==(const MidiEndpointDescription&, const MidiEndpointDescription&) = default;
};

/// One packet as a backend delivers or sends it: host ticks (`QBMidiHostTimeNow`; 0 for
/// "now") and the bytes of one or more whole messages or a piece of a long SysEx message.
struct MidiPacketView {
    std::uint64_t timeStamp = 0;
    std::span<const std::uint8_t> bytes;
};

/// What a backend reports to the endpoint manager.
class PLATFORM_API MidiBackendClient {
public:
    virtual ~MidiBackendClient() = default;
    /// The set of endpoints changed. The backend's thread; the client re-lists on its own thread.
    virtual void midiSetupChanged() = 0;
    /// Packets arrived from `source`, in order. The backend's read thread, one at a time.
    virtual void midiPacketsReceived(MidiEndpointId source, std::span<const MidiPacketView> packets) = 0;
};

/// The system's MIDI service as the endpoint manager sees it: one client of the program,
/// subscribed to every source and able to send to every destination. Made and started on the
/// main thread; `endpoints` and `send` are safe on any thread.
class PLATFORM_API MidiBackend {
public:
    virtual ~MidiBackend() = default;
    /// Connects to the service and starts delivering to `client`, which must outlive the backend.
    virtual Status start(MidiBackendClient& client) = 0;
    /// Stops delivering: when it returns the client is called no more. Main thread.
    virtual void stop() = 0;
    /// Every source and destination of the system apart from the program's own ports.
    virtual std::vector<MidiEndpointDescription> endpoints() const = 0;
    /// Sends the packets to `destination` in order; a packet stamped in the future is
    /// scheduled for its time where the service can, else sent at once.
    virtual Status send(MidiEndpointId destination, std::span<const MidiPacketView> packets) = 0;
    /// Drops and makes again the connections to every endpoint; a set-up change follows.
    virtual Status restart() = 0;
};

}  // namespace platform
