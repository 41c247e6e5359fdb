/*
 * Mixes the channels of all input buses into the output channels through a matrix of volumes.
 * didInitialize fixes the channel counts and sizes the matrix, scratch buffers and meters from
 * them. Control calls replace the matrix under a lock and publish a copy through a triple buffer,
 * from which process takes the latest without locking. Bus switches and metering switches are
 * atomics that process reads directly, and the meters carry readings back the other way.
 */
#include "Platform/Audio/MatrixMixer.h"

#include "Platform/Audio/AudioError.h"
#include "Platform/Audio/MixerParameter.h"
#include "Platform/Audio/RenderFlags.h"

#include <algorithm>

namespace platform {

// The switches are allocated for the largest bus count, so they can be set before initialisation
// and keep their values across it.
MatrixMixer::MatrixMixer()
    : AudioProcessor({ComponentType::mixer, ComponentSubType::matrixMixer, ComponentMaker::builtIn}, 1, 1),
      _enabled(std::make_unique<std::atomic<bool>[]>(kMaxInputBuses)),
      _busMetering(std::make_unique<std::atomic<bool>[]>(kMaxInputBuses))
{
    for (std::uint32_t bus = 0; bus < kMaxInputBuses; ++bus) {
        _enabled[bus].store(true);
        _busMetering[bus].store(false);
    }
}

MatrixMixer::~MatrixMixer() = default;

std::uint32_t MatrixMixer::inputChannelCount() const noexcept
{
    std::uint32_t channels = 0;
    for (std::uint32_t bus = 0; bus < elementCount(AudioScope::input); ++bus)
        channels += formatOf(AudioScope::input, bus).channelCount;
    return channels;
}

// While initialised, the counts are those the matrix was built with; before that, they are what
// the present formats would give.
void MatrixMixer::dimensions(std::uint32_t& inputChannels, std::uint32_t& outputChannels) const noexcept
{
    inputChannels = isInitialized() ? _inputChannels : inputChannelCount();
    outputChannels = isInitialized() ? _outputChannels : formatOf(AudioScope::output, 0).channelCount;
}

Status MatrixMixer::didInitialize()
{
    if (elementCount(AudioScope::input) > kMaxInputBuses) return audioStatus(AudioError::invalidElement);
    _inputChannels = inputChannelCount();
    _outputChannels = formatOf(AudioScope::output, 0).channelCount;
    _firstChannelOfBus.clear();
    _scratch.clear();
    std::uint32_t first = 0;
    for (std::uint32_t bus = 0; bus < elementCount(AudioScope::input); ++bus) {
        // Buses of 2, 1 and 2 channels start at matrix rows 0, 2 and 3.
        _firstChannelOfBus.push_back(first);
        const std::uint32_t channels = formatOf(AudioScope::input, bus).channelCount;
        _scratch.emplace_back(channels, maximumFramesPerSlice());
        first += channels;
    }
    _product = AudioBufferStorage(1, maximumFramesPerSlice());
    // One row per input channel plus a last row for output volumes; one column per output plus a
    // last column for input volumes, with the master in the corner. Three inputs and two outputs
    // make 4 rows of 3: input volumes at 2, 5 and 8, output volumes at 9 and 10, master at 11.
    const std::size_t columns = _outputChannels + 1;
    std::vector<float> levels((_inputChannels + 1) * columns, 0.0f);
    // Unity input, output and master volumes; every crosspoint closed.
    for (std::uint32_t i = 0; i <= _inputChannels; ++i) levels[i * columns + _outputChannels] = 1.0f;
    for (std::uint32_t o = 0; o < _outputChannels; ++o) levels[_inputChannels * columns + o] = 1.0f;
    // Must copy the levels before they are moved into _levels below, which leaves the local vector
    // without them.
    _levelExchange = std::make_unique<rt::TripleBuffer<std::vector<float>>>(levels);
    {
        std::lock_guard guard(_levelLock);
        _levels = std::move(levels);
    }
    _inputMeters = std::make_unique<LevelMeter[]>(std::max(1u, _inputChannels));
    _outputMeters = std::make_unique<LevelMeter[]>(std::max(1u, _outputChannels));
    return Status();
}

// The exchange goes away here, which is why setLevels checks for initialisation before using it.
void MatrixMixer::willUninitialize()
{
    _scratch.clear();
    _levelExchange.reset();
}

// Replaces the whole matrix, so the size must match the one fixed at initialisation. The lock
// keeps writers apart and _levels in step with what was published; the render thread does not take
// it.
Status MatrixMixer::setLevels(std::span<const float> levels)
{
    if (!isInitialized()) return audioStatus(AudioError::notInitialized);
    std::lock_guard guard(_levelLock);
    if (levels.size() != _levels.size()) return audioStatus(AudioError::invalidProperty);
    std::copy(levels.begin(), levels.end(), _levels.begin());
    // Each slot is overwritten in full, as it may still hold an older matrix.
    std::copy(levels.begin(), levels.end(), _levelExchange->writeSlot().begin());
    _levelExchange->publish();
    return Status();
}

Status MatrixMixer::levels(std::vector<float>& levels) const
{
    if (!isInitialized()) {
        levels.clear();
        return audioStatus(AudioError::notInitialized);
    }
    std::lock_guard guard(_levelLock);
    levels = _levels;
    return Status();
}

Status MatrixMixer::setParameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float value)
{
    if (parameter != MixerParameter::enable) return audioStatus(AudioError::invalidParameter);
    if (scope != AudioScope::input) return audioStatus(AudioError::invalidScope);
    if (element >= elementCount(AudioScope::input) || element >= kMaxInputBuses)
        return audioStatus(AudioError::invalidElement);
    // Any value but zero switches the bus on.
    _enabled[element].store(value != 0.0f, std::memory_order_release);
    return Status();
}

