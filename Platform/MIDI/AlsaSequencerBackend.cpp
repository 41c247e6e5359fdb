/*
 * Connects the program to the ALSA sequencer through one handle that a read thread and the callers
 * of send share. Starting opens the handle, makes the ports and the queue, subscribes to the
 * sources and only then starts the thread. The thread decodes incoming events and passes them to
 * the client; send encodes packets and delivers them at once or schedules them on the queue. An
 * announced set-up change leads to a new scan and a call to the client. The mutex is not held
 * while the client is called.
 */
#include "Platform/MIDI/AlsaSequencerBackend.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/MIDI/AlsaMidiTranslator.h"
#include "Platform/MIDI/MidiHostTime.h"
#include "Platform/MIDI/SoundCardIdentity.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {

bool isSetupAnnouncement(const snd_seq_event_t& event)
{
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
        return true;
    default:
        return false;
    }
}

}  // namespace

struct AlsaSequencerBackend::Impl {
    std::string clientName;
    snd_seq_t* sequencer = nullptr;
    int ownClient = -1;
    int inPort = -1;
    int outPort = -1;
    // Negative when no queue could be made; send then delivers everything directly.
    int queue = -1;
    // Host time at which the queue started, the zero point for scheduled events.
    std::uint64_t queueStartTicks = 0;
    // An eventfd polled beside the sequencer's descriptors, so that stop can wake a poll that has
    // no time limit.
    int stopFd = -1;
    MidiBackendClient* client = nullptr;
    std::unique_ptr<Thread> readThread;
    std::atomic<bool> stopping{false};
    // The sequencer handle is shared by the read thread's input and the senders' output;
    // ALSA serialises neither, so output and subscription changes take this lock.
    mutable std::mutex outputMutex;
    // Used by send alone, under outputMutex, as it keeps state between bytes; the read thread has
    // its own translator.
    AlsaMidiTranslator encoder;

    std::vector<MidiEndpointDescription> listEndpoints() const;
    void subscribeToSources();
    void readLoop();
};

std::vector<MidiEndpointDescription> AlsaSequencerBackend::Impl::listEndpoints() const
{
    std::vector<MidiEndpointDescription> endpoints;
    if (!sequencer) return endpoints;
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    const std::lock_guard lock(outputMutex);
    // The queries look for the next number above the given one, so -1 starts before client 0; the
    // port walk below starts the same way.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(sequencer, clientInfo) >= 0) {
        const int clientNumber = snd_seq_client_info_get_client(clientInfo);
        if (clientNumber == SND_SEQ_CLIENT_SYSTEM || clientNumber == ownClient) continue;
        const int card = snd_seq_client_info_get_card(clientInfo);
        const std::optional<SoundCardIdentity> identity = SoundCardIdentity::forCard(card);
        snd_seq_port_info_set_client(portInfo, clientNumber);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(sequencer, portInfo) >= 0) {
            const unsigned capability = snd_seq_port_info_get_capability(portInfo);
            const unsigned type = snd_seq_port_info_get_type(portInfo);
            if (capability & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
            if (!(type & (SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION | SND_SEQ_PORT_TYPE_HARDWARE))) continue;
            const int port = snd_seq_port_info_get_port(portInfo);
            MidiEndpointDescription description;
            description.displayName = snd_seq_port_info_get_name(portInfo);
            description.isSoftwarePort = !identity;
            if (identity) {
                description.deviceIdentity = identity->deviceIdentity;
                description.usbVendorProduct = identity->usbVendorProduct;
                description.usbLocationID = identity->usbLocationID;
            }
            constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            // Both bits are needed: one permits the access, the other lets clients subscribe to
            // it. A port with both pairs is listed twice, as a source and as a destination, with
            // ids that differ in the lowest bit.
            if ((capability & kReadable) == kReadable) {
                description.direction = MidiEndpointDirection::source;
                description.id = endpointId(clientNumber, port, description.direction);
                endpoints.push_back(description);
            }
            if ((capability & kWritable) == kWritable) {
                description.direction = MidiEndpointDirection::destination;
                description.id = endpointId(clientNumber, port, description.direction);
                endpoints.push_back(description);
            }
        }
    }
    return endpoints;
}

void AlsaSequencerBackend::Impl::subscribeToSources()
{
    // The list is complete and its lock released before the loop body runs, so taking the lock
    // again for each connection cannot deadlock, and senders can get a turn in between.
    for (const MidiEndpointDescription& endpoint : listEndpoints()) {
        if (endpoint.direction != MidiEndpointDirection::source) continue;
        const int sourceClient = static_cast<int>(endpoint.id >> 17);
        const int sourcePort = static_cast<int>((endpoint.id >> 1) & 0xFFFF);
        const std::lock_guard lock(outputMutex);
        // An existing subscription answers EBUSY, which is what a re-scan expects.
        snd_seq_connect_from(sequencer, inPort, sourceClient, sourcePort);
    }
}

