/*
 * Drives several output devices from one render function. The first device's callback renders all
 * channels into a shared interleaved span, copies out its own and writes the other channels to one
 * ring per further device; those devices' callbacks read from their rings. make() checks the
 * devices and builds the rings, which must exist before start() because the follower callback
 * dereferences them. start() launches the followers before the leader, and stop() halts the leader
 * first.
 */
#include "Platform/Audio/MultiRouteAudioDevice.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/DriftCorrectedRing.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

namespace platform {

namespace {

// A follower may ask for long buffers when its host picks the size itself.
constexpr std::uint32_t kMaxFollowerRead = 8192;
constexpr std::uint32_t kAssumedBufferFrames = 1024;

// A device that reports 0 frames counts as 1024, so the ring target in make() still allows for its
// buffering.
std::uint32_t bufferFramesOf(const AudioOutputDevice& device)
{
    return device.framesPerBuffer() ? device.framesPerBuffer() : kAssumedBufferFrames;
}

}  // namespace

Result<std::unique_ptr<MultiRouteAudioDevice>> MultiRouteAudioDevice::make(
    std::vector<std::unique_ptr<AudioOutputDevice>> devices)
{
    if (devices.size() < 2) return Error("A multi-route output needs two devices or more");
    for (const auto& device : devices)
        if (!device || device->channelCount() == 0 || device->sampleRate() <= 0)
            return Error("A multi-route output needs devices with channels and a rate");
    // The constructor leaves every ring slot null and the loop fills them from 1 on. An early
    // return destroys the span, whose destructor then calls stop() on devices that were never
    // started.
    std::unique_ptr<MultiRouteAudioDevice> span(new MultiRouteAudioDevice(std::move(devices)));
    const AudioOutputDevice& leader = *span->_devices.front();
    for (std::size_t i = 1; i < span->_devices.size(); ++i) {
        const AudioOutputDevice& follower = *span->_devices[i];
        // Twice the sum of both buffer sizes, but at least the minimum: 512 and 512 frames give
        // 2048, while 128 and 128 give 512, raised to 1024.
        const std::uint32_t target =
            std::max(kMinimumRingTarget, 2 * (bufferFramesOf(leader) + bufferFramesOf(follower)));
        auto ring = DriftCorrectedRing::make(follower.channelCount(), leader.sampleRate(), follower.sampleRate(),
                                             kMaxFollowerRead, target);
        if (!ring) return ring.error();
        span->_rings[i] = std::move(ring.value());
    }
    return span;
}

// _devices is declared first, so its size is already valid when the other two vectors are sized
// from it. _followers must not be resized later: start() hands out the addresses of its elements
// as callback contexts.
MultiRouteAudioDevice::MultiRouteAudioDevice(std::vector<std::unique_ptr<AudioOutputDevice>> devices)
    : _devices(std::move(devices)), _rings(_devices.size()), _followers(_devices.size())
{
    for (std::size_t i = 0; i < _devices.size(); ++i) {
        // Two stereo devices get first channels 0 and 2, and _channels ends at 4.
        _firstChannel.push_back(_channels);
        _channels += _devices[i]->channelCount();
        _followers[i] = {this, i};
    }
    _span.assign(std::size_t(kMaxPullFrames) * _channels, 0.0f);
}

// Stopping comes before the members are destroyed, because the callbacks use the rings and the
// span.
MultiRouteAudioDevice::~MultiRouteAudioDevice() { stop(); }

std::string MultiRouteAudioDevice::name() const
{
    std::string name;
    for (const auto& device : _devices) name += (name.empty() ? "" : " + ") + device->name();
    return name;
}

// The graph runs at the leader's rate and buffer size; followers with another rate are served
// through their rings.
double MultiRouteAudioDevice::sampleRate() const { return _devices.front()->sampleRate(); }
std::uint32_t MultiRouteAudioDevice::framesPerBuffer() const { return _devices.front()->framesPerBuffer(); }

bool MultiRouteAudioDevice::hasFailed() const
{
    return std::any_of(_devices.begin(), _devices.end(), [](const auto& d) { return d->hasFailed(); });
}

std::uint64_t MultiRouteAudioDevice::underruns() const noexcept
{
    std::uint64_t count = 0;
    // Slot 0 is null, since the leader plays straight from the span.
    for (const auto& ring : _rings)
        if (ring) count += ring->underruns();
    return count;
}

std::uint64_t MultiRouteAudioDevice::overruns() const noexcept
{
    std::uint64_t count = 0;
    for (const auto& ring : _rings)
        if (ring) count += ring->overruns();
    return count;
}

Status MultiRouteAudioDevice::start(RenderFunction render, void* context)
{
    if (isRunning()) return audioStatus(AudioError::cannotDoWhileInitialized);
    if (!render) return audioStatus(AudioError::invalidProperty);
    // Set before any device starts, because the leader's callback may call _render before its
    // start() has returned.
    _render = render;
    _context = context;
    // The followers play silence until their rings have filled, so they may start first.
    for (std::size_t i = 1; i < _devices.size(); ++i)
        if (const Status status = _devices[i]->start(&MultiRouteAudioDevice::followerRender, &_followers[i]); !status.ok())
            log("Warning: %@ could not start (%@); its channels stay silent", _devices[i]->name(), status.description());
    // A follower that fails costs only its own channels, but without the leader nothing pulls the
    // graph, so this failure stops the followers again and is returned.
    if (const Status status = _devices.front()->start(&MultiRouteAudioDevice::leaderRender, this); !status.ok()) {
        for (std::size_t i = 1; i < _devices.size(); ++i) _devices[i]->stop();
        return status;
    }
    _running.store(true, std::memory_order_release);
    return Status();
}

void MultiRouteAudioDevice::stop()
{
    // The leader goes first, which ends the pulling of the graph and the writes to the rings while
    // the followers can still read what is left.
    _devices.front()->stop();
    for (std::size_t i = 1; i < _devices.size(); ++i) _devices[i]->stop();
    _running.store(false, std::memory_order_release);
}

void MultiRouteAudioDevice::leaderRender(void* context, float* interleaved, std::uint32_t frames,
                                         std::uint32_t channels) noexcept
{
    static_cast<MultiRouteAudioDevice*>(context)->renderLeader(interleaved, frames, channels);
}

QB_REALTIME void MultiRouteAudioDevice::renderLeader(float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
{
    // The device may ask for more or fewer channels than it declared: the shared ones are copied
    // and any surplus is zeroed below.
    const std::uint32_t own = std::min(channels, _devices.front()->channelCount());
    for (std::uint32_t done = 0; done < frames;) {
        // The span holds kMaxPullFrames frames, so a request for 10000 is rendered as 4096, 4096
        // and 1808.
        const std::uint32_t slice = std::min(frames - done, kMaxPullFrames);
        _render(_context, _span.data(), slice, _channels);
        for (std::uint32_t i = 0; i < slice; ++i) {
            const float* from = &_span[std::size_t(i) * _channels];
            float* to = interleaved + std::size_t(done + i) * channels;
            for (std::uint32_t c = 0; c < own; ++c) to[c] = from[c];
            for (std::uint32_t c = own; c < channels; ++c) to[c] = 0.0f;
        }
        // Each ring picks its device's channels out of the full span, starting at
        // _firstChannel[d]. This must happen within the slice, as the next one overwrites the
        // span.
        for (std::size_t d = 1; d < _rings.size(); ++d) _rings[d]->write(_span.data(), slice, _channels, _firstChannel[d]);
        done += slice;
    }
}

void MultiRouteAudioDevice::followerRender(void* context, float* interleaved, std::uint32_t frames,
                                           std::uint32_t channels) noexcept
{
    const auto& follower = *static_cast<Follower*>(context);
    DriftCorrectedRing& ring = *follower.owner->_rings[follower.index];
    // The ring reads frames of its own channel count, so another interleaving would misplace
    // samples or overrun the buffer; silence is played instead.
    if (channels != ring.channelCount()) {
        for (std::size_t i = 0; i < std::size_t(frames) * channels; ++i) interleaved[i] = 0.0f;
        return;
    }
    for (std::uint32_t done = 0; done < frames;) {
        // make() built the ring for reads of at most kMaxFollowerRead frames, so longer requests
        // are split.
        const std::uint32_t slice = std::min(frames - done, kMaxFollowerRead);
        ring.read(interleaved + std::size_t(done) * channels, slice);
        done += slice;
    }
}

}  // namespace platform
