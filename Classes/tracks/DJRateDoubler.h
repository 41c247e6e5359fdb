#pragma once
#include <vector>

/// A mono stream at twice its rate, block by block: each sample is followed by the one halfway
/// to the next (linear interpolation, one sample late), with the last sample kept between
/// blocks. What it adds above the old rate's Nyquist frequency mirrors the signal below it and
/// is far down for the low tones an analysis looks at. One analysis thread.
class DJRateDoubler {
public:
    /// Twice as many samples as `samples`; valid until the next call.
    const std::vector<float>& process(const std::vector<float>& samples);
    /// Forgets the signal so far.
    void reset();

private:
    float _last = 0.0f;
    std::vector<float> _doubled;
};
