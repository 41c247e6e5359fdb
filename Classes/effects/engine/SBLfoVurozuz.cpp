/*
 * Turns a phase that moves once per control period into a modulation value. Rate, rate mode and
 * tempo feed computeIncrement; nextValue adds its result to m_phase, and output shapes and
 * quantises the outcome. In beat mode the phase is derived from the song position instead of the
 * running sum. The random and step shapes keep further state between calls, so nextValue has to be
 * called once per control period.
 */
#include "Classes/effects/engine/SBLfoVurozuz.h"

#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBRateTable.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Classes/effects/engine/SBWavetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kSlowDown[4] = {1.0, 0.5, 0.25, 0.125};

// Answers null for the free mode and for unknown modes, so callers must test the pointer before
// reading rows.
const SBRateTable* syncedTable(std::int32_t rateMode) noexcept
{
    if (rateMode == static_cast<std::int32_t>(SBLfoVurozuz::RateMode::straight))
        return &SBRateTable::ratesBarsStraightOff();
    if (rateMode == static_cast<std::int32_t>(SBLfoVurozuz::RateMode::triplets))
        return &SBRateTable::ratesBarsTripletsOff();
    return nullptr;
}

double fraction(double x) noexcept
{
    // floor rounds downward, so negative positions also land in 0..1: -0.25 gives 0.75.
    return x - std::floor(x);
}

}  // namespace

SBLfoVurozuz::SBLfoVurozuz(SBSystemInfo& timing)
    : SBEffect(0, 2, timing), m_sine(wavetableSamples(1)), m_sineDifferences(wavetableDifferences(1)),
      m_glideTable(timing)
{
    listenForTempo(timing);
}

QB_REALTIME void SBLfoVurozuz::setParameter(std::uint32_t index, float value)
{
    if (index == 0) {
        m_phaseOffset = value;
    } else if (index == 1 && (value != m_rate || m_rateMode != m_lastRateMode)) {
        m_rate = value;
        m_lastRateMode = m_rateMode;
        computeIncrement();
    }
}

void SBLfoVurozuz::setOption(std::uint32_t index, std::int32_t value)
{
    if (index == 0) m_rateMode = value;
    if (hasParameter(index)) setParameter(index, m_values[index]);
}

std::int32_t SBLfoVurozuz::getOption(std::uint32_t index) const
{
    return index == 0 ? m_rateMode : 0;
}

void SBLfoVurozuz::parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const
{
    if (index == 0) {
        std::snprintf(buffer, size, "%3.0f", static_cast<double>(value * 360.0f));
    } else if (index == 1) {
        if (m_rateMode == static_cast<std::int32_t>(RateMode::free)) {
            const float v = 1.0f - 0.999f * value;
            std::snprintf(buffer, size, "%3.2f hz", static_cast<double>(2000.0f / (v * v * v * 4000.0f + 32.0f)));
        } else if (const SBRateTable* table = syncedTable(m_rateMode)) {
            std::snprintf(buffer, size, "%s", table->rows[static_cast<std::size_t>(rateRowIndex(*table, value))].label);
        } else {
            std::snprintf(buffer, size, ".");
        }
    } else if (index == 2) {
        std::snprintf(buffer, size, "%3.2f %%", static_cast<double>(value * 100.0f));
    }
}

std::int32_t SBLfoVurozuz::readChunk(SBChunk& chunk)
{
    // Consumes the int that writeChunk stored; its value is dropped, so no setting is restored
    // here.
    chunk.readInt();
    return 1;
}

void SBLfoVurozuz::writeChunk(SBChunk& chunk) const
{
    chunk.writeInt(1);
}

QB_REALTIME void SBLfoVurozuz::bpmChanged(double)
{
    computeIncrement();
}

QB_REALTIME void SBLfoVurozuz::computeIncrement() noexcept
{
    // A full cycle lasts twice the selected note length (or the free time).
    std::int64_t frames = 0;
    if (const SBRateTable* table = syncedTable(m_rateMode)) {
        const double beats = table->rows[static_cast<std::size_t>(rateRowIndex(*table, m_rate))].beats;
        frames = static_cast<std::int64_t>(beats * static_cast<double>(m_timing.framesPerBeat()));
    } else if (m_rateMode == static_cast<std::int32_t>(RateMode::free)) {
        // Rate 0 gives four seconds plus 32 frames, rate 0.5 about 0.53 seconds; the added 32
        // keeps the count above zero at the fast end.
        const float v = 1.0f + m_rate * -0.97902006f;
        frames = static_cast<std::int64_t>(v * v * v * m_timing.sampleRate() * 4.0f + 32.0f);
    }
    // Phase gained per control period: 32000 frames and a period of 64 give 64 / 64000 = 0.001, a
    // cycle of 1000 periods. An unknown rate mode leaves zero frames, which stops the phase
    // instead of dividing by zero.
    m_increment = frames == 0 ? 0.0
                              : static_cast<double>(m_timing.controlPeriodFloat()) * (1.0 / (2.0 * static_cast<double>(frames)));
    // A divider of 0.5 gives 1.995, cut to 1, which halves the speed; 1.0 gives 3, an eighth.
    // setRateDivider only stores its value, so a new divider acts from the next call here.
    const int divider = std::clamp(static_cast<int>(m_rateDivider * 3.99f), 0, 3);
    m_increment *= kSlowDown[divider];
}

