/*
 * Runs a stereo block through three biquad sections in series, each with its own smoothed gain.
 * Setters only change a gain's target; process() picks targets up per block and recomputes
 * coefficients while a gain glides. prepare() and reset() skip the glide and rebuild all three
 * bands at once.
 */
#include "Classes/effects/QB3BandEQ.h"

#include "Classes/dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLowCornerHz = 264.0;
constexpr double kCenterHz = 1000.0;
constexpr double kHighCornerHz = 3300.0;
constexpr double kShelfQ = 1.0;
constexpr double kCenterQ = 0.5;
// -120 dB: a remainder this small is far below anything audible.
constexpr float kRungOutLevel = 1.0e-6f;
}  // namespace

QB3BandEQ::QB3BandEQ() noexcept {
    prepare(m_sampleRateHz);
}

QB_REALTIME void QB3BandEQ::prepare(double sampleRateHz) noexcept {
    m_sampleRateHz = sampleRateHz;
    // The glide is counted in frames, so it depends on the rate: 0.02 s at 44,100 Hz is 882
    // frames.
    for (BandFilter& band : m_bands)
        band.gainDb.setRampFrames(static_cast<std::uint32_t>(kGlideSeconds * sampleRateHz));
    // Must follow the new rate, because the coefficients rebuilt here are computed from it.
    reset();
}

void QB3BandEQ::setParameterValueForID(float gainDb, std::int32_t parameterID) noexcept {
    // The range test is written as a negated "inside", so NaN, which fails every comparison, is
    // refused too.
    if (parameterID < 0 || parameterID > 2 || !(gainDb >= kMinGainDb && gainDb <= kMaxGainDb))
        return;
    m_bands[parameterID].gainDb.setTarget(gainDb);
}

QB_REALTIME void QB3BandEQ::reset() noexcept {
    for (int b = 0; b < 3; ++b) {
        m_bands[b].gainDb.snapToTarget();
        m_bands[b].section.reset();
        // Comes after the snap, since the coefficients are computed from the current gain and not
        // from the target.
        updateCoefficients(b);
    }
}

QB_REALTIME void QB3BandEQ::updateCoefficients(int band) noexcept {
    const double gainDb = m_bands[band].gainDb.value();
    BiquadCoefficients coefficients;
    switch (static_cast<Band>(band)) {
    case Band::low:
        coefficients = BiquadCoefficients::lowShelf(kLowCornerHz, kShelfQ, gainDb, m_sampleRateHz);
        break;
    case Band::center:
        coefficients = BiquadCoefficients::peaking(kCenterHz, kCenterQ, gainDb, m_sampleRateHz);
        break;
    case Band::high:
        coefficients = BiquadCoefficients::highShelf(kHighCornerHz, kShelfQ, gainDb, m_sampleRateHz);
        break;
    }
    m_bands[band].section.setCoefficients(coefficients);
}

QB_REALTIME void QB3BandEQ::process(float* left, float* right, std::uint32_t frames) noexcept {
    for (int b = 0; b < 3; ++b) {
        BandFilter& band = m_bands[b];
        band.gainDb.latchTarget();
        // At 0 dB the section is the identity once its history has rung out; from then on it
        // is skipped, and its (negligible) remainder is cleared so that it starts clean.
        if (band.gainDb.value() == 0.0f && !band.gainDb.isGliding() && band.section.isQuieterThan(kRungOutLevel)) {
            band.section.reset();
            continue;
        }
        for (std::uint32_t done = 0; done < frames;) {
            const std::uint32_t n = std::min(frames - done, DspMath::kControlBlockFrames);
            // A steady gain keeps the coefficients already in the section. During a glide they are
            // renewed once per chunk and held constant within it, so the chunk size sets how
            // finely the filter follows the gain.
            if (band.gainDb.isGliding()) {
                band.gainDb.advance(n);
                updateCoefficients(b);
            }
            band.section.process(left + done, right + done, n);
            band.section.sanitizeState();
            done += n;
        }
    }
}
