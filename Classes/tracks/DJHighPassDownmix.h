#pragma once
#include "Classes/dsp/BiquadSection.h"

#include <cstdint>
#include <vector>

/// The mono downmix of an analysis stream above a cutoff (a maximally flat second-order
/// high-pass, or two of them in a row: fourth order, 6 dB down at the cutoff), block by block
/// with its state kept between blocks. One analysis thread.
class DJHighPassDownmix {
public:
    /// `sections` 1 (12 dB per octave) or 2 (24 dB per octave).
    DJHighPassDownmix(double cutoffHz, double sampleRate, std::int32_t channelCount, std::int32_t sections = 1);

    /// The filtered downmix of `frames` frames of one float array per channel; valid until
    /// the next call.
    const std::vector<float>& process(const float* const* channels, std::int32_t frames);
    /// Forgets the signal so far.
    void reset();

private:
    static constexpr std::int32_t kMaxSections = 2;
    BiquadSection _sections[kMaxSections];
    std::int32_t _sectionCount;
    std::int32_t _channelCount;
    std::vector<float> _first;   // the first channel, then the downmix
    std::vector<float> _others;  // the sum of the other channels
};
