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
          powers(frameLength / 2 + 1, 0.0),
          dbRise(rise),
          riseRatio(std::pow(10.0, rise / 10.0))
    {
    }

    Window<double> window;
    MagnitudeVocoder vocoder;
    std::vector<double> windowed;
    std::vector<double> magnitudes;
    std::vector<double> lastPowers;
    std::vector<double> powers;  // this frame's, then the last
    double dbRise;
    double riseRatio;  // the power ratio of dbRise
};

DJBroadbandDetection::DJBroadbandDetection(std::uint32_t frameLength, std::uint32_t stepSize, double dbRise)
    : m_impl(std::make_unique<Impl>(frameLength, stepSize, dbRise))
{
}

DJBroadbandDetection::~DJBroadbandDetection() = default;

// Where the processor has them, the bins go four at a time: the same counts, a clone apart.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QB_BROADBAND_CLONES __attribute__((target_clones("default", "arch=x86-64-v3")))
#else
#define QB_BROADBAND_CLONES
#endif

QB_BROADBAND_CLONES double DJBroadbandDetection::process(const double* frame)
{
    Impl& d = *m_impl;
    d.window.cut(frame, d.windowed.data());
    d.vocoder.magnitudes(d.windowed.data(), d.magnitudes.data());
    // A bin's power is held against the threshold's times its last, without a division and
    // without a branch; only the few near the threshold, where rounding could tip the
    // product's verdict, take the logarithm of their ratio, as the detection function does.
    // (Powers of float audio never come near the doubles' subnormal range, where the product
    // would lose precision.)
    const double clearlyAbove = d.riseRatio * kClearMargin;
    const double clearlyBelow = d.riseRatio / kClearMargin;
    const std::size_t bins = d.magnitudes.size();
    const double* magnitudes = d.magnitudes.data();
    const double* last = d.lastPowers.data();
    double* powers = d.powers.data();
    std::uint32_t count = 0;
    std::uint32_t near = 0;
    for (std::size_t bin = 0; bin < bins; ++bin) {
        const double power = magnitudes[bin] * magnitudes[bin];
        const bool heard = last[bin] > 0.0;
        const bool above = power > clearlyAbove * last[bin];
        const bool below = power < clearlyBelow * last[bin];
        count += static_cast<std::uint32_t>(heard & above);
        near += static_cast<std::uint32_t>(heard & !above & !below);
        powers[bin] = power;
    }
    if (near > 0) [[unlikely]] {
        for (std::size_t bin = 0; bin < bins; ++bin) {
            if (!(last[bin] > 0.0) || powers[bin] > clearlyAbove * last[bin] || powers[bin] < clearlyBelow * last[bin])
                continue;
            count += static_cast<std::uint32_t>(10.0 * std::log10(powers[bin] / last[bin]) > d.dbRise);
        }
    }
    d.lastPowers.swap(d.powers);
    return static_cast<double>(count);
}