Status MatrixMixer::parameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float& value) const
{
    value = 0.0f;
    if (parameter == MixerParameter::enable) {
        if (scope != AudioScope::input) return audioStatus(AudioError::invalidScope);
        if (element >= elementCount(AudioScope::input)) return audioStatus(AudioError::invalidElement);
        value = _enabled[element].load(std::memory_order_acquire) ? 1.0f : 0.0f;
        return Status();
    }
    if (parameter != MixerParameter::postAveragePower && parameter != MixerParameter::postPeakLevel)
        return audioStatus(AudioError::invalidParameter);
    if (!isInitialized()) return audioStatus(AudioError::notInitialized);
    const LevelMeter* meter = nullptr;
    // For meters the element is a channel, not a bus as it is for enable: with a stereo bus 0 and
    // a mono bus 1, the mono channel's meter is element 2.
    if (scope == AudioScope::input && element < _inputChannels) meter = &_inputMeters[element];
    else if (scope == AudioScope::output && element < _outputChannels) meter = &_outputMeters[element];
    else if (scope == AudioScope::global) return audioStatus(AudioError::invalidScope);
    else return audioStatus(AudioError::invalidElement);
    value = parameter == MixerParameter::postAveragePower ? meter->averagePowerDecibels() : meter->peakDecibels();
    return Status();
}

// Here the element is a bus, and its switch covers all its channels. The output has a single
// switch for all its channels.
Status MatrixMixer::setMeteringEnabled(AudioScope scope, std::uint32_t element, bool enabled)
{
    if (scope == AudioScope::input && element < elementCount(AudioScope::input) && element < kMaxInputBuses) {
        _busMetering[element].store(enabled, std::memory_order_release);
        return Status();
    }
    if (scope == AudioScope::output && element == 0) {
        _outputMetering.store(enabled, std::memory_order_release);
        return Status();
    }
    return scope == AudioScope::global ? audioStatus(AudioError::invalidScope) : audioStatus(AudioError::invalidElement);
}

// Clears only the readings; levels and switches stay as they are.
Status MatrixMixer::reset()
{
    if (!isInitialized()) return Status();
    for (std::uint32_t i = 0; i < _inputChannels; ++i) _inputMeters[i].reset();
    for (std::uint32_t o = 0; o < _outputChannels; ++o) _outputMeters[o].reset();
    return Status();
}

