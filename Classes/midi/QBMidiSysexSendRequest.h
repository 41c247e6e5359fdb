#pragma once
#include "Platform/Foundation/Object.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class MidiEndpoint;
}

/// One long SysEx message (a firmware image, bulk display data) sent to a destination in
/// pieces on the MIDI layer's SysEx worker thread, which counts the bytes down; completion
/// (all sent, cancelled or failed) is posted as `kFinishedNotification` on the main thread.
/// A request that was accepted keeps itself alive until that notification; it is sent at most
/// once. Made and sent on the main thread; the counts and `cancel` are safe on any thread.
class QBMidiSysexSendRequest : public platform::Object {
    QB_OBJECT(QBMidiSysexSendRequest)
public:
    static inline const std::string kFinishedNotification = "QBMidiSysexSendRequestFinishedNotification";
    /// The bytes a piece holds.
    static constexpr std::size_t kPieceBytes = 256;

    /// Keeps a copy of the message, sent byte for byte as given.
    explicit QBMidiSysexSendRequest(std::vector<std::uint8_t> data);

    const std::vector<std::uint8_t>& data() const noexcept { return m_data; }
    std::uint64_t totalBytes() const noexcept { return m_data.size(); }
    std::uint64_t bytesRemaining() const noexcept { return m_remaining.load(std::memory_order_acquire); }
    std::uint64_t bytesSent() const noexcept { return totalBytes() - bytesRemaining(); }
    bool isFinished() const noexcept { return bytesRemaining() == 0; }

    /// Starts sending; false (logged as "Failed to send SysEx message: %d") when the
    /// destination does not take it or the request was sent before.
    bool sendToDestinationEndpoint(platform::MidiEndpoint& destination);
    /// Stops the sending; false when it had completed already.
    bool cancel();

private:
    void sendPieces(platform::MidiEndpoint& destination);

    const std::vector<std::uint8_t> m_data;
    std::atomic<std::uint64_t> m_remaining;
    std::atomic<bool> m_complete{false};
    bool m_sent = false;
};
