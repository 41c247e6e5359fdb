#pragma once
#include "Classes/midi/QBMidiHIDElement.h"

#include <cstdint>
#include <memory>
#include <vector>

/// One received MIDI message, handed by value from the read thread to the main thread, or a
/// change of a field of a HID report, made on the main thread.
struct QBMidiEvent {
    /// Host time in seconds at which the packet arrived.
    double time = 0;
    /// A whole SysEx message, 0xF0 through 0xF7; null for every other message. Shared, so
    /// the hand-over copies no bytes; freed with the last copy of the event.
    std::shared_ptr<const std::vector<std::uint8_t>> sysexData;
    /// The message's value: the data byte, a 14-bit or pitch-bend value scaled to 0 … 127.
    double value = 0;
    /// The status byte (0x80-0xEF for channel messages, 0xF0 for SysEx).
    std::uint8_t status = 0;
    /// The first data byte (note or controller number); 0 where the message has none.
    std::uint8_t data = 0;
    /// The field whose change the event reports; null for a MIDI message (the parser never
    /// sets it).
    platform::Ref<QBMidiHIDElement> hidElement{};

    int channel() const noexcept { return status & 0x0F; }
    /// 0 note off, 1 note on, 2 polyphonic aftertouch, 3 control change, 4 program change,
    /// 5 channel pressure, 6 pitch bend, 7 system; a HID event's is its element's.
    int messageType() const noexcept { return hidElement ? hidElement->midiMessageType() : (status >> 4) & 7; }
};
