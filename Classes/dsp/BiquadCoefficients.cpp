/*
 * Turns a corner or centre frequency, a q and, for the shelves and the peak, a gain into
 * second-order coefficients. Each design takes the angle terms from angleOf(), forms six raw
 * coefficients in double and hands them to normalised(), which divides by a0 and narrows to float.
 * Nothing is clamped here, so callers keep q above 0 and the frequency between 0 and half the
 * sample rate.
 */
#include "Classes/dsp/BiquadCoefficients.h"

#include "Classes/dsp/DspMath.h"

#include <cmath>

namespace {

struct Angle {
    double cosine;
    double alpha;  // sin(w0) / (2q)
};

// For example, 11025 Hz at 44100 Hz with q 0.5 gives w0 = pi/2, so cosine 0 and alpha 1.
Angle angleOf(double frequencyHz, double q, double sampleRateHz) noexcept {
    const double w0 = 2.0 * DspMath::kPi * frequencyHz / sampleRateHz;
    return {std::cos(w0), std::sin(w0) / (2.0 * q)};
}

BiquadCoefficients normalised(double b0, double b1, double b2, double a0, double a1, double a2) noexcept {
    return {static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b2 / a0),
            static_cast<float>(a1 / a0), static_cast<float>(a2 / a0)};
}

}  // namespace

BiquadCoefficients BiquadCoefficients::lowPass(double frequencyHz, double q, double sampleRateHz) noexcept {
    const auto [c, alpha] = angleOf(frequencyHz, q, sampleRateHz);
    // At 0 Hz the b and a sums are both 2 - 2c, so the gain is 1; at half the sample rate b0 - b1
    // + b2 is 0.
    return normalised((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

BiquadCoefficients BiquadCoefficients::highPass(double frequencyHz, double q, double sampleRateHz) noexcept {
    const auto [c, alpha] = angleOf(frequencyHz, q, sampleRateHz);
    return normalised((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

QB_REALTIME BiquadCoefficients BiquadCoefficients::lowShelf(double frequencyHz, double q, double gainDb,
                                                double sampleRateHz) noexcept {
    const auto [c, alpha] = angleOf(frequencyHz, q, sampleRateHz);
    // Dividing by 40 makes a the square root of the linear gain, because the shelf reaches a * a
    // at 0 Hz: 12 dB gives a of about 1.995 and a gain of about 3.98.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double k = 2.0 * std::sqrt(a) * alpha;
    return normalised(a * ((a + 1.0) - (a - 1.0) * c + k), 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
                      a * ((a + 1.0) - (a - 1.0) * c - k), (a + 1.0) + (a - 1.0) * c + k,
                      -2.0 * ((a - 1.0) + (a + 1.0) * c), (a + 1.0) + (a - 1.0) * c - k);
}

QB_REALTIME BiquadCoefficients BiquadCoefficients::peaking(double frequencyHz, double q, double gainDb,
                                               double sampleRateHz) noexcept {
    const auto [c, alpha] = angleOf(frequencyHz, q, sampleRateHz);
    const double a = std::pow(10.0, gainDb / 40.0);
    // At the centre the gain is (alpha * a) / (alpha / a) = a * a. With 0 dB, a is 1 and both
    // polynomials match, so the section passes its input unchanged.
    return normalised(1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

QB_REALTIME BiquadCoefficients BiquadCoefficients::highShelf(double frequencyHz, double q, double gainDb,
                                                 double sampleRateHz) noexcept {
    const auto [c, alpha] = angleOf(frequencyHz, q, sampleRateHz);
    const double a = std::pow(10.0, gainDb / 40.0);
    const double k = 2.0 * std::sqrt(a) * alpha;
    // The low shelf mirrored in frequency: the sign of c flips, as do those of b1 and a1.
    return normalised(a * ((a + 1.0) + (a - 1.0) * c + k), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                      a * ((a + 1.0) + (a - 1.0) * c - k), (a + 1.0) - (a - 1.0) * c + k,
                      2.0 * ((a - 1.0) - (a + 1.0) * c), (a + 1.0) - (a - 1.0) * c - k);
}
