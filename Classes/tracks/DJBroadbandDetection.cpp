#include "Classes/tracks/DJBroadbandDetection.h"

#include <qm-dsp/base/Window.h>
#include <qm-dsp/dsp/phasevocoder/PhaseVocoder.h>
#include <qm-dsp/dsp/transforms/FFT.h>

#include <cmath>
#include <vector>

namespace {

// Far more than the logarithm's rounding moves a ratio: 0.2 %.
constexpr double kClearMargin = 1.002;

// Whether a power ratio is a rise of more than `dbRise` decibels, as 10 log10(ratio) > dbRise
// answers it: ratios clearly above or below the threshold's own are answered without the
// logarithm, which is then worked out only for the few near it.
bool risesBeyond(double ratio, double thresholdRatio, double dbRise)
{
    if (ratio > thresholdRatio * kClearMargin)
        return true;
    if (ratio < thresholdRatio / kClearMargin)
        return false;
    return 10.0 * std::log10(ratio) > dbRise;
}

// qm-dsp's phase vocoder up to its magnitudes: its own copy, shift, transform and magnitudes,
// in the order its full pass takes them.
class MagnitudeVocoder final : public PhaseVocoder {
public:
    MagnitudeVocoder(int size, int hop) : PhaseVocoder(size, hop) {}

    void magnitudes(const double* frame, double* magnitudes)
    {
        for (int i = 0; i < m_n; ++i)
            m_time[i] = frame[i];
        FFTShift(m_time);
        m_fft->forward(m_time, m_real, m_imag);
        getMagnitudes(magnitudes);
    }
};

}  // namespace

struct DJBroadbandDetection::Impl {
    Impl(std::uint32_t frameLength, std::uint32_t stepSize, double rise)
        : window(HanningWindow, static_cast<int>(frameLength)),
          vocoder(static_cast<int>(frameLength), static_cast<int>(stepSize)),
          windowed(frameLength, 0.0),
          magnitudes(frameLength / 2 + 1, 0.0),
          lastPowers(frameLength / 2 + 1, 0.0),
          dbRise(rise),
          riseRatio(std::pow(10.0, rise / 10.0))
    {
    }

    Window<double> window;
    MagnitudeVocoder vocoder;
    std::vector<double> windowed;
    std::vector<double> magnitudes;
    std::vector<double> lastPowers;
    double dbRise;
    double riseRatio;  // the power ratio of dbRise
};

DJBroadbandDetection::DJBroadbandDetection(std::uint32_t frameLength, std::uint32_t stepSize, double dbRise)
    : m_impl(std::make_unique<Impl>(frameLength, stepSize, dbRise))
{
}

DJBroadbandDetection::~DJBroadbandDetection() = default;

double DJBroadbandDetection::process(const double* frame)
{
    Impl& d = *m_impl;
    d.window.cut(frame, d.windowed.data());
    d.vocoder.magnitudes(d.windowed.data(), d.magnitudes.data());
    double value = 0.0;
    for (std::size_t bin = 0; bin < d.magnitudes.size(); ++bin) {
        const double power = d.magnitudes[bin] * d.magnitudes[bin];
        if (d.lastPowers[bin] > 0.0 && risesBeyond(power / d.lastPowers[bin], d.riseRatio, d.dbRise))
            value = value + 1;
        d.lastPowers[bin] = power;
    }
    return value;
}
