#pragma once
#include "Support/ControlModelRig.h"
#include "Support/TemporaryFolder.h"

#include "Classes/midi/QBMidiDevice.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/MIDI/LoopbackMidiBackend.h"
#include "Platform/MIDI/MidiEndpointManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QBMidiPacketProcessor;
class QBMidiPacketSender;

namespace qbtest {

/// A controller connected over an in-process MIDI service, driving the control model rig's
/// model: a source and a destination endpoint, a device made from a mapping the test gives as
/// entries, with its device settings kept in a folder of the rig's own. Host time follows the
/// rig's manual clock. Main thread.
class MidiDeviceRig {
public:
    /// Made and set up (the set-up runs on the next turn of the loop, which the rig runs).
    explicit MidiDeviceRig(const platform::ValueArray& controls = {}, const platform::ValueArray& outputs = {},
                           const platform::ValueDictionary& userInfo = {});
    ~MidiDeviceRig();

    /// One packet from the controller, then the main loop's tasks.
    void send(std::vector<std::uint8_t> bytes);
    /// The bytes sent to the controller since the last call, one packet each.
    std::vector<std::vector<std::uint8_t>> sent();
    void advance(double seconds) { rig.advance(seconds); }

    QBMidiPacketProcessor& processor() const;
    QBMidiPacketSender& sender() const;

    ControlModelRig rig;
    TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults;
    std::shared_ptr<platform::LoopbackMidiBackend> backend = std::make_shared<platform::LoopbackMidiBackend>();
    platform::Ref<platform::MidiEndpointManager> manager;
    platform::Ref<QBMidiDevice> device;

private:
    platform::MidiEndpointId m_source = 0;
};

/// A control entry: channel, message type, data byte and key path, with further keys.
platform::Value controlEntry(int channel, int type, int data, const std::string& keyPath, platform::ValueDictionary more = {});

}  // namespace qbtest