QB_REALTIME float SBLfoVurozuz::restart() noexcept
{
    m_finished = false;
    m_phase = 0.0;
    m_stepPhase = 0.0f;
    m_randomPrevious = 0.0f;
    const double increment = m_increment;
    // With a zero increment nextValue stays at phase 0, in beat mode too, where the position is
    // multiplied by it. m_seed is not reset, so the random sequence continues across restarts.
    m_increment = 0.0;
    const float value = nextValue();
    m_increment = static_cast<float>(increment);
    return value;
}

QB_REALTIME float SBLfoVurozuz::nextValue() noexcept
{
    if (!m_finished) {
        m_phase += m_increment;
        if (m_phase > 1.0) {
            m_phase -= 1.0;
            if (m_runMode == static_cast<std::int32_t>(RunMode::once)) {
                m_finished = true;
                m_phase = 1.0;
            }
        }
    }
    if (m_runMode == static_cast<std::int32_t>(RunMode::beat)) {
        // Beats times periods per beat times the increment counts cycles since beat 0; the
        // fraction is the phase, so it follows jumps in the song position.
        m_phase = m_timing.positionFlag() == 0.0f
                      ? 0.0
                      : fraction(static_cast<double>(m_timing.beatPosition()) *
                                 static_cast<double>(m_timing.controlPeriodsPerBeat()) * m_increment);
    }
    return output();
}

QB_REALTIME float SBLfoVurozuz::drawRandom(float d, bool keepPrevious) noexcept
{
    const auto half = static_cast<std::int32_t>(2.0f * d);
    if (half != m_randomHalf) {
        m_randomHalf = half;
        if (keepPrevious) m_randomPrevious = m_randomValue;
        // Multiplicative generator modulo 2^31 - 1; the product fits in 64 bits. From 19169 the
        // first draw is 322173383, or about 0.150.
        m_seed = (m_seed * 16807) % 2147483647;
        m_randomValue = static_cast<float>(static_cast<double>(m_seed) * 0x1p-31);
    }
    return m_randomValue;
}

QB_REALTIME float SBLfoVurozuz::output() noexcept
{
    float d = m_phaseOffset + static_cast<float>(m_phase);
    if (d > 1.0f) d -= 1.0f;
    // The negated test also turns NaN into 0, before d is converted to an integer and used as a
    // table index.
    if (!(d >= 0.0f)) d = 0.0f;
    float y = 0.0f;
    switch (m_shape) {
    case 0: {  // the wavetable sine from its minimum
        const auto m = static_cast<std::int32_t>(d * 1024.0f);
        // Starts three quarters into the table: d = 0 reads entry 768, d = 0.25 wraps to entry 0,
        // and d = 1 returns to 768.
        const auto i = static_cast<std::size_t>((m + 768) % 1024);
        const float s = m_sine[i] + (d * 1024.0f - static_cast<float>(m)) * m_sineDifferences[i];
        y = 0.5f + 0.5f * s;
        break;
    }
    case 1:
    case 2: {
        const float triangle = static_cast<std::int32_t>(d * 1.999999f) == 0 ? 2.0f * d : 2.0f - 2.0f * d;
        y = m_shape == 1 ? triangle : triangle * triangle;
        break;
    }
    case 3: y = d <= 0.5f ? 1.0f : 0.0f; break;
    case 4: y = d <= 0.75f ? 1.0f : 0.0f; break;
    case 5: y = d; break;
    case 6: y = d * d; break;
    case 7: y = 1.0f - (1.0f - d) * (1.0f - d); break;
    case 8: y = 1.0f - d; break;
    case 9: y = (1.0f - d) * (1.0f - d); break;
    case 10: y = 1.0f - d * d; break;
    case 11: y = 0.5f + 0.5f * drawRandom(d, false); break;
    case 12: {
        const float r = drawRandom(d, true);
        y = 0.5f + 0.5f * (m_randomPrevious + d * (r - m_randomPrevious));
        break;
    }
    case 13: {
        if (!m_finished) m_stepPhase += static_cast<float>(m_increment);
        if (m_runMode == static_cast<std::int32_t>(RunMode::beat)) {
            // One step lasts one cycle: after 5.5 cycles, 16 times the fraction of 5.5 / 16 is
            // 5.5, which selects step 5.
            m_stepPhase = m_timing.positionFlag() == 0.0f
                              ? 0.0f
                              : 16.0f * static_cast<float>(fraction(static_cast<double>(m_timing.beatPosition()) *
                                                                    static_cast<double>(m_timing.controlPeriodsPerBeat()) *
                                                                    m_increment * 0.0625));
        } else if (m_stepPhase >= 16.0f) {
            m_stepPhase -= 16.0f;
        }
        float step = m_stepPhase + static_cast<float>(static_cast<std::int32_t>(m_phaseOffset * 15.0f));
        if (step >= 16.0f) {
            step -= 16.0f;
            if (m_runMode == static_cast<std::int32_t>(RunMode::once)) m_finished = true;
        }
        y = m_steps[static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(step), 0, 15))];
        break;
    }
    default: break;
    }
    if (m_quantiseSteps != 0) {
        const auto q = static_cast<float>(m_quantiseSteps);
        // Four steps give the levels 0, 0.25, 0.5, 0.75 and 1: y = 0.5 becomes 2.5, cut to 2, then
        // 0.5; y = 1 becomes 5 / 4, which min brings back to 1.
        y = std::min(static_cast<float>(static_cast<std::int32_t>(y * (q + 1.0f))) / q, 1.0f);
    }
    return y;
}
