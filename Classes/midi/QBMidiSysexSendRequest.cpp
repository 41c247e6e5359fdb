/*
 * Sends one long message in pieces on a serial queue, away from the main thread. The main thread
 * queues the work once; the worker then lowers the remaining count after each piece, and a shared
 * flag ends the loop early on cancel.
 */
#include "Classes/midi/QBMidiSysexSendRequest.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/MIDI/MidiEndpoint.h"

#include <algorithm>
#include <cerrno>

namespace {

// Every request's pieces go out on one thread, in the order the requests were sent.
platform::DispatchQueue& sysexQueue()
{
    static platform::DispatchQueue queue = platform::DispatchQueue::makeSerial("quib.midi.sysex");
    return queue;
}

}  // namespace

const platform::ClassInfo& QBMidiSysexSendRequest::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBMidiSysexSendRequest>("QBMidiSysexSendRequest", platform::Object::staticClassInfo());
    return info;
}

QBMidiSysexSendRequest::QBMidiSysexSendRequest(std::vector<std::uint8_t> data) : m_data(std::move(data)), m_remaining(m_data.size()) {}

bool QBMidiSysexSendRequest::sendToDestinationEndpoint(platform::MidiEndpoint& destination)
{
    // A second send would reuse counters that have already run down, so it is refused, as are
    // offline endpoints and sources.
    if (m_sent || !destination.isOnline() || destination.isSource()) {
        platform::log("Failed to send SysEx message: %d", m_sent ? EALREADY : ENODEV);
        return false;
    }
    m_sent = true;
    // The request and its destination stay alive until the completion has been posted.
    sysexQueue().async([self = platform::Ref<QBMidiSysexSendRequest>(this), endpoint = platform::Ref<platform::MidiEndpoint>(&destination)] {
        self->sendPieces(*endpoint);
        platform::mainQueue().async([self] {
            platform::NotificationCenter::defaultCenter().post(kFinishedNotification, self.get());
        });
    });
    return true;
}

void QBMidiSysexSendRequest::sendPieces(platform::MidiEndpoint& destination)
{
    // The flag is read before each piece, so cancel takes effect between pieces. A message of 600
    // bytes goes out as 256, 256 and 88.
    while (!m_complete.load(std::memory_order_acquire)) {
        const std::uint64_t remaining = m_remaining.load(std::memory_order_acquire);
        if (remaining == 0) break;
        const std::size_t offset = m_data.size() - remaining;
        const std::size_t length = std::min<std::size_t>(kPieceBytes, remaining);
        if (!destination.send(std::span(m_data).subspan(offset, length)).ok()) break;
        m_remaining.store(remaining - length, std::memory_order_release);
    }
    // Set after success, failure and cancel alike. After a failure the remaining count stays above
    // 0.
    m_complete.store(true, std::memory_order_release);
}

bool QBMidiSysexSendRequest::cancel()
{
    // The exchange tells the caller who came first: true means the flag was still clear.
    return !m_complete.exchange(true, std::memory_order_acq_rel);
}
