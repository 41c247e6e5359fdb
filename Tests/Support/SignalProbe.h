#pragma once

#include "Platform/RealTime/AudioThreadScope.h"
#include "Support/AllocationCounter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qbtest {

/// Synthesized test signals and the measurements the DSP tests make on rendered output.
/// Stateless; any thread.
class SignalProbe {
public:
    static constexpr double kSampleRateHz = 44100.0;

    /// `frames` frames of a sine at `frequencyHz`, starting at phase 0.
    static std::vector<float> sine(double frequencyHz, std::size_t frames, float amplitude = 0.5f,
                                   double sampleRateHz = kSampleRateHz);
    /// `frames` frames of uniform white noise in [-amplitude, amplitude], reproducible by seed.
    static std::vector<float> noise(std::size_t frames, std::uint32_t seed, float amplitude = 1.0f);
    /// A unit impulse at `at`, silence elsewhere.
    static std::vector<float> impulse(std::size_t frames, std::size_t at);

    /// Amplitude of the component at `frequencyHz` in `samples[from, from + count)`, by
    /// correlation with a sine and a cosine (count should hold whole periods).
    static double toneAmplitude(const std::vector<float>& samples, double frequencyHz, std::size_t from,
                                std::size_t count, double sampleRateHz = kSampleRateHz);
    /// Magnitude in dB at `frequencyHz` of a filter whose impulse response is `response`.
    static double responseDb(const std::vector<float>& response, double frequencyHz,
                             double sampleRateHz = kSampleRateHz);
    /// The frequency of least magnitude of `response` on a logarithmic grid from `lowHz` to
    /// `highHz` (about 0.1 % apart).
    static double deepestNotchHz(const std::vector<float>& response, double lowHz, double highHz,
                                 double sampleRateHz = kSampleRateHz);
    /// The frequency of a steady tone in `samples[from, from + count)` from the spacing of its
    /// rising zero crossings (interpolated between samples); 0 without two crossings.
    static double zeroCrossingFrequency(const std::vector<float>& samples, std::size_t from, std::size_t count,
                                        double sampleRateHz = kSampleRateHz);
    /// Largest |x[n] - x[n-1]| over the signal.
    static double largestStep(const std::vector<float>& samples);
    /// Samples that carry their own stream index, `from` onwards (exact in float up to 2^24).
    static std::vector<float> indexRamp(std::size_t from, std::size_t count);
    /// Whether `count` samples of an index ramp run on without a gap or a jump.
    static bool isIndexRun(const float* samples, std::size_t count);
    /// Largest |a[n] - b[n]| over the shorter of the two signals.
    static double largestDifference(const std::vector<float>& a, const std::vector<float>& b);
    /// Largest |x[n]|.
    static double peak(const std::vector<float>& samples);
    /// Whether every sample is finite.
    static bool allFinite(const std::vector<float>& samples);
    /// Whether any sample is a denormal (subnormal) number.
    static bool anyDenormal(const std::vector<float>& samples);
    /// 20·log10(ratio).
    static double toDb(double ratio);

    /// Runs `processor.process(left, right, n)` over both channels in blocks of `blockFrames`.
    template <class Processor>
    static void processInBlocks(Processor& processor, std::vector<float>& left, std::vector<float>& right,
                                std::size_t blockFrames) {
        for (std::size_t done = 0; done < left.size(); done += blockFrames) {
            const std::size_t n = done + blockFrames <= left.size() ? blockFrames : left.size() - done;
            processor.process(left.data() + done, right.data() + done, static_cast<std::uint32_t>(n));
        }
    }

    /// Allocations `processor` makes while it renders `blocks` blocks of noise of
    /// `blockFrames` frames on a thread flagged as an audio thread, after a warm-up of 8 blocks.
    template <class Processor>
    static std::uint64_t allocationsWhileRendering(Processor& processor, std::size_t blockFrames, int blocks) {
        std::vector<float> left = noise(blockFrames, 1);
        std::vector<float> right = noise(blockFrames, 2);
        const platform::rt::AudioThreadScope audioThread;
        for (int i = 0; i < 8; ++i)
            processor.process(left.data(), right.data(), static_cast<std::uint32_t>(blockFrames));
        const AllocationCounter allocations;
        for (int i = 0; i < blocks; ++i)
            processor.process(left.data(), right.data(), static_cast<std::uint32_t>(blockFrames));
        return allocations.count();
    }

    /// Gain in dB that `processor` applies to a steady sine at `frequencyHz`: one second of the
    /// sine on both channels, in 512-frame blocks, measured on the left over the last half.
    template <class Processor>
    static double steadyGainDb(Processor& processor, double frequencyHz) {
        constexpr std::size_t kFrames = 44100;
        constexpr float kAmplitude = 0.25f;
        std::vector<float> left = sine(frequencyHz, kFrames, kAmplitude);
        std::vector<float> right = left;
        processInBlocks(processor, left, right, 512);
        return toDb(toneAmplitude(left, frequencyHz, kFrames / 2, kFrames / 2) / kAmplitude);
    }
};

}  // namespace qbtest
