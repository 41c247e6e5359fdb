#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBChunkableClass.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBGlideTable.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>
#include <span>

/// The knob engine's low-frequency oscillator: a value in 0..1 from one of fourteen shapes, at a
/// rate locked to the tempo (a note length from a rate table) or free, optionally slowed down,
/// quantised to levels, run once, in a loop or locked to the beat. Parameter 0 is the phase
/// offset, parameter 1 the rate; option 0 the rate mode. Owned by a knob engine and advanced once
/// per control period; render thread, no allocation after construction.
class SBLfoVurozuz : public SBEffect, public SBChunkableClass, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kShapeCount = 14;
    static constexpr std::size_t kStepCount = 16;
    enum class RateMode : std::int32_t { straight = 0, triplets = 1, free = 2 };
    enum class RunMode : std::int32_t { loop = 0, once = 1, beat = 2 };

    explicit SBLfoVurozuz(SBSystemInfo& timing);

    /// 0 the phase offset; 1 the rate, recomputing the increment when it or the rate mode changed.
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 is the rate mode; then the parameter of the same index is sent again with its
    /// stored value.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    std::int32_t readChunk(SBChunk& chunk) override;
    void writeChunk(SBChunk& chunk) const override;
    /// Recomputes the increment for the new frames per beat.
    QB_REALTIME void bpmChanged(double bpm) override;

    /// Starts the cycle again and answers the value there without advancing.
    QB_REALTIME float restart() noexcept;
    /// Advances by one control period and answers the value.
    QB_REALTIME float nextValue() noexcept;

    void setRunMode(std::int32_t mode) noexcept { m_runMode = mode; }
    void setQuantiseSteps(std::int32_t steps) noexcept { m_quantiseSteps = steps; }
    void setShape(std::int32_t shape) noexcept { m_shape = shape; }
    void setRateDivider(float divider) noexcept { m_rateDivider = divider; }
    void setSteps(const std::array<float, kStepCount>& steps) noexcept { m_steps = steps; }
    SBGlideTable& glideTable() noexcept { return m_glideTable; }
    const SBGlideTable& glideTable() const noexcept { return m_glideTable; }

    std::int32_t runMode() const noexcept { return m_runMode; }
    std::int32_t quantiseSteps() const noexcept { return m_quantiseSteps; }
    std::int32_t shape() const noexcept { return m_shape; }
    float rateDivider() const noexcept { return m_rateDivider; }
    const std::array<float, kStepCount>& steps() const noexcept { return m_steps; }
    double increment() const noexcept { return m_increment; }
    double phase() const noexcept { return m_phase; }
    float phaseOffset() const noexcept { return m_phaseOffset; }
    float rate() const noexcept { return m_rate; }
    std::int32_t rateMode() const noexcept { return m_rateMode; }
    bool isFinished() const noexcept { return m_finished; }

private:
    QB_REALTIME void computeIncrement() noexcept;
    QB_REALTIME float output() noexcept;
    QB_REALTIME float drawRandom(float d, bool keepPrevious) noexcept;

    std::array<float, kStepCount> m_steps{0.0f, 0.0f, 0.5f};
    std::int32_t m_randomHalf = 0;
    double m_increment = 0.0;
    std::int32_t m_shape = 0;
    std::int64_t m_seed = 19169;
    float m_phaseOffset = 0.0f;
    std::span<const float, 1025> m_sine;
    std::span<const float, 1025> m_sineDifferences;
    float m_rateDivider = 0.0f;
    double m_phase = 0.0;
    float m_randomValue = 0.0f;
    float m_stepPhase = 0.0f;
    float m_randomPrevious = 0.0f;
    std::int32_t m_quantiseSteps = 0;
    std::int32_t m_runMode = 0;
    std::int32_t m_rateMode = 0;
    SBGlideTable m_glideTable;
    float m_rate = 0.0f;
    std::int32_t m_lastRateMode = 0;
    bool m_finished = false;
};
