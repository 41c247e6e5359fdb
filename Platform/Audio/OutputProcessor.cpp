/*
 * Feeds an output device from the processor connected to input 0. The device's callback asks for
 * interleaved frames, which are rendered slice by slice, converted to the device's rate where it
 * differs, and spread over its channels by a map. The device is either given by setDevice() or
 * opened through the audio session, which may have it replaced during playback. _deviceLock guards
 * the device and its session data among the control threads; the render callback does not take it,
 * so the device must be stopped before the converter or slice storage is rebuilt.
 */
#include "Platform/Audio/OutputProcessor.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/SampleRateConverter.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// Each device channel plays the input channel of the same number until setChannelMap() changes
// that.
template <class Map>
Map identityMap() noexcept
{
    Map map;
    for (std::size_t d = 0; d < map.size(); ++d) map[d] = std::int32_t(d);
    return map;
}

}  // namespace

OutputProcessor::OutputProcessor()
    : AudioProcessor({ComponentType::output, ComponentSubType::deviceOutput, ComponentMaker::builtIn}, 1, 1),
      _channelMap(identityMap<ChannelMap>()),
      _channelMapExchange(_channelMap)
{
    setStreamFormat(AudioScope::input, 0, StreamFormat::render(4));
}

// A running device holds `this` as its render context, so it must stop before the object goes.
OutputProcessor::~OutputProcessor() { stop(); }

Status OutputProcessor::setDevice(std::unique_ptr<AudioOutputDevice> device)
{
    if (isRunning()) return audioStatus(AudioError::cannotDoWhileInitialized);
    const std::lock_guard lock(_deviceLock);
    _device = std::move(device);
    // Marks the device as the caller's own: start() then uses it as it is, and route changes leave
    // it alone. Passing null makes the next start() open one through the session.
    _deviceFromSession = false;
    _portUIDs.clear();
    return Status();
}

Status OutputProcessor::setChannelMap(const std::vector<std::int32_t>& map)
{
    if (map.size() > kMaxDeviceChannels) return audioStatus(AudioError::invalidProperty);
    const std::lock_guard lock(_channelMapLock);
    // Channels the map leaves out are silent, and any negative entry becomes -1. The map {1, 0}
    // swaps the first two channels and silences the rest.
    for (std::size_t d = 0; d < kMaxDeviceChannels; ++d) _channelMap[d] = d < map.size() ? std::max(-1, map[d]) : -1;
    // The lock keeps writers apart. The render thread does not take it but picks the map up at its
    // next buffer.
    _channelMapExchange.writeSlot() = _channelMap;
    _channelMapExchange.publish();
    return Status();
}

std::vector<std::int32_t> OutputProcessor::channelMap() const
{
    // One entry per device channel, or per input channel while there is no device. The first lock
    // is released before the second is taken, so the two are not held together here.
    std::uint32_t channels = 0;
    {
        // The session thread replaces the device on a route change.
        const std::lock_guard lock(_deviceLock);
        channels = _device ? std::min<std::uint32_t>(_device->channelCount(), kMaxDeviceChannels)
                           : formatOf(AudioScope::input, 0).channelCount;
    }
    const std::lock_guard lock(_channelMapLock);
    return std::vector<std::int32_t>(_channelMap.begin(), _channelMap.begin() + channels);
}

void OutputProcessor::setCycleHook(CycleHook hook, void* context) noexcept
{
    _hook = hook;
    _hookContext = context;
}

Status OutputProcessor::didInitialize()
{
    _slice = AudioBufferStorage(formatOf(AudioScope::input, 0).channelCount,
                                std::min(kMaxSliceFrames, maximumFramesPerSlice()));
    return Status();
}

void OutputProcessor::willUninitialize()
{
    _slice = AudioBufferStorage();
}

