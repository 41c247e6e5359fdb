#pragma once
#include <chrono>
#include <cstdint>

/// A deck's rate source: the scratching controllers, which turn the hand's movements into the
/// deck's playback rate, and answer for the deck what its file player needs for slip mode.
/// Declared beside the file player, which asks it whether a scratch drives the deck; the
/// deck's resampler asks it for the rate once per render cycle. Implemented by the controllers
/// above. Every operation is asked on the render thread (or the key-lock worker): wait-free.
class QBRateDelegate {
public:
    virtual ~QBRateDelegate() = default;

    /// Seconds on the one monotonic clock that scratch events, the scratching controllers and
    /// the slip position share. Any thread; wait-free and without a system call (vDSO).
    static double monotonicTime() noexcept
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    /// The rate for this render cycle, from the deck's own rate `rate`, the position heard at
    /// the start of the cycle `currentTime` (seconds) and the cycle's `bufferSize` frames.
    virtual float rateForRenderCycleAtCurrentTimeBufferSize(float rate, float currentTime,
                                                           std::uint32_t bufferSize) noexcept = 0;
    /// Whether a touch or jog scratch is driving the deck now.
    virtual bool isScratching() const noexcept = 0;
    /// Whether the deck scratches in its animation mode (which always resamples).
    virtual bool scratchAnimationMode() const noexcept = 0;
    /// The deck's tempo, the rate slip mode's shadow position runs at.
    virtual float masterSpeed() const noexcept = 0;
    /// The position heard, seconds.
    virtual float currentAbsoluteAudioTime() const noexcept = 0;
    /// Whether key lock is on.
    virtual bool preservesPitch() const noexcept = 0;
};
