#pragma once
#include "Classes/midi/QBMidiEvent.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>

/// The read-thread half of a device's packet processor: turns the bytes of each packet from
/// one source into `QBMidiEvent`s. A status byte opens exactly one message (further data
/// bytes under it are dropped, not taken as running status); 14-bit controller pairs are
/// joined and pitch bend is scaled to 0 … 127 by the mapping's full-scale value; real-time
/// bytes are skipped wherever they stand, also inside SysEx. A SysEx message may span
/// packets: it is gathered up to `kMaximumSysExLength` bytes, and a longer one is dropped
/// with one log line. Made on the main thread from the mapping's user info; afterwards used
/// by the read thread alone.
class QBMidiInputParser {
public:
    static constexpr std::size_t kMaximumSysExLength = 64 * 1024;
    using EventSink = std::function<void(QBMidiEvent&&)>;

    /// Reads "highResMax" (16383), "highResDataOffset" (32) and "highResControls" (per
    /// channel, the low halves of its 14-bit pairs) from a mapping's user info.
    explicit QBMidiInputParser(const platform::ValueDictionary& userInfo = {});

    float highResMax() const noexcept { return m_highResMax; }
    std::int32_t highResDataOffset() const noexcept { return m_highResDataOffset; }
    /// Whether controller `controller` on `channel` is known as the low half of a pair.
    bool isHighResLowHalf(int channel, int controller) const noexcept;

    /// Parses one packet that arrived at `time` seconds (0: now) and hands each event to
    /// `sink` in order. Read thread.
    void parsePacket(std::span<const std::uint8_t> bytes, double time, const EventSink& sink);

private:
    void controlChange(std::span<const std::uint8_t> bytes, std::size_t& index, std::uint8_t status, std::uint8_t controller,
                       std::uint8_t value, double time, const EventSink& sink);
    double scaledHighRes(unsigned value) const noexcept { return value / (static_cast<double>(m_highResMax) / 127.0); }
    void dropSysEx();

    float m_highResMax = 16383;
    std::int32_t m_highResDataOffset = 32;
    std::array<std::unique_ptr<std::bitset<128>>, 16> m_highResControls;
    /// The waiting high halves: key low-half controller | status << 8.
    std::map<unsigned, std::uint8_t> m_highResWaiting;
    /// The SysEx message being gathered, or null; `m_sysExTooLong` while the rest of an
    /// overlong one is skipped.
    std::shared_ptr<std::vector<std::uint8_t>> m_sysEx;
    bool m_sysExTooLong = false;
};
