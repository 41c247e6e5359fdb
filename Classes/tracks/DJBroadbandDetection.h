#pragma once
#include <cstdint>
#include <memory>

/// qm-dsp's broadband detection function, frame by frame: how many frequency bins of a
/// Hanning-windowed frame rose in power by more than a threshold since the frame before. It
/// takes the window, the transform and the magnitudes from qm-dsp as its detection function
/// does, without the phases that function also works out for every bin (an arctangent and an
/// unwrapping each) and this measure never reads, and takes a logarithm only for the power
/// ratios near the threshold: the same values to the last bit, for about half the work. One
/// thread at a time.
class DJBroadbandDetection {
public:
    /// Frames of `frameLength` samples (a power of two), hops of `stepSize`, a bin counting
    /// when its power rose by more than `dbRise` decibels.
    DJBroadbandDetection(std::uint32_t frameLength, std::uint32_t stepSize, double dbRise);
    ~DJBroadbandDetection();
    DJBroadbandDetection(const DJBroadbandDetection&) = delete;
    DJBroadbandDetection& operator=(const DJBroadbandDetection&) = delete;

    /// The value of the next frame of `frameLength` samples.
    double process(const double* frame);

private:
    struct Impl;  // qm-dsp's window and transform, and the bins' last powers
    std::unique_ptr<Impl> m_impl;
};