Status OutputProcessor::prepareForDevice()
{
    // Both callers hold _deviceLock, have set _device and have it stopped, since this replaces
    // storage that the render callback uses.
    const double inputRate = formatOf(AudioScope::input, 0).sampleRate;
    const std::uint32_t inputChannels = formatOf(AudioScope::input, 0).channelCount;
    if (_device->channelCount() == 0 || _device->channelCount() > kMaxDeviceChannels)
        return audioStatus(AudioError::formatNotSupported);
    if (const Status status = initialize(); !status.ok()) return status;
    // The last device may have needed a converter; without this a device at the input rate would
    // go on using it.
    _converter.reset();
    _slice = AudioBufferStorage(inputChannels, std::min(kMaxSliceFrames, maximumFramesPerSlice()));
    if (_device->sampleRate() != inputRate) {
        auto converter = SampleRateConverter::make(inputRate, _device->sampleRate(), inputChannels, 16384,
                                                   std::min(512u, _slice.frameCapacity()));
        if (!converter) {
            log("Error: %@", converter.error().description());
            return audioStatus(AudioError::formatNotSupported);
        }
        _converter = std::move(converter.value());
        // The converted frames are kept per channel in the slice storage's shape.
        _slice = AudioBufferStorage(inputChannels, 16384);
    }
    return Status();
}

Status OutputProcessor::start()
{
    {
        const std::lock_guard lock(_deviceLock);
        if (isRunning()) return Status();
        // A device that came from the session is dropped and opened anew at each start, so that it
        // follows the route in force now.
        if (!_device || _deviceFromSession) {
            _device.reset();   // a card is opened once at a time
            AudioSession::OpenedOutput opened = AudioSession::shared().openOutput();
            _device = std::move(opened.device);
            _portUIDs = std::move(opened.portUIDs);
            _asked = std::move(opened.asked);
            _deviceFromSession = true;
        }
        if (const Status status = prepareForDevice(); !status.ok()) return status;
        _running.store(true, std::memory_order_release);
        if (const Status status = _device->start(&OutputProcessor::deviceRender, this); !status.ok()) {
            // Taken back on failure, so that a later start() tries again instead of returning
            // early.
            _running.store(false, std::memory_order_release);
            return status;
        }
    }
    // Done after _deviceLock is released, because the session's calls into this object take that
    // lock themselves.
    AudioSession::shared().addClient(*this);
    return Status();
}

void OutputProcessor::stop()
{
    if (!isRunning()) return;
    AudioSession::shared().removeClient(*this);   // first: the session thread may be moving us
    const std::lock_guard lock(_deviceLock);
    _device->stop();
    _running.store(false, std::memory_order_release);
}

void OutputProcessor::sessionRouteDidChange()
{
    const std::lock_guard lock(_deviceLock);
    // A follow-up that comes after the open it asked for, or one that would only ask a card
    // again for what it refused, leaves the device playing.
    if (!isRunning() || !_deviceFromSession || !AudioSession::shared().asksOtherThan(_asked)) return;
    // The old device is stopped and destroyed before the session opens another, as in start(),
    // since both may be the same card.
    _device->stop();
    _device.reset();
    AudioSession::OpenedOutput opened = AudioSession::shared().openOutput();
    _device = std::move(opened.device);
    _portUIDs = std::move(opened.portUIDs);
    _asked = std::move(opened.asked);
    Status status = prepareForDevice();
    if (status.ok()) status = _device->start(&OutputProcessor::deviceRender, this);
    // _running stays set after a failure, so this object remains a client of the session, and
    // stop() still removes it.
    if (!status.ok()) log("Warning: %@ could not start on the new route: %@", _device->name(), status.description());
}

bool OutputProcessor::sessionStreamHasFailed() const
{
    const std::lock_guard lock(_deviceLock);
    return isRunning() && _device && _device->hasFailed();
}

std::vector<std::string> OutputProcessor::sessionPortUIDs() const
{
    const std::lock_guard lock(_deviceLock);
    // Returns a copy made under the lock, as a route change may replace the list at any moment.
    return _portUIDs;
}