void AlsaSequencerBackend::Impl::readLoop()
{
    AlsaMidiTranslator decoder;
    std::vector<std::uint8_t> bytes;
    const int count = snd_seq_poll_descriptors_count(sequencer, POLLIN);
    std::vector<pollfd> descriptors(static_cast<std::size_t>(count) + 1);
    snd_seq_poll_descriptors(sequencer, descriptors.data(), static_cast<unsigned>(count), POLLIN);
    descriptors.back() = {stopFd, POLLIN, 0};
    while (!stopping.load(std::memory_order_acquire)) {
        if (poll(descriptors.data(), descriptors.size(), -1) < 0 && errno != EINTR) break;
        bool setupChanged = false;
        for (;;) {
            snd_seq_event_t* event = nullptr;
            int result = 0;
            {
                // Held only for the read itself; decoding and the client's call-back run without
                // it, so the client may call send from there.
                const std::lock_guard lock(outputMutex);
                result = snd_seq_event_input(sequencer, &event);
            }
            if (result == -EAGAIN || result == -ENOSPC || !event) {
                if (result == -ENOSPC) log("MIDI input overran; some messages were lost");
                if (result == -EAGAIN || !event) break;
                continue;
            }
            if (isSetupAnnouncement(*event)) {
                setupChanged = true;
                continue;
            }
            bytes.clear();
            if (!decoder.decode(*event, bytes)) continue;
            const MidiPacketView packet{QBMidiHostTimeNow(), bytes};
            // The packet is a local of this loop, so the client may use the span only during the
            // call.
            client->midiPacketsReceived(endpointId(event->source.client, event->source.port, MidiEndpointDirection::source),
                                        std::span(&packet, 1));
        }
        // Handled after the drain, so announcements read together cause one scan. Subscribing
        // comes first, so new sources are connected when the client hears of them.
        if (setupChanged) {
            subscribeToSources();
            client->midiSetupChanged();
        }
    }
}

AlsaSequencerBackend::AlsaSequencerBackend(std::string clientName) : _impl(std::make_unique<Impl>())
{
    _impl->clientName = std::move(clientName);
}

AlsaSequencerBackend::~AlsaSequencerBackend()
{
    // The read loop uses both the descriptor and the sequencer, so it has to end before they are
    // closed.
    stop();
    if (_impl->stopFd >= 0) ::close(_impl->stopFd);
    if (_impl->sequencer) snd_seq_close(_impl->sequencer);
}

void AlsaSequencerBackend::stop()
{
    if (!_impl->readThread) return;
    // The flag is set before the wake-up, so the loop sees it when poll returns. The client is
    // cleared only after the thread object is gone, as the loop calls through that pointer.
    _impl->stopping.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(_impl->stopFd, &one, sizeof one);
    _impl->readThread.reset();
    _impl->client = nullptr;
}

bool AlsaSequencerBackend::isAvailable()
{
    std::error_code error;
    return std::filesystem::exists("/dev/snd/seq", error);
}

MidiEndpointId AlsaSequencerBackend::endpointId(int client, int port, MidiEndpointDirection direction) noexcept
{
    // The client sits from bit 17 up, the port in bits 1 to 16, the direction in bit 0. Client 20,
    // port 1 as a destination is 20 * 131072 + 2 + 1 = 2621443; shifting right by 17 gives 20
    // again, and shifting by 1 and masking gives 1. subscribeToSources and send undo this by hand,
    // so all three must change together.
    return (static_cast<MidiEndpointId>(client & 0xFFFF) << 17) | (static_cast<MidiEndpointId>(port & 0xFFFF) << 1)
        | (direction == MidiEndpointDirection::destination ? 1u : 0u);
}

