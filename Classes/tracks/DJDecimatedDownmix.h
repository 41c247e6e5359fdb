#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Decimator;

/// A mono stream decimated hop by hop for the downbeat finder and kept whole: qm-dsp's
/// decimator, as the finder's own buffering would run it, but through its double-precision
/// entry, which gives the very same samples (the filter works in double either way) in well
/// under half the time. The hops of one stream come in order, from one thread at a time.
class DJDecimatedDownmix {
public:
    /// Hops of `hopFrames` frames, decimated by `factor` (a power of two up to eight that
    /// divides `hopFrames`).
    DJDecimatedDownmix(std::uint32_t hopFrames, std::uint32_t factor);
    ~DJDecimatedDownmix();
    DJDecimatedDownmix(const DJDecimatedDownmix&) = delete;
    DJDecimatedDownmix& operator=(const DJDecimatedDownmix&) = delete;

    /// Decimates the next hop of `hopFrames` frames and keeps the result after the others.
    void push(const float* hop);
    /// The decimated stream so far.
    const float* samples() const noexcept { return _samples.data(); }
    std::size_t length() const noexcept { return _samples.size(); }
    /// Forgets the stream and the filter's state.
    void reset();

private:
    std::unique_ptr<Decimator> _decimator;
    std::vector<double> _hop;        // the hop being decimated
    std::vector<double> _decimated;  // what it decimates to
    std::vector<float> _samples;
};
