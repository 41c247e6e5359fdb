/*
 * Wraps two ALSA MIDI event coders, one for each direction, behind a class that hides the ALSA
 * types. Either may be missing if it could not be made; encoding then yields no events and
 * decoding returns false.
 */
#include "Platform/MIDI/AlsaMidiTranslator.h"

#include <alsa/asoundlib.h>

namespace platform {

namespace {
constexpr std::size_t kEncoderBufferSize = 256;
}

struct AlsaMidiTranslator::Impl {
    snd_midi_event_t* encoder = nullptr;
    snd_midi_event_t* decoder = nullptr;
};

AlsaMidiTranslator::AlsaMidiTranslator() : _impl(std::make_unique<Impl>())
{
    snd_midi_event_new(kEncoderBufferSize, &_impl->encoder);
    // The decoder needs no buffer of its own, since it writes straight into the caller's vector.
    snd_midi_event_new(0, &_impl->decoder);
    if (_impl->encoder) snd_midi_event_no_status(_impl->encoder, 1);
    if (_impl->decoder) snd_midi_event_no_status(_impl->decoder, 1);
}

AlsaMidiTranslator::~AlsaMidiTranslator()
{
    if (_impl->encoder) snd_midi_event_free(_impl->encoder);
    if (_impl->decoder) snd_midi_event_free(_impl->decoder);
}

void AlsaMidiTranslator::encode(std::span<const std::uint8_t> bytes, const std::function<void(const snd_seq_event&)>& onEvent)
{
    if (!_impl->encoder) return;
    // Drops a half-read message from an earlier call, so no call depends on the one before.
    snd_midi_event_reset_encode(_impl->encoder);
    for (const std::uint8_t byte : bytes) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        if (snd_midi_event_encode_byte(_impl->encoder, byte, &event) == 1 && event.type != SND_SEQ_EVENT_NONE) onEvent(event);
    }
}

bool AlsaMidiTranslator::decode(const snd_seq_event& event, std::vector<std::uint8_t>& bytes)
{
    if (!_impl->decoder) return false;
    // The decoder keeps no state with running status off; a reset makes that plain.
    snd_midi_event_reset_decode(_impl->decoder);
    const std::size_t room = event.type == SND_SEQ_EVENT_SYSEX ? event.data.ext.len : 12;
    const std::size_t start = bytes.size();
    // Makes room first and trims to what was written afterwards: 3 bytes already there and a
    // 5-byte SysEx give 8. The minimum of 1 keeps the room from being zero for an empty SysEx.
    bytes.resize(start + std::max<std::size_t>(room, 1));
    const long written = snd_midi_event_decode(_impl->decoder, bytes.data() + start, static_cast<long>(bytes.size() - start), &event);
    if (written <= 0) {
        bytes.resize(start);
        return false;
    }
    bytes.resize(start + static_cast<std::size_t>(written));
    return true;
}

}  // namespace platform