Status AlsaSequencerBackend::start(MidiBackendClient& client)
{
    if (_impl->sequencer) return Status(EALREADY);
    // Non-blocking mode lets the read loop stop at -EAGAIN; a blocking read would hold outputMutex
    // and keep senders waiting.
    if (const int error = snd_seq_open(&_impl->sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK); error < 0) {
        _impl->sequencer = nullptr;
        return Status(-error);
    }
    snd_seq_t* sequencer = _impl->sequencer;
    snd_seq_set_client_name(sequencer, _impl->clientName.c_str());
    _impl->ownClient = snd_seq_client_id(sequencer);
    _impl->inPort = snd_seq_create_simple_port(sequencer, (_impl->clientName + " In").c_str(),
                                               SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    _impl->outPort = snd_seq_create_simple_port(sequencer, (_impl->clientName + " Out").c_str(),
                                                SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // ALSA's errors are negative, so the smaller number is a failing one: ports 0 and -12 give
    // status 12.
    if (_impl->inPort < 0 || _impl->outPort < 0) return Status(-std::min(_impl->inPort, _impl->outPort));
    // Subscribed before the scan below, so a port that appears in between is still announced.
    snd_seq_connect_from(sequencer, _impl->inPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    _impl->queue = snd_seq_alloc_named_queue(sequencer, (_impl->clientName + " Clock").c_str());
    if (_impl->queue >= 0) {
        snd_seq_start_queue(sequencer, _impl->queue, nullptr);
        // The start command is only buffered until it is drained, so the time is noted after the
        // drain.
        snd_seq_drain_output(sequencer);
        _impl->queueStartTicks = QBMidiHostTimeNow();
    }
    _impl->stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (_impl->stopFd < 0) return Status(errno);
    _impl->client = &client;
    _impl->subscribeToSources();
    _impl->readThread = std::make_unique<Thread>("AlsaSequencerBackend", [impl = _impl.get()] { impl->readLoop(); });
    return {};
}

std::vector<MidiEndpointDescription> AlsaSequencerBackend::endpoints() const
{
    return _impl->listEndpoints();
}

Status AlsaSequencerBackend::send(MidiEndpointId destination, std::span<const MidiPacketView> packets)
{
    if (!_impl->sequencer) return Status(ENOTCONN);
    if (!(destination & 1)) return Status(ENODEV);
    const int client = static_cast<int>(destination >> 17);
    const int port = static_cast<int>((destination >> 1) & 0xFFFF);
    const std::lock_guard lock(_impl->outputMutex);
    int failure = 0;
    const std::uint64_t now = QBMidiHostTimeNow();
    const double ticksPerSecond = QBMidiHostTicksPerSecond();
    for (const MidiPacketView& packet : packets) {
        _impl->encoder.encode(packet.bytes, [&](const snd_seq_event& encoded) {
            // A shallow copy: SysEx data still lies in the encoder's buffer, which is enough
            // because the output call copies it before this call-back returns.
            snd_seq_event_t event = encoded;
            snd_seq_ev_set_source(&event, _impl->outPort);
            snd_seq_ev_set_dest(&event, client, port);
            // Packets due now or earlier skip the queue. A later stamp is also past the queue's
            // start, so the unsigned subtraction cannot wrap.
            if (packet.timeStamp > now && _impl->queue >= 0) {
                const double seconds = static_cast<double>(packet.timeStamp - _impl->queueStartTicks) / ticksPerSecond;
                // Splits the time into whole seconds and nanoseconds. At 1,000,000 ticks a second,
                // a start of 4,000,000 and a stamp of 6,500,000 give 2.5 seconds: 2 and
                // 500,000,000. The 0 in the next call makes it count from the queue's start, not
                // from now.
                snd_seq_real_time_t when{static_cast<unsigned>(seconds), static_cast<unsigned>((seconds - static_cast<unsigned>(seconds)) * 1e9)};
                snd_seq_ev_schedule_real(&event, _impl->queue, 0, &when);
            } else {
                snd_seq_ev_set_direct(&event);
            }
            // A full output pool drains first and tries once more.
            int result = snd_seq_event_output(_impl->sequencer, &event);
            if (result == -EAGAIN) {
                snd_seq_drain_output(_impl->sequencer);
                result = snd_seq_event_output(_impl->sequencer, &event);
            }
            if (result < 0) failure = -result;
        });
    }
    const int drained = snd_seq_drain_output(_impl->sequencer);
    // What a full pool refuses stays in ALSA's buffer for a later drain, so -EAGAIN is not
    // reported.
    if (drained < 0 && drained != -EAGAIN) failure = -drained;
    return Status(failure);
}

Status AlsaSequencerBackend::restart()
{
    if (!_impl->sequencer) return Status(ENOTCONN);
    // Drops every subscription of the input port, then makes them again.
    snd_seq_query_subscribe_t* query = nullptr;
    snd_seq_query_subscribe_alloca(&query);
    std::vector<snd_seq_addr_t> senders;
    {
        const std::lock_guard lock(_impl->outputMutex);
        snd_seq_addr_t self{static_cast<unsigned char>(_impl->ownClient), static_cast<unsigned char>(_impl->inPort)};
        snd_seq_query_subscribe_set_root(query, &self);
        snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_WRITE);
        snd_seq_query_subscribe_set_index(query, 0);
        while (snd_seq_query_port_subscribers(_impl->sequencer, query) >= 0) {
            senders.push_back(*snd_seq_query_subscribe_get_addr(query));
            snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
        }
        // Collected first and disconnected afterwards, as removing a subscription during the walk
        // would shift the indexes. The announce subscription stays, because subscribeToSources
        // skips the system client and would not bring it back.
        for (const snd_seq_addr_t& sender : senders)
            if (sender.client != SND_SEQ_CLIENT_SYSTEM) snd_seq_disconnect_from(_impl->sequencer, _impl->inPort, sender.client, sender.port);
    }
    _impl->subscribeToSources();
    if (_impl->client && _impl->readThread) _impl->client->midiSetupChanged();
    return {};
}

}  // namespace platform
