#pragma once
#include "Platform/Foundation/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

struct snd_seq_event;

namespace platform {

/// Turns MIDI bytes into ALSA sequencer events and back, with running status off both ways:
/// every decoded message starts with its status byte. A long SysEx message becomes several
/// events of at most 256 bytes, in order. Owned by one thread at a time.
class PLATFORM_API AlsaMidiTranslator {
public:
    AlsaMidiTranslator();
    ~AlsaMidiTranslator();
    AlsaMidiTranslator(const AlsaMidiTranslator&) = delete;
    AlsaMidiTranslator& operator=(const AlsaMidiTranslator&) = delete;

    /// Calls `onEvent` with each complete event the bytes make; a message left unfinished at
    /// the end is dropped. An event's SysEx data is valid only during the call.
    void encode(std::span<const std::uint8_t> bytes, const std::function<void(const snd_seq_event&)>& onEvent);
    /// Appends the MIDI bytes of `event` to `bytes`; false (nothing appended) for an event
    /// that carries no MIDI message, such as a set-up announcement.
    bool decode(const snd_seq_event& event, std::vector<std::uint8_t>& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
