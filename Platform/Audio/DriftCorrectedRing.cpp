#include "Platform/Audio/DriftCorrectedRing.h"

#include <soxr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

namespace {

// The fill is smoothed over a few reads (it jumps by a device buffer at every write), and the
// ratio follows the smoothed error, proportionally and through its integral, so a steady drift
// between the clocks ends with the fill at the target.
constexpr double kFillSmoothing = 0.02;
constexpr double kProportional = 0.002;
constexpr double kIntegralPerSecond = 0.002;

}  // namespace

struct DriftCorrectedRing::Impl {
    soxr_t soxr = nullptr;
    ~Impl()
    {
        if (soxr) soxr_delete(soxr);
    }
};

Result<std::unique_ptr<DriftCorrectedRing>> DriftCorrectedRing::make(std::uint32_t channels, double inputRate,
                                                                     double outputRate, std::uint32_t maxReadFrames,
                                                                     std::uint32_t targetFrames)
{
    if (channels == 0 || inputRate <= 0 || outputRate <= 0 || maxReadFrames == 0 || targetFrames == 0)
        return Error("Cannot carry " + std::to_string(channels) + " channels from " + std::to_string(inputRate) +
                     " Hz to " + std::to_string(outputRate) + " Hz");
    const double nominal = inputRate / outputRate;
    auto impl = std::make_unique<Impl>();
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_VR);
    soxr_error_t error = nullptr;
    // A variable-rate converter is made for the largest ratio it will be given.
    impl->soxr = soxr_create(nominal * (1.0 + 2 * kMaxCorrection), 1.0, channels, &error, &io, &quality, nullptr);
    if (!impl->soxr || error)
        return Error("soxr", 1, std::string("Cannot make a variable-rate converter: ") + (error ? error : "unknown"));
    soxr_set_io_ratio(impl->soxr, nominal, 0);
    const auto capacity = std::bit_ceil(std::max<std::uint32_t>(8 * targetFrames, 4 * maxReadFrames));
    return std::unique_ptr<DriftCorrectedRing>(
        new DriftCorrectedRing(channels, capacity, targetFrames, nominal, outputRate, maxReadFrames, std::move(impl)));
}

DriftCorrectedRing::DriftCorrectedRing(std::uint32_t channels, std::uint32_t capacity, std::uint32_t target,
                                       double nominalRatio, double outputRate, std::uint32_t maxReadFrames,
                                       std::unique_ptr<Impl> impl)
    : _channels(channels), _capacity(capacity), _target(target), _nominalRatio(nominalRatio), _outputRate(outputRate),
      _maxReadFrames(maxReadFrames), _impl(std::move(impl)), _frames(std::size_t(capacity) * channels, 0.0f),
      _ratio(nominalRatio), _smoothedFill(target)
{
    // The converter sets up its buffers on its first blocks: run them here, on silence, so the
    // reader's thread never allocates. As much goes in as comes out, so no silence is left
    // waiting inside to delay what follows.
    std::vector<float> silence(std::size_t(maxReadFrames) * channels, 0.0f);
    std::vector<float> out(std::size_t(maxReadFrames) * channels, 0.0f);
    for (int block = 0; block < 4; ++block) {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        soxr_process(_impl->soxr, silence.data(), maxReadFrames, &consumed, out.data(), maxReadFrames, &produced);
    }
}

DriftCorrectedRing::~DriftCorrectedRing() = default;

std::uint32_t DriftCorrectedRing::fillFrames() const noexcept
{
    return std::uint32_t(_written.load(std::memory_order_acquire) - _read.load(std::memory_order_acquire));
}

QB_REALTIME void DriftCorrectedRing::write(const float* interleaved, std::uint32_t frames, std::uint32_t stride,
                               std::uint32_t firstChannel) noexcept
{
    const std::uint64_t written = _written.load(std::memory_order_relaxed);
    const std::uint64_t space = _capacity - (written - _read.load(std::memory_order_acquire));
    if (frames > space) {
        _overruns.fetch_add(1, std::memory_order_relaxed);
        frames = std::uint32_t(space);
    }
    const std::uint32_t channels = std::min(_channels, stride > firstChannel ? stride - firstChannel : 0u);
    for (std::uint32_t i = 0; i < frames; ++i) {
        float* to = &_frames[std::size_t((written + i) & (_capacity - 1)) * _channels];
        const float* from = interleaved + std::size_t(i) * stride + firstChannel;
        for (std::uint32_t c = 0; c < channels; ++c) to[c] = from[c];
        for (std::uint32_t c = channels; c < _channels; ++c) to[c] = 0.0f;
    }
    _written.store(written + frames, std::memory_order_release);
}

QB_REALTIME void DriftCorrectedRing::read(float* interleaved, std::uint32_t frames) noexcept
{
    const std::uint32_t wanted = std::min(frames, _maxReadFrames);
    std::uint32_t produced = 0;
    if (_priming && fillFrames() >= _target) _priming = false;
    // Bounded, so a converter that keeps taking input without answering cannot hold the thread.
    for (int step = 0; !_priming && produced < wanted && step < 64; ++step) {
        const std::uint64_t read = _read.load(std::memory_order_relaxed);
        const std::uint64_t available = _written.load(std::memory_order_acquire) - read;
        const auto offset = std::uint32_t(read & (_capacity - 1));
        // The converter keeps whatever it is given: feed it only what this read needs, so the
        // frames wait in the ring, where the fill measures them.
        const auto needed = std::uint64_t(std::ceil((wanted - produced) * _ratio.load(std::memory_order_relaxed))) + 1;
        const auto chunk = std::uint32_t(std::min({available, std::uint64_t(_capacity - offset), needed}));
        if (chunk == 0) {
            _underruns.fetch_add(1, std::memory_order_relaxed);
            _priming = true;
            break;
        }
        std::size_t consumed = 0;
        std::size_t made = 0;
        soxr_process(_impl->soxr, &_frames[std::size_t(offset) * _channels], chunk, &consumed,
                     interleaved + std::size_t(produced) * _channels, wanted - produced, &made);
        _read.store(read + consumed, std::memory_order_release);
        produced += std::uint32_t(made);
    }
    std::memset(interleaved + std::size_t(produced) * _channels, 0,
                std::size_t(frames - produced) * _channels * sizeof(float));
    if (!_priming) correctRatio(wanted);
}

QB_REALTIME void DriftCorrectedRing::correctRatio(std::uint32_t framesRead) noexcept
{
    _smoothedFill += kFillSmoothing * (double(fillFrames()) - _smoothedFill);
    const double error = (_smoothedFill - _target) / _target;
    _integral += error * kIntegralPerSecond * framesRead / _outputRate;
    _integral = std::clamp(_integral, -kMaxCorrection, kMaxCorrection);
    const double correction = std::clamp(kProportional * error + _integral, -kMaxCorrection, kMaxCorrection);
    // A fuller ring is drained by taking more input per output frame.
    const double ratio = _nominalRatio * (1.0 + correction);
    soxr_set_io_ratio(_impl->soxr, ratio, framesRead);
    _ratio.store(ratio, std::memory_order_relaxed);
}

}  // namespace platform
