/*
 * Mixes input buses into one output on the render thread while other threads set volumes and
 * enables through atomics. Each cycle, process() pulls every enabled bus that has a source into
 * that bus's scratch buffer, adds it to the output with a gain ramp, then applies the output
 * volume and meters the result. The ramps start from appliedVolume, the gain the previous cycle
 * was heading for, which reset() aligns with the set volume. didInitialize() must have built the
 * scratch buffers, since their number decides how many buses are mixed.
 */
#include "Platform/Audio/MultichannelMixer.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/MixerParameter.h"
#include "Platform/Audio/RenderFlags.h"

#include <algorithm>

namespace platform {

// All kMaxInputBuses states exist from the start in one fixed block, so parameters can be set
// before initialising and no state moves while it is in use.
MultichannelMixer::MultichannelMixer()
    : AudioProcessor({ComponentType::mixer, ComponentSubType::multichannelMixer, ComponentMaker::builtIn}, 8, 1),
      _buses(std::make_unique<std::array<BusState, kMaxInputBuses>>())
{
}

MultichannelMixer::~MultichannelMixer() = default;

Status MultichannelMixer::setParameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float value)
{
    if (scope == AudioScope::global) return audioStatus(AudioError::invalidScope);
    if (element >= elementCount(scope)) return audioStatus(AudioError::invalidElement);
    // Every element outside the input scope shares the single _output state.
    BusState& state = scope == AudioScope::input ? (*_buses)[element] : _output;
    if (parameter == MixerParameter::volume) {
        // Negative gains become 0, and so does NaN, because std::max returns its first argument
        // when the comparison is false.
        state.volume.store(std::max(0.0f, value), std::memory_order_release);
        return Status();
    }
    if (parameter == MixerParameter::enable && scope == AudioScope::input) {
        state.enabled.store(value != 0.0f, std::memory_order_release);
        return Status();
    }
    return audioStatus(AudioError::invalidParameter);
}

const LevelMeter* MultichannelMixer::meterFor(AudioScope scope, std::uint32_t element, std::uint32_t channel) const noexcept
{
    // Each state has two meters, so channels beyond the second have none.
    if (channel > 1) return nullptr;
    return scope == AudioScope::input ? &(*_buses)[element].meters[channel] : &_output.meters[channel];
}

Status MultichannelMixer::parameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float& value) const
{
    // Cleared first, so a caller that ignores a failure status reads 0.
    value = 0.0f;
    if (scope == AudioScope::global) return audioStatus(AudioError::invalidScope);
    if (element >= elementCount(scope)) return audioStatus(AudioError::invalidElement);
    const BusState& state = scope == AudioScope::input ? (*_buses)[element] : _output;
    switch (parameter) {
    case MixerParameter::volume: value = state.volume.load(std::memory_order_acquire); return Status();
    case MixerParameter::enable:
        // The output has no enable switch; leaving the switch here ends in invalidParameter, as
        // setParameter() does.
        if (scope != AudioScope::input) break;
        value = state.enabled.load(std::memory_order_acquire) ? 1.0f : 0.0f;
        return Status();
    case MixerParameter::postAveragePower:
    case MixerParameter::postPeakLevel: {
        // The element's first channel: the mixer meters left and right of each bus alike.
        const LevelMeter* meter = meterFor(scope, element, 0);
        value = parameter == MixerParameter::postAveragePower ? meter->averagePowerDecibels() : meter->peakDecibels();
        return Status();
    }
    default: break;
    }
    return audioStatus(AudioError::invalidParameter);
}

Status MultichannelMixer::reset()
{
    for (BusState& bus : *_buses) {
        // With the applied volume equal to the set one, the next cycle starts at that gain instead
        // of ramping from an old one.
        bus.appliedVolume = bus.volume.load(std::memory_order_acquire);
        for (LevelMeter& meter : bus.meters) meter.reset();
    }
    _output.appliedVolume = _output.volume.load(std::memory_order_acquire);
    for (LevelMeter& meter : _output.meters) meter.reset();
    return Status();
}

Status MultichannelMixer::didInitialize()
{
    // _buses has a fixed size and process() indexes it by bus, so a larger element count is
    // refused.
    if (elementCount(AudioScope::input) > kMaxInputBuses) return audioStatus(AudioError::invalidElement);
    _scratch.clear();
    // One buffer per bus, in that bus's own channel count and for the longest slice, so process()
    // has its storage ready.
    for (std::uint32_t bus = 0; bus < elementCount(AudioScope::input); ++bus)
        _scratch.emplace_back(formatOf(AudioScope::input, bus).channelCount, maximumFramesPerSlice());
    reset();
    return Status();
}

