/*
 * Puts a MIDI device together on a test backend, with a manual clock and with its settings in a
 * temporary folder. The constructor writes a mapping file, adds a matching source and destination
 * and configures the device from that file. Afterwards send() feeds bytes in and sent() collects
 * what went out. The clock and the property store are shared by the whole process, so only one rig
 * may exist at a time.
 */
#include "Support/MidiDeviceRig.h"

#include "Classes/midi/QBMidiConfiguration.h"
#include "Classes/midi/QBMidiPacketProcessor.h"
#include "Classes/midi/QBMidiPacketSender.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/MIDI/MidiDevicePropertyStore.h"
#include "Platform/MIDI/MidiHostTime.h"

#include <chrono>

namespace qbtest {

namespace {

platform::RunLoopDriver* hostDriver = nullptr;

// Reads the driver's manual clock, so MIDI time moves only when the rig's clock does. Needs
// hostDriver to be set.
std::uint64_t rigNanoseconds() noexcept
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(hostDriver->now().time_since_epoch()).count());
}

}  // namespace

platform::Value controlEntry(int channel, int type, int data, const std::string& keyPath, platform::ValueDictionary more)
{
    // The four named fields replace entries of the same key in the extra ones.
    more["midiChannel"] = platform::Value(channel);
    more["midiMessageType"] = platform::Value(type);
    more["midiData"] = platform::Value(data);
    more["keyPath"] = platform::Value(keyPath);
    return platform::Value(std::move(more));
}

MidiDeviceRig::MidiDeviceRig(const platform::ValueArray& controls, const platform::ValueArray& outputs, const platform::ValueDictionary& userInfo)
{
    // Set before the clock function is installed, which reads through this pointer.
    hostDriver = &rig.driver;
    platform::setMidiHostTimeForTesting({}, rigNanoseconds);
    defaults = platform::make<platform::Defaults>(folder.pathOf("defaults.plist"));
    platform::MidiDevicePropertyStore::setSharedStore(
        platform::make<platform::MidiDevicePropertyStore>(folder.pathOf("MIDI Devices.plist"), *defaults, "com.corvandine.quib"));
    manager = platform::make<platform::MidiEndpointManager>(backend);
    platform::MidiEndpointDescription in;
    in.displayName = "Rig Controller";
    in.isSoftwarePort = false;
    in.deviceIdentity = "card:Rig";
    m_source = backend->addEndpoint(in);
    // The destination shares the source's name and device identity; only the direction differs.
    platform::MidiEndpointDescription out = in;
    out.direction = platform::MidiEndpointDirection::destination;
    backend->addEndpoint(out);
    manager->start();
    platform::ValueDictionary mapping = {{"name", platform::Value("Rig")}, {"endpointName", platform::Value("Rig Controller")}};
    // Empty sections are left out of the mapping file altogether.
    if (!controls.empty()) mapping["controls"] = platform::Value(controls);
    if (!outputs.empty()) mapping["outputs"] = platform::Value(outputs);
    if (!userInfo.empty()) mapping["userInfo"] = platform::Value(userInfo);
    const std::string path = folder.pathOf("Rig.quibMidiMapping");
    platform::PropertyList::writeFile(platform::Value(mapping), path, platform::PropertyList::Format::xml);
    device = platform::make<QBMidiDevice>(manager->sources().front(), manager->destinations().front(), *rig.model);
    device->setConfiguration(QBMidiConfiguration::withConfigFile(path));
    rig.advance(0.0);
    // Drops what the device sent while being set up, so that sent() starts with the test's own
    // traffic.
    backend->takeSent();
}

MidiDeviceRig::~MidiDeviceRig()
{
    device->destroy();
    device = nullptr;
    manager = nullptr;
    // Lets work that is already due run while the store and the test clock are still in place; the
    // pointer behind that clock is cleared last.
    rig.advance(0.0);
    platform::MidiDevicePropertyStore::setSharedStore(nullptr);
    platform::resetMidiHostTimeForTesting();
    hostDriver = nullptr;
}

void MidiDeviceRig::send(std::vector<std::uint8_t> bytes)
{
    // Stamps the packet with the current host time, then runs what is due without moving the
    // clock.
    backend->receive(m_source, std::move(bytes), QBMidiHostTimeNow());
    rig.driver.runUntilIdle();
}

std::vector<std::vector<std::uint8_t>> MidiDeviceRig::sent()
{
    std::vector<std::vector<std::uint8_t>> packets;
    for (auto& packet : backend->takeSent()) packets.push_back(std::move(packet.bytes));
    return packets;
}

QBMidiPacketProcessor& MidiDeviceRig::processor() const
{
    return *device->packetProcessor();
}

QBMidiPacketSender& MidiDeviceRig::sender() const
{
    return *device->packetSender();
}

}  // namespace qbtest