QB_REALTIME Status MatrixMixer::process(std::uint32_t& flags, const RenderTime& time, std::uint32_t, std::uint32_t frames,
                            AudioBuffers& io) noexcept
{
    // Taken once per cycle, so all channels are mixed with the same matrix even if a new one is
    // published meanwhile.
    _levelExchange->takeLatest();
    const std::vector<float>& levels = _levelExchange->readSlot();
    const std::uint32_t outputs = std::min(io.count(), _outputChannels);
    const std::size_t columns = _outputChannels + 1;
    // Buses are added onto the output, so it has to start at zero.
    io.zero();
    bool anySound = false;
    float* product = _product.buffers().channel(0);
    for (std::uint32_t bus = 0; bus < _scratch.size(); ++bus) {
        const bool metered = _busMetering[bus].load(std::memory_order_acquire);
        const std::uint32_t first = _firstChannelOfBus[bus];
        // A bus that is off or unconnected is not pulled at all. Its meters are reset, or they
        // would go on showing the last cycle it played.
        if (!_enabled[bus].load(std::memory_order_acquire) || activeInputSource(bus).kind == InputSource::Kind::none) {
            if (metered)
                for (std::uint32_t c = 0; c < _scratch[bus].channelCount(); ++c) _inputMeters[first + c].reset();
            continue;
        }
        AudioBuffers in = _scratch[bus].sized(frames);
        std::uint32_t inputFlags = 0;
        // One failing input turns into silence and the other buses still play; process itself
        // reports success.
        if (!pullInput(bus, inputFlags, time, frames, in).ok()) in.zero();
        const bool silent = (inputFlags & RenderFlags::outputIsSilence) != 0;
        anySound = anySound || !silent;
        for (std::uint32_t c = 0; c < in.count(); ++c) {
            const std::uint32_t row = first + c;
            const float inputVolume = levels[row * columns + _outputChannels];
            const float* samples = in.channel(c);
            // The input volume is applied once here and the result reused for each output. A
            // sample of 0.5 with volume 0.5 gives 0.25, a crosspoint of 0.5 adds 0.125 to the
            // output, and a master of 0.5 with output volume 1 leaves 0.0625.
            for (std::uint32_t i = 0; i < frames; ++i) product[i] = inputVolume * samples[i];
            // Measured after the input volume but before the crosspoints, and ahead of the silence
            // test so that the meters of a silent bus are still updated.
            if (metered) _inputMeters[row].measure(product, frames);
            if (silent) continue;
            for (std::uint32_t o = 0; o < outputs; ++o) {
                const float level = levels[row * columns + o];
                if (level == 0.0f) continue;
                float* out = io.channel(o);
                // Unity is common enough to test for, and saves a multiplication per sample.
                if (level == 1.0f)
                    for (std::uint32_t i = 0; i < frames; ++i) out[i] += product[i];
                else
                    for (std::uint32_t i = 0; i < frames; ++i) out[i] += level * product[i];
            }
        }
    }
    const float master = levels[_inputChannels * columns + _outputChannels];
    const bool metered = _outputMetering.load(std::memory_order_acquire);
    for (std::uint32_t o = 0; o < outputs; ++o) {
        // Applied after all buses are summed, so the output meters below show the level that
        // leaves the mixer.
        const float gain = master * levels[_inputChannels * columns + o];
        float* out = io.channel(o);
        if (gain != 1.0f)
            for (std::uint32_t i = 0; i < frames; ++i) out[i] *= gain;
        if (metered) _outputMeters[o].measure(out, frames);
    }
    // Silence is claimed only if every bus pulled reported it. Levels play no part: a sounding
    // input whose crosspoints are all closed still clears the flag.
    if (anySound) flags &= ~RenderFlags::outputIsSilence;
    else flags |= RenderFlags::outputIsSilence;
    return Status();
}

}  // namespace platform
