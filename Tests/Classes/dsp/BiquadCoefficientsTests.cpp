/*
 * Checks filter designs by their frequency response instead of by their coefficients. Each table
 * row designs a filter, and magnitudeDb() evaluates its transfer function at one frequency where
 * the gain is known in closed form. A separate test covers bands with 0 dB gain, which must leave
 * the signal unchanged.
 */
#include "Classes/dsp/BiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kRate = 44100.0;

// Puts z⁻¹ = e^(−jω) into the transfer function. The leading denominator coefficient is taken as
// 1, so designs must be normalised to it. At 0 Hz z⁻¹ is 1 and at half the rate it is −1.
double magnitudeDb(const BiquadCoefficients& c, double frequencyHz) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / kRate);
    const std::complex<double> z2 = z1 * z1;
    const auto d = [](float coefficient) { return static_cast<double>(coefficient); };
    const std::complex<double> h = (d(c.b0) + d(c.b1) * z1 + d(c.b2) * z2) / (1.0 + d(c.a1) * z1 + d(c.a2) * z2);
    return 20.0 * std::log10(std::abs(h));
}

struct DesignCase {
    const char* name;
    BiquadCoefficients coefficients;
    double frequencyHz;
    double expectedDb;
};

class BiquadCoefficientsTest : public ::testing::TestWithParam<DesignCase> {};

TEST_P(BiquadCoefficientsTest, DesignHasTheGainItPromises) {
    EXPECT_NEAR(magnitudeDb(GetParam().coefficients, GetParam().frequencyHz), GetParam().expectedDb, 1e-3)
        << GetParam().name;
}

// At its corner a low-pass or high-pass has the gain Q: 20 × log10(2) = 6.0206 dB for Q = 2, and 0
// dB for Q = 1. A shelf reaches half its decibels there, −12 of −24.
INSTANTIATE_TEST_SUITE_P(
    Table, BiquadCoefficientsTest,
    ::testing::Values(DesignCase{"low-pass at its corner", BiquadCoefficients::lowPass(1000.0, 2.0, kRate), 1000.0, 6.0206},
                      DesignCase{"low-pass at 0 Hz", BiquadCoefficients::lowPass(1000.0, 2.0, kRate), 0.0, 0.0},
                      DesignCase{"high-pass at its corner", BiquadCoefficients::highPass(500.0, 1.0, kRate), 500.0, 0.0},
                      DesignCase{"high-pass at half the rate", BiquadCoefficients::highPass(500.0, 1.0, kRate), 22050.0, 0.0},
                      DesignCase{"low shelf at 0 Hz", BiquadCoefficients::lowShelf(264.0, 1.0, -24.0, kRate), 0.0, -24.0},
                      DesignCase{"low shelf at its corner", BiquadCoefficients::lowShelf(264.0, 1.0, -24.0, kRate), 264.0, -12.0},
                      DesignCase{"peak at its centre", BiquadCoefficients::peaking(1000.0, 0.5, 6.0, kRate), 1000.0, 6.0},
                      DesignCase{"high shelf at half the rate", BiquadCoefficients::highShelf(3300.0, 1.0, 6.0, kRate), 22050.0, 6.0},
                      DesignCase{"high shelf at its corner", BiquadCoefficients::highShelf(3300.0, 1.0, 6.0, kRate), 3300.0, 3.0}));

TEST(BiquadCoefficientsTest, ZeroGainBandsAreTheIdentity) {
    for (const BiquadCoefficients& c : {BiquadCoefficients::lowShelf(264.0, 1.0, 0.0, kRate),
                                        BiquadCoefficients::peaking(1000.0, 0.5, 0.0, kRate),
                                        BiquadCoefficients::highShelf(3300.0, 1.0, 0.0, kRate)}) {
        // The other coefficients needn't be zero: with b0 = 1 and equal b and a terms, numerator
        // and denominator cancel.
        EXPECT_FLOAT_EQ(c.b0, 1.0f);
        EXPECT_FLOAT_EQ(c.b1, c.a1);
        EXPECT_FLOAT_EQ(c.b2, c.a2);
    }
}

}  // namespace
