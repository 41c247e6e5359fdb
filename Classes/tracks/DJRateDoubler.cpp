/*
 * Interpolates across block boundaries by carrying one sample over in `_last`.
 */
#include "Classes/tracks/DJRateDoubler.h"

const std::vector<float>& DJRateDoubler::process(const std::vector<float>& samples)
{
    _doubled.resize(2 * samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n) {
        // After a reset, input 2, 4 gives 1, 2, 3, 4.
        _doubled[2 * n] = 0.5f * (_last + samples[n]);
        _doubled[2 * n + 1] = samples[n];
        _last = samples[n];
    }
    return _doubled;
}

void DJRateDoubler::reset()
{
    _last = 0.0f;
}