// With no scratch buffers left, the bus loop in process() has nothing to visit.
void MultichannelMixer::willUninitialize() { _scratch.clear(); }

// Adds to `out` rather than replacing it, so the caller must zero the output first. The ramp stops
// one step short of `to`, which the next cycle starts from: 0 to 1 over 4 frames gives gains 0,
// 0.25, 0.5 and 0.75.
QB_REALTIME void MultichannelMixer::mixInto(float* out, const float* in, std::uint32_t frames, float from, float to) noexcept
{
    if (from == to) {
        for (std::uint32_t i = 0; i < frames; ++i) out[i] += from * in[i];
        return;
    }
    const float step = (to - from) / float(frames);
    for (std::uint32_t i = 0; i < frames; ++i) out[i] += (from + step * float(i)) * in[i];
}

QB_REALTIME Status MultichannelMixer::process(std::uint32_t& flags, const RenderTime& time, std::uint32_t, std::uint32_t frames,
                                  AudioBuffers& io) noexcept
{
    const std::uint32_t outputChannels = std::min(io.count(), formatOf(AudioScope::output, 0).channelCount);
    io.zero();
    const bool metering = isMeteringEnabled();
    bool anySound = false;
    for (std::uint32_t bus = 0; bus < _scratch.size(); ++bus) {
        BusState& state = (*_buses)[bus];
        const float target = state.volume.load(std::memory_order_acquire);
        const InputSource& source = activeInputSource(bus);
        if (!state.enabled.load(std::memory_order_acquire) || source.kind == InputSource::Kind::none) {
            // A bus left out still follows its volume, so on its return it starts at the current
            // gain and not with a ramp from a stale one.
            state.appliedVolume = target;
            continue;
        }
        AudioBuffers in = _scratch[bus].sized(frames);
        std::uint32_t inputFlags = 0;
        // A failed pull is replaced by zeros and the cycle goes on, so one broken input does not
        // stop the other buses.
        if (!pullInput(bus, inputFlags, time, frames, in).ok()) in.zero();
        const float from = state.appliedVolume;
        // Updated before the silence check, so a volume change made during silence is not ramped
        // later when sound returns.
        state.appliedVolume = target;
        if (inputFlags & RenderFlags::outputIsSilence) continue;
        anySound = true;
        for (std::uint32_t c = 0; c < outputChannels; ++c) {
            // The index is held at the input's last channel. A stereo input into a mono output
            // contributes its first channel only.
            const float* samples = in.channel(std::min(c, in.count() - 1));   // mono feeds both sides
            mixInto(io.channel(c), samples, frames, from, target);
        }
        if (metering) {
            // Metered after the volume: scale a copy in the bus's own scratch, which is spent.
            for (std::uint32_t c = 0; c < in.count() && c < 2; ++c) {
                float* samples = in.channel(c);
                // This overwrites the samples, so it must follow the mixing above. The whole slice
                // is scaled by the target, even in a cycle that ramps.
                for (std::uint32_t i = 0; i < frames; ++i) samples[i] *= target;
                state.meters[c].measure(samples, frames);
            }
        }
    }
    const float outputTarget = _output.volume.load(std::memory_order_acquire);
    const float outputFrom = _output.appliedVolume;
    _output.appliedVolume = outputTarget;
    // Skipped only when the gain is 1 at both ends; a ramp towards or away from 1 still has to
    // run.
    if (outputFrom != 1.0f || outputTarget != 1.0f) {
        const float step = (outputTarget - outputFrom) / float(frames);
        for (std::uint32_t c = 0; c < outputChannels; ++c) {
            float* samples = io.channel(c);
            for (std::uint32_t i = 0; i < frames; ++i) samples[i] *= outputFrom + step * float(i);
        }
    }
    // Measured after the output volume has been applied in place, and for the first two channels
    // at most.
    if (metering)
        for (std::uint32_t c = 0; c < outputChannels && c < 2; ++c) _output.meters[c].measure(io.channel(c), frames);
    // Silence is reported only when no bus delivered sound; a bus at volume 0 still counts as
    // sound. Otherwise the flag is cleared, as the caller's flags may arrive with it set.
    if (!anySound) flags |= RenderFlags::outputIsSilence;
    else flags &= ~RenderFlags::outputIsSilence;
    return Status();
}

}  // namespace platform
