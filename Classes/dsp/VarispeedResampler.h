#pragma once

#include "Platform/Foundation/Assert.h"

#include <cstdint>
#include <vector>

/// One channel's band-limited resampler with a continuously variable ratio: a windowed-sinc
/// interpolator whose cutoff follows the ratio, so that a faster speed is filtered before it
/// folds back. It states the exact number of input frames it takes for a number of output
/// frames, and takes exactly those: over many calls the input consumed is the sum of the
/// output counts times the ratio, to the frame. Output is time-aligned with input: after a
/// reset the first output frame is the first input frame.
///
/// Owned by one unit; made and reset on any thread that owns it, processed on the render
/// thread (or the converter's thread): process() allocates nothing and never waits.
class VarispeedResampler {
public:
    /// Input frames held beyond the frame being played: the first call after a reset takes
    /// this many on top of the ratio's share.
    static constexpr std::uint32_t kLookaheadFrames = 71;

    /// A resampler taking at most `maxInputFrames` input frames per call.
    explicit VarispeedResampler(std::uint32_t maxInputFrames);

    /// Forgets the input seen so far: the next output starts at the next input frame.
    QB_REALTIME void reset() noexcept;

    /// The input frames that `outputFrames` output frames take when `inputRate` becomes
    /// `outputRate` (rates in Hz, or any pair with that ratio). Zero is a valid answer: at
    /// slow speeds the frames already held may serve a whole call.
    QB_REALTIME std::uint32_t inputFramesNeeded(std::uint32_t outputFrames, double inputRate,
                                                double outputRate) const noexcept;
    /// The most output frames that `inputFrames` input frames can make at those rates.
    QB_REALTIME std::uint32_t outputFramesForInput(std::uint32_t inputFrames, double inputRate,
                                                   double outputRate) const noexcept;
    /// Turns `inputFrames` frames (which must be inputFramesNeeded(outputFrames, …) and at
    /// most the largest count) into `outputFrames` frames. Missing input counts as silence.
    QB_REALTIME void process(const float* input, std::uint32_t inputFrames, float* output, std::uint32_t outputFrames,
                             double inputRate, double outputRate) noexcept;

    std::uint32_t maxInputFrames() const noexcept { return m_maxInputFrames; }

private:
    static std::uint64_t stepFor(double inputRate, double outputRate) noexcept;

    std::uint32_t m_maxInputFrames;
    std::vector<float> m_buffer;      // held input, then the new input of a call
    std::uint32_t m_filled = 0;       // valid frames in m_buffer
    std::uint64_t m_position = 0;     // next output's place in m_buffer, 32.32 fixed point
};
