/*
 * Common behaviour of the units in a pull graph: element formats, the initialised state, render
 * notifications and the pulling of input. A cycle enters at `render`, which checks the request,
 * notifies, and either runs `process` or, when bypassed, passes input 0 through. `pullInput` calls
 * the `render` of the connected unit, so one call at the output works its way up the chain.
 * Formats, element counts and the slice size can change only while the unit is uninitialised,
 * which keeps them steady for the render path that reads them without a lock.
 */
#include "Platform/Audio/AudioProcessor.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Audio/RenderFlags.h"

#include <algorithm>

namespace platform {

AudioProcessor::AudioProcessor(ComponentDescription description, std::uint32_t inputElements,
                               std::uint32_t outputElements)
    : _description(description),
      _inputFormats(inputElements, StreamFormat::render(2)),
      _outputFormats(outputElements, StreamFormat::render(2)),
      _inputs(inputElements)
{
}

AudioProcessor::~AudioProcessor() = default;

std::uint32_t AudioProcessor::elementCount(AudioScope scope) const noexcept
{
    switch (scope) {
    case AudioScope::global: return 1;
    case AudioScope::input: return static_cast<std::uint32_t>(_inputFormats.size());
    case AudioScope::output: return static_cast<std::uint32_t>(_outputFormats.size());
    }
    // Reached only for a value outside the enumeration; a count of 0 makes the callers' element
    // checks fail.
    return 0;
}

Status AudioProcessor::setElementCount(AudioScope scope, std::uint32_t count)
{
    // Resizing may move the vectors' storage, which `render` and `pullInput` index directly, so it
    // is refused while rendering is possible.
    if (isInitialized()) return audioStatus(AudioError::cannotDoWhileInitialized);
    if (count > 64) return audioStatus(AudioError::invalidElement);
    switch (scope) {
    case AudioScope::global: return audioStatus(AudioError::invalidScope);
    case AudioScope::input:
        // Added elements copy the last one's format: growing from 2 to 4 gives elements 2 and 3
        // the format of element 1. A count of 0 is allowed, hence the fallback for an empty list.
        _inputFormats.resize(count, _inputFormats.empty() ? StreamFormat::render(2) : _inputFormats.back());
        _inputs.resize(count);
        return Status();
    case AudioScope::output:
        _outputFormats.resize(count, _outputFormats.empty() ? StreamFormat::render(2) : _outputFormats.back());
        return Status();
    }
    return audioStatus(AudioError::invalidScope);
}

bool AudioProcessor::acceptsFormat(AudioScope, std::uint32_t, const StreamFormat& format) const
{
    return format.isValid() && format.layout == SampleLayout::nonInterleaved &&
           format.channelCount <= AudioBuffers::kMaxBuffers;
}

Status AudioProcessor::setStreamFormat(AudioScope scope, std::uint32_t element, const StreamFormat& format)
{
    if (scope == AudioScope::global) return audioStatus(AudioError::invalidScope);
    if (element >= elementCount(scope)) return audioStatus(AudioError::invalidElement);
    if (!acceptsFormat(scope, element, format)) return audioStatus(AudioError::formatNotSupported);
    // Setting the format already in force succeeds even while initialised. The element check above
    // must come first, as `formatOf` does not check its index.
    if (isInitialized() && formatOf(scope, element) != format) return audioStatus(AudioError::cannotDoWhileInitialized);
    (scope == AudioScope::input ? _inputFormats : _outputFormats)[element] = format;
    return Status();
}

Status AudioProcessor::streamFormat(AudioScope scope, std::uint32_t element, StreamFormat& format) const
{
    // The result is reset first, so a failed call leaves a default format and not the caller's old
    // value.
    format = StreamFormat();
    if (scope == AudioScope::global) return audioStatus(AudioError::invalidScope);
    if (element >= elementCount(scope)) return audioStatus(AudioError::invalidElement);
    format = formatOf(scope, element);
    return Status();
}

// Any scope other than input reads the output list, and the index is unchecked, so callers must
// rule out the global scope and bad elements first.
QB_REALTIME const StreamFormat& AudioProcessor::formatOf(AudioScope scope, std::uint32_t element) const noexcept
{
    return scope == AudioScope::input ? _inputFormats[element] : _outputFormats[element];
}

Status AudioProcessor::setMaximumFramesPerSlice(std::uint32_t frames)
{
    if (frames == 0) return audioStatus(AudioError::invalidProperty);
    // Repeating the current value is accepted while initialised; only a real change is refused.
    if (isInitialized() && frames != _maximumFrames) return audioStatus(AudioError::cannotDoWhileInitialized);
    _maximumFrames = frames;
    return Status();
}

Status AudioProcessor::setBypass(bool bypass) noexcept
{
    _bypass.store(bypass, std::memory_order_release);
    return Status();
}

Status AudioProcessor::setRenderQuality(std::uint32_t quality) noexcept
{
    if (quality > 127) return audioStatus(AudioError::invalidProperty);
    _renderQuality.store(quality, std::memory_order_relaxed);
    return Status();
}

// The base has no parameters, so every identifier is refused.
Status AudioProcessor::setParameter(std::uint32_t, AudioScope, std::uint32_t, float)
{
    return audioStatus(AudioError::invalidParameter);
}

Status AudioProcessor::parameter(std::uint32_t, AudioScope, std::uint32_t, float& value) const
{
    value = 0.0f;
    return audioStatus(AudioError::invalidParameter);
}

Status AudioProcessor::initialize()
{
    if (isInitialized()) return Status();
    if (const Status status = didInitialize(); !status.ok()) return status;
    // The flag goes up only after `didInitialize` succeeded, so `render` refuses work until then
    // and a failure leaves the unit uninitialised. The release order publishes what was prepared
    // to a thread that reads the flag with acquire.
    _initialized.store(true, std::memory_order_release);
    return Status();
}

void AudioProcessor::uninitialize()
{
    if (!isInitialized()) return;
    // The reverse order of `initialize`: the flag falls first, so a render call that begins
    // afterwards is turned away before `willUninitialize` runs.
    _initialized.store(false, std::memory_order_release);
    willUninitialize();
}

Status AudioProcessor::reset() { return Status(); }

Status AudioProcessor::addRenderNotification(RenderCallback callback)
{
    if (!callback) return audioStatus(AudioError::invalidProperty);
    const bool added = _notifications.update([&](Notifications& list) {
        if (list.count == kMaxNotifications) return false;
        // Duplicates are not looked for: a callback added twice is called twice per phase and
        // needs two removals.
        list.callbacks[list.count++] = callback;
        return true;
    });
    return added ? Status() : audioStatus(AudioError::invalidProperty);
}

Status AudioProcessor::removeRenderNotification(RenderCallback callback)
{
    const bool removed = _notifications.update([&](Notifications& list) {
        const auto end = list.callbacks.begin() + list.count;
        const auto found = std::find(list.callbacks.begin(), end, callback);
        if (found == end) return false;
        // Closing the gap keeps the calling order: removing A from A, B, C leaves B, C, and the
        // vacated last slot is cleared.
        std::copy(found + 1, end, found);
        list.callbacks[--list.count] = RenderCallback();
        return true;
    });
    return removed ? Status() : audioStatus(AudioError::invalidConnection);
}

QB_REALTIME void AudioProcessor::notify(std::uint32_t phase, std::uint32_t& flags, const RenderTime& time, std::uint32_t bus,
                            std::uint32_t frames, AudioBuffers& io) noexcept
{
    // The reading is held for the whole loop, so the count and the callbacks come from the same
    // list.
    const rt::RenderSnapshot<Notifications>::Reading list(_notifications);
    for (std::uint32_t i = 0; i < list->count; ++i) {
        // Each callback gets its own copy of the flags with exactly one phase bit set; what it
        // writes there reaches neither the next callback nor the caller.
        std::uint32_t notified = (flags & ~(RenderFlags::preRender | RenderFlags::postRender)) | phase;
        list->callbacks[i].function(list->callbacks[i].context, notified, time, bus, frames, io);
    }
}

QB_REALTIME Status AudioProcessor::render(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus, std::uint32_t frames,
                              AudioBuffers& io) noexcept
{
    QB_ASSERT_AUDIO_THREAD();
    if (!isInitialized()) return audioStatus(AudioError::notInitialized);
    if (bus >= _outputFormats.size()) return audioStatus(AudioError::invalidElement);
    // The limit itself is allowed: with a maximum of 512, 512 frames pass and 513 are refused. All
    // these checks precede the first notification, so a refused call notifies nobody.
    if (frames > _maximumFrames) return audioStatus(AudioError::tooManyFramesToProcess);
    io.setFrameCount(frames);
    notify(RenderFlags::preRender, flags, time, bus, frames, io);
    Status status;
    // A bypassed unit hands input 0 straight to the output buffers. One without inputs has nothing
    // to pass through and still processes.
    if (isBypassed() && !_inputs.empty()) status = pullInput(0, flags, time, frames, io);
    else status = process(flags, time, bus, frames, io);
    // Sent even when `status` is a failure, so every notification before the work has its
    // counterpart after it.
    notify(RenderFlags::postRender, flags, time, bus, frames, io);
    return status;
}

QB_REALTIME void AudioProcessor::applyInputSource(std::uint32_t bus, const InputSource& source) noexcept
{
    // A plain unlocked write to what `pullInput` reads, so it belongs on the render thread,
    // between pulls. A bus beyond the inputs is ignored.
    if (bus < _inputs.size()) _inputs[bus] = source;
}

QB_REALTIME Status AudioProcessor::pullInput(std::uint32_t bus, std::uint32_t& flags, const RenderTime& time,
                                 std::uint32_t frames, AudioBuffers& into) noexcept
{
    into.setFrameCount(frames);
    if (bus >= _inputs.size()) return audioStatus(AudioError::invalidElement);
    const InputSource& source = _inputs[bus];
    switch (source.kind) {
    case InputSource::Kind::connection:
        // The bus changes here to the source's output bus, whereas a callback is given this unit's
        // own input bus.
        return source.source->render(flags, time, source.sourceBus, frames, into);
    case InputSource::Kind::callback:
        return source.callback.function(source.callback.context, flags, time, bus, frames, into);
    case InputSource::Kind::none:
        break;
    }
    // An unfed input still yields defined samples: the buffers are zeroed and flagged silent, and
    // the status tells the caller that nothing was connected.
    into.zero();
    flags |= RenderFlags::outputIsSilence;
    return audioStatus(AudioError::noConnection);
}

}  // namespace platform
