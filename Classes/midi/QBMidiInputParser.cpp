/*
 * Splits packets of raw MIDI bytes into events and hands each to the sink as soon as its message
 * is complete. parsePacket tracks the current status byte and the data bytes since it;
 * controlChange joins the two 7-bit halves of high-resolution controllers. Unfinished SysEx data,
 * known pairs and waiting high halves outlive a packet, so packets must come in order, and streams
 * mixed through one parser would run into each other.
 */
#include "Classes/midi/QBMidiInputParser.h"

#include "Platform/Foundation/Log.h"
#include "Platform/MIDI/MidiHostTime.h"

namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;

bool isRealTime(std::uint8_t byte) noexcept
{
    // Real-time bytes may stand inside any other message, even SysEx, so the parser skips them
    // without touching its state.
    return byte >= 0xF8;
}

}  // namespace

QBMidiInputParser::QBMidiInputParser(const platform::ValueDictionary& userInfo)
{
    const auto setting = [&](std::string_view key) {
        const auto found = userInfo.find(key);
        return found == userInfo.end() ? platform::Value() : found->second;
    };
    // Only a positive maximum and a non-zero offset replace the defaults.
    if (const float maximum = setting("highResMax").toFloat(); maximum > 0) m_highResMax = maximum;
    if (const std::int32_t offset = setting("highResDataOffset").toInt(); offset != 0) m_highResDataOffset = offset;
    const platform::Value controls = setting("highResControls");
    if (!controls.isArray()) return;
    const platform::ValueArray& channels = controls.asArray();
    for (std::size_t channel = 0; channel < 16 && channel < channels.size(); ++channel) {
        // The outer index is the channel. A skipped channel keeps a null set, which lets
        // controlChange pass its controllers straight through until a pair is seen.
        if (!channels[channel].isArray() || channels[channel].asArray().empty()) continue;
        auto flags = std::make_unique<std::bitset<128>>();
        // The numbers name low halves: with an offset of 32, 33 marks the partner of controller 1.
        for (const platform::Value& number : channels[channel].asArray())
            if (const std::int64_t controller = number.toInt64(); number.isNumber() && controller >= 0 && controller <= 127)
                flags->set(static_cast<std::size_t>(controller));
        m_highResControls[channel] = std::move(flags);
    }
}

bool QBMidiInputParser::isHighResLowHalf(int channel, int controller) const noexcept
{
    if (channel < 0 || channel > 15 || controller < 0 || controller > 127) return false;
    const auto& flags = m_highResControls[static_cast<std::size_t>(channel)];
    return flags && flags->test(static_cast<std::size_t>(controller));
}

void QBMidiInputParser::dropSysEx()
{
    // Both are cleared together, as either one makes the next packet start inside a SysEx message.
    m_sysEx.reset();
    m_sysExTooLong = false;
}

