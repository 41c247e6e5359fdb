#include "Classes/tracks/DJHighPassDownmix.h"

#include <algorithm>
#include <numbers>

DJHighPassDownmix::DJHighPassDownmix(double cutoffHz, double sampleRate, std::int32_t channelCount)
    : _channelCount(std::max<std::int32_t>(1, channelCount))
{
    _section.setCoefficients(
        BiquadCoefficients::highPass(std::min(cutoffHz, 0.45 * sampleRate), 1.0 / std::numbers::sqrt2, sampleRate));
}

const std::vector<float>& DJHighPassDownmix::process(const float* const* channels, std::int32_t frames)
{
    const auto count = static_cast<std::size_t>(std::max<std::int32_t>(0, frames));
    // The section filters a pair: the first channel and the sum of the others, which add up
    // to the filtered downmix.
    _first.assign(channels[0], channels[0] + count);
    _others.assign(count, 0.0f);
    for (std::int32_t c = 1; c < _channelCount; ++c)
        for (std::size_t i = 0; i < count; ++i)
            _others[i] += channels[c][i];
    _section.process(_first.data(), _others.data(), static_cast<std::uint32_t>(count));
    _section.sanitizeState();
    const float scale = 1.0f / static_cast<float>(_channelCount);
    for (std::size_t i = 0; i < count; ++i)
        _first[i] = (_first[i] + _others[i]) * scale;
    return _first;
}

void DJHighPassDownmix::reset()
{
    _section.reset();
}