void OutputProcessor::deviceRender(void* context, float* interleaved, std::uint32_t frames,
                                   std::uint32_t channels) noexcept
{
    // `context` is the `this` that was handed to the device's start().
    static_cast<OutputProcessor*>(context)->renderDevice(interleaved, frames, channels);
}

bool OutputProcessor::pullForConverter(void* context, AudioBuffers& into, std::uint32_t frames) noexcept
{
    static_cast<OutputProcessor*>(context)->renderSlice(into, frames);
    // A failed render has already been turned into silence, so the converter gets its frames
    // either way.
    return true;
}

QB_REALTIME void OutputProcessor::renderSlice(AudioBuffers& into, std::uint32_t frames) noexcept
{
    // Runs before each slice is rendered, so it may run several times for one device buffer.
    if (_hook) _hook(_hookContext);
    std::uint32_t flags = 0;
    const RenderTime time{_sampleTime, std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
    if (!render(flags, time, 0, frames, into).ok()) into.zero();
    // Counts frames at the input rate, and moves on after a failed render too, so that the
    // timeline keeps pace with what was asked for.
    _sampleTime += frames;
}

QB_REALTIME void OutputProcessor::interleave(const AudioBuffers& from, std::uint32_t frames, float* to, std::uint32_t channels) noexcept
{
    const ChannelMap& map = _channelMapExchange.readSlot();
    for (std::uint32_t d = 0; d < channels; ++d) {
        const std::int32_t source = d < kMaxDeviceChannels ? map[d] : -1;
        // Silence is written out for an unmapped channel or one the input does not have, because
        // the device's buffer may hold old samples.
        if (source < 0 || std::uint32_t(source) >= from.count()) {
            for (std::uint32_t i = 0; i < frames; ++i) to[i * channels + d] = 0.0f;
            continue;
        }
        const float* samples = from.channel(std::uint32_t(source));
        // Frame i of channel d lies at i * channels + d: with 4 channels, frame 2 of channel 1 is
        // sample 9.
        for (std::uint32_t i = 0; i < frames; ++i) to[i * channels + d] = samples[i];
    }
}

QB_REALTIME void OutputProcessor::renderDevice(float* interleaved, std::uint32_t frames, std::uint32_t channels) noexcept
{
    QB_ASSERT_AUDIO_THREAD();
    const auto started = std::chrono::steady_clock::now();
    _channelMapExchange.takeLatest();   // one map for the whole buffer
    std::uint32_t done = 0;
    while (done < frames) {
        // A device buffer may be larger than the slice storage. With room for 512 frames, 1200 are
        // rendered as 512, 512 and 176.
        const std::uint32_t slice = std::min(frames - done, _slice.frameCapacity());
        AudioBuffers buffers = _slice.sized(slice);
        // Here `slice` counts frames at the device's rate; the converter fetches the input frames
        // it needs through pullForConverter().
        if (_converter) _converter->render(buffers, slice, &OutputProcessor::pullForConverter, this);
        else renderSlice(buffers, slice);
        interleave(buffers, slice, interleaved + std::size_t(done) * channels, channels);
        done += slice;
    }
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double duration = double(frames) / (_device ? _device->sampleRate() : StreamFormat::kRenderSampleRate);
    // The share of the buffer's duration spent rendering it, held to 1 at most: 2.5 ms spent on a
    // 10 ms buffer gives 0.25.
    _cpuLoad.store(float(std::min(1.0, spent / duration)), std::memory_order_relaxed);
}

QB_REALTIME Status OutputProcessor::process(std::uint32_t& flags, const RenderTime& time, std::uint32_t, std::uint32_t frames,
                                AudioBuffers& io) noexcept
{
    // The output changes nothing itself; whatever input 0 delivers is the result.
    return pullInput(0, flags, time, frames, io);
}

}  // namespace platform
