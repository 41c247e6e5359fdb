/*
 * Filters and averages the channels of each block down to mono. The constructor gives the sections
 * in use the same coefficients, and process runs the signal through them one after another. Their
 * state persists until reset, so blocks must come in stream order.
 */
#include "Classes/tracks/DJHighPassDownmix.h"

#include <algorithm>
#include <numbers>

DJHighPassDownmix::DJHighPassDownmix(double cutoffHz, double sampleRate, std::int32_t channelCount,
                                     std::int32_t sections)
    : _sectionCount(std::clamp<std::int32_t>(sections, 1, kMaxSections)),
      _channelCount(std::max<std::int32_t>(1, channelCount))
{
    // The cap keeps the cutoff below half the sample rate: at 44100 Hz it is at most 19845 Hz.
    const BiquadCoefficients section =
        BiquadCoefficients::highPass(std::min(cutoffHz, 0.45 * sampleRate), 1.0 / std::numbers::sqrt2, sampleRate);
    for (std::int32_t s = 0; s < _sectionCount; ++s)
        _sections[s].setCoefficients(section);
}

const std::vector<float>& DJHighPassDownmix::process(const float* const* channels, std::int32_t frames)
{
    const auto count = static_cast<std::size_t>(std::max<std::int32_t>(0, frames));
    // Each section filters a pair: the first channel and the sum of the others, which add up
    // to the filtered downmix.
    _first.assign(channels[0], channels[0] + count);
    // Stays all zero for a mono stream, so the sum below is then the first channel alone.
    _others.assign(count, 0.0f);
    for (std::int32_t c = 1; c < _channelCount; ++c)
        for (std::size_t i = 0; i < count; ++i)
            _others[i] += channels[c][i];
    for (std::int32_t s = 0; s < _sectionCount; ++s) {
        _sections[s].process(_first.data(), _others.data(), static_cast<std::uint32_t>(count));
        _sections[s].sanitizeState();
    }
    const float scale = 1.0f / static_cast<float>(_channelCount);
    for (std::size_t i = 0; i < count; ++i)
        _first[i] = (_first[i] + _others[i]) * scale;
    return _first;
}

void DJHighPassDownmix::reset()
{
    for (std::int32_t s = 0; s < _sectionCount; ++s)
        _sections[s].reset();
}
