#pragma once
#include "Platform/Foundation/Assert.h"

/// The normalised coefficients of one second-order section (a0 divided out), with the standard
/// bilinear-transform designs for the response types the effects need. A plain value; any
/// thread. Designs are computed in double and are cheap enough for the render thread.
struct BiquadCoefficients {
    /// Feed-forward coefficients.
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    /// Feedback coefficients (a0 is 1).
    float a1 = 0.0f;
    float a2 = 0.0f;

    /// Low-pass whose magnitude at `frequencyHz` equals `q` (q = 1/sqrt(2) is maximally flat).
    static BiquadCoefficients lowPass(double frequencyHz, double q, double sampleRateHz) noexcept;
    /// High-pass whose magnitude at `frequencyHz` equals `q`.
    static BiquadCoefficients highPass(double frequencyHz, double q, double sampleRateHz) noexcept;
    /// Low shelf: `gainDb` at 0 Hz, half of it at `frequencyHz`, unity towards the top.
    QB_REALTIME static BiquadCoefficients lowShelf(double frequencyHz, double q, double gainDb,
                                       double sampleRateHz) noexcept;
    /// Peaking band: `gainDb` at `frequencyHz`, unity away from it.
    QB_REALTIME static BiquadCoefficients peaking(double frequencyHz, double q, double gainDb,
                                      double sampleRateHz) noexcept;
    /// High shelf: `gainDb` at half the sample rate, half of it at `frequencyHz`.
    QB_REALTIME static BiquadCoefficients highShelf(double frequencyHz, double q, double gainDb,
                                        double sampleRateHz) noexcept;

    /// Equal when every coefficient is.
    bool operator==(const BiquadCoefficients&) const = default;
};
