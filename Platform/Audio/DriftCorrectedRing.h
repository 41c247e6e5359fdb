#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

/// Carries frames from one device's clock to another's: one real-time thread writes what its
/// device played (a slice of its channels), another reads as its own device asks, through a
/// variable-rate converter (libsoxr) whose ratio follows the ring's fill, so that two clocks
/// that drift apart keep the fill near its target. A read that finds too little plays silence,
/// counts an underrun and waits (without blocking) for the fill to reach the target again; a
/// write that finds no room drops frames and counts an overrun. Made outside the render
/// threads; `write` and `read` are wait-free, allocate nothing and are each used by one thread.
class PLATFORM_API DriftCorrectedRing {
public:
    /// The largest share by which the ratio strays from the clocks' nominal ratio.
    static constexpr double kMaxCorrection = 0.01;

    /// A ring for `channels` channels written at `inputRate` and read at `outputRate` in reads
    /// of up to `maxReadFrames`, aiming at `targetFrames` frames in the ring.
    static Result<std::unique_ptr<DriftCorrectedRing>> make(std::uint32_t channels, double inputRate, double outputRate,
                                                           std::uint32_t maxReadFrames, std::uint32_t targetFrames);
    ~DriftCorrectedRing();
    DriftCorrectedRing(const DriftCorrectedRing&) = delete;
    DriftCorrectedRing& operator=(const DriftCorrectedRing&) = delete;

    /// Stores `frames` frames of channels `firstChannel` … `firstChannel + channels − 1` of an
    /// interleaved buffer with `stride` channels per frame. Writer thread.
    QB_REALTIME void write(const float* interleaved, std::uint32_t frames, std::uint32_t stride,
                           std::uint32_t firstChannel) noexcept;
    /// Fills `frames` interleaved frames (at most maxReadFrames; the rest is silence). Reader thread.
    QB_REALTIME void read(float* interleaved, std::uint32_t frames) noexcept;

    std::uint32_t channelCount() const noexcept { return _channels; }
    std::uint32_t targetFrames() const noexcept { return _target; }
    /// Frames waiting in the ring. Any thread.
    std::uint32_t fillFrames() const noexcept;
    /// Reads that ran dry, and writes that found no room. Any thread.
    std::uint64_t underruns() const noexcept { return _underruns.load(std::memory_order_relaxed); }
    std::uint64_t overruns() const noexcept { return _overruns.load(std::memory_order_relaxed); }
    /// Input frames per output frame now, as last set on the converter. Any thread.
    double ratio() const noexcept { return _ratio.load(std::memory_order_relaxed); }

private:
    struct Impl;
    DriftCorrectedRing(std::uint32_t channels, std::uint32_t capacity, std::uint32_t target, double nominalRatio,
                       double outputRate, std::uint32_t maxReadFrames, std::unique_ptr<Impl> impl);
    QB_REALTIME void correctRatio(std::uint32_t framesRead) noexcept;

    const std::uint32_t _channels;
    const std::uint32_t _capacity;      // frames, a power of two
    const std::uint32_t _target;
    const double _nominalRatio;
    const double _outputRate;
    const std::uint32_t _maxReadFrames;
    std::unique_ptr<Impl> _impl;
    std::vector<float> _frames;         // interleaved, _capacity × _channels
    std::atomic<std::uint64_t> _written{0};
    std::atomic<std::uint64_t> _read{0};
    std::atomic<std::uint64_t> _underruns{0};
    std::atomic<std::uint64_t> _overruns{0};
    std::atomic<double> _ratio;
    // Reader thread only.
    bool _priming = true;
    double _smoothedFill = 0.0;
    double _integral = 0.0;
};

}  // namespace platform
