#include "Classes/tracks/DJBroadbandDetection.h"

#include <qm-dsp/base/Window.h>
#include <qm-dsp/dsp/phasevocoder/PhaseVocoder.h>
#include <qm-dsp/dsp/transforms/FFT.h>

#include <cmath>
#include <vector>

namespace {

// Far more than the logarithm's rounding moves a ratio (0.2 %): a power ratio further than this
// from the threshold's own is clearly a rise beyond it or not, without the logarithm.
constexpr double kClearMargin = 1.002;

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
    // The bins' rises are random where the audio is noisy: counted without a branch, and the
    // few ratios near the threshold apart.
    const double clearlyAbove = d.riseRatio * kClearMargin;
    const double clearlyBelow = d.riseRatio / kClearMargin;
    std::uint32_t count = 0;
    for (std::size_t bin = 0; bin < d.magnitudes.size(); ++bin) {
        const double power = d.magnitudes[bin] * d.magnitudes[bin];
        const double last = d.lastPowers[bin];
        const double ratio = power / last;  // not read where the bin had no power
        const bool heard = last > 0.0;
        count += static_cast<std::uint32_t>(heard && ratio > clearlyAbove);
        if (heard && !(ratio > clearlyAbove) && !(ratio < clearlyBelow)) [[unlikely]]
            count += static_cast<std::uint32_t>(10.0 * std::log10(ratio) > d.dbRise);
        d.lastPowers[bin] = power;
    }
    return static_cast<double>(count);
}