void QBMidiInputParser::parsePacket(std::span<const std::uint8_t> bytes, double time, const EventSink& sink)
{
    // A time of 0 stands for now, turned from host ticks into seconds.
    if (time == 0) time = static_cast<double>(QBMidiHostTimeNow()) / QBMidiHostTicksPerSecond();
    if (bytes.empty()) return;

    // Only a SysEx message carries over from the packet before; every other message lives
    // within its packet.
    const bool gathering = m_sysEx || m_sysExTooLong;
    std::uint8_t status = gathering ? kSysExStart : 0;
    unsigned distance = 0;
    std::uint8_t first = 0;

    for (std::size_t index = 0; index < bytes.size(); ++index) {
        const std::uint8_t byte = bytes[index];
        if (isRealTime(byte)) continue;

        if (status == kSysExStart) {
            if (byte == kSysExEnd) {
                // A message that grew too long has no buffer and ends without an event. Otherwise
                // the event holds the whole message, start and end bytes included.
                if (m_sysEx) {
                    m_sysEx->push_back(byte);
                    QBMidiEvent event;
                    event.time = time;
                    event.status = kSysExStart;
                    event.sysexData = std::move(m_sysEx);
                    sink(std::move(event));
                }
                dropSysEx();
                // Data bytes after the end are ignored until a new status byte comes.
                status = 0;
                continue;
            }
            if (byte < 0x80) {
                // The rest of an overlong message is swallowed here, so its bytes are not taken
                // for other data.
                if (m_sysExTooLong) continue;
                if (m_sysEx->size() + 1 >= kMaximumSysExLength) {  // room for the end byte
                    platform::log("MIDI: a SysEx message longer than %d bytes was dropped", static_cast<int>(kMaximumSysExLength));
                    m_sysEx.reset();
                    m_sysExTooLong = true;
                    continue;
                }
                m_sysEx->push_back(byte);
                continue;
            }
            // Another status byte ends an unfinished SysEx message, which is dropped.
            dropSysEx();
        }

        if ((byte & 0x80) && byte != kSysExEnd) {
            status = byte;
            distance = 0;
            first = 0;
            if (byte == kSysExStart) m_sysEx = std::make_shared<std::vector<std::uint8_t>>(1, kSysExStart);
            continue;
        }
        // A data byte (or a stray end of SysEx) without a status, or past its message's end.
        if (status == 0 || byte == kSysExEnd) continue;
        ++distance;

        QBMidiEvent event;
        event.time = time;
        event.status = status;
        // Drops the always-set top bit and the channel: 0x90 to 0x9F give 1, 0xB0 to 0xBF give 3,
        // 0xE0 to 0xEF give 6.
        switch ((status >> 4) & 7) {
        case 0:
        case 1:
        case 2:
            if (distance == 1) {
                first = byte;
            } else if (distance == 2) {
                event.data = first;
                event.value = byte;
                sink(std::move(event));
                first = 0;
            }
            break;
        case 4:
        case 5:
            // Program change and channel pressure carry a single data byte, which goes into the
            // value.
            if (distance == 1) {
                event.value = byte;
                sink(std::move(event));
            }
            break;
        case 6:
            if (distance == 1) {
                first = byte;
            } else if (distance == 2) {
                // Pitch bend sends its low seven bits first: E0 00 40 gives 0x40 * 128 + 0 = 8192,
                // the centre.
                event.value = scaledHighRes(static_cast<unsigned>(byte) << 7 | first);
                sink(std::move(event));
                first = 0;
            }
            break;
        case 3:
            if (distance == 1) {
                first = byte;
            } else if (distance == 2) {
                // May move `index` on over a second message that it has joined to this one.
                controlChange(bytes, index, status, first, byte, time, sink);
                first = 0;
            }
            break;
        default:
            // System-common messages other than SysEx carry nothing the program uses.
            break;
        }
    }
}

void QBMidiInputParser::controlChange(std::span<const std::uint8_t> bytes, std::size_t& index, std::uint8_t status,
                                      std::uint8_t controller, std::uint8_t value, double time, const EventSink& sink)
{
    QBMidiEvent event;
    event.time = time;
    event.status = status;
    event.data = controller;
    event.value = value;

    const int channel = status & 0x0F;
    const std::int64_t lowHalf = static_cast<std::int64_t>(controller) + m_highResDataOffset;
    // No partner number exists, so the controller goes out as it is: with an offset of 32,
    // controller 100 would need 132.
    if (lowHalf < 0 || lowHalf > 127) {
        sink(std::move(event));
        return;
    }
    const auto low = static_cast<std::uint8_t>(lowHalf);
    auto& flags = m_highResControls[static_cast<std::size_t>(channel)];

    // Both halves in this packet, one after the other: a pair, remembered for later packets.
    if (index + 3 < bytes.size() && bytes[index + 1] == status && bytes[index + 2] == low && bytes[index + 3] < 0x80) {
        if (!flags) flags = std::make_unique<std::bitset<128>>();
        flags->set(low);
        event.value = scaledHighRes(static_cast<unsigned>(value) << 7 | bytes[index + 3]);
        // Steps over the low half's message, so the loop does not report it again.
        index += 3;
        sink(std::move(event));
        return;
    }
    if (!flags) {
        sink(std::move(event));
        return;
    }
    if (flags->test(low)) {
        // A known pair holds its high half back without an event until the low half comes; a newer
        // high half replaces it. The status in the key keeps channels apart: B0 with 0x21 gives
        // 0xB021.
        m_highResWaiting[low | static_cast<unsigned>(status) << 8] = value;
        return;
    }
    const std::int64_t highHalf = static_cast<std::int64_t>(controller) - m_highResDataOffset;
    // This is the low half arriving. The event takes the high half's number, 33 - 32 = 1, and both
    // values.
    if (flags->test(controller) && highHalf >= 0 && highHalf <= 127) {
        const auto waiting = m_highResWaiting.find(controller | static_cast<unsigned>(status) << 8);
        if (waiting != m_highResWaiting.end()) {
            event.data = static_cast<std::uint8_t>(highHalf);
            event.value = scaledHighRes(static_cast<unsigned>(waiting->second) << 7 | value);
            // Each high half is used once; a low half that finds none waiting goes out under its
            // own number with its plain value.
            m_highResWaiting.erase(waiting);
        }
    }
    sink(std::move(event));
}
