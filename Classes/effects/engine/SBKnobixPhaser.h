#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Phaser effect: each channel runs through a chain of 3 to 8 first-order all-pass stages
/// sharing one coefficient, which sweeps between 880 Hz and 3200 Hz over one sine cycle of
/// "Phase", with feedback from the last stage to the chain input; the phased signal is added
/// to 0.75 of the input. The knob engine's first LFO drives "Phase"; the right channel runs
/// up to a quarter cycle ahead ("Width"). Option 0 is the stage count less 3, option 1 the
/// feedback polarity. No allocation. Render thread of its host.
class SBKnobixPhaser : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 14;
    static constexpr std::int32_t kMaxStages = 8;

    explicit SBKnobixPhaser(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 (stages less 3) is clamped to 0..5: the chain never runs more than eight stages.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void reset() override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    float lowest() const noexcept { return m_lowest; }
    float highest() const noexcept { return m_highest; }
    float leftTarget() const noexcept { return m_left.target[0]; }
    float rightTarget() const noexcept { return m_right.target[0]; }
    float leftCoefficient() const noexcept { return m_left.current[0]; }
    float widthOffset() const noexcept { return m_widthOffset; }
    std::int32_t stages() const noexcept { return m_stages; }

private:
    struct Side {
        alignas(16) std::array<float, kMaxStages> target{};
        alignas(16) std::array<float, kMaxStages> current{};
        alignas(16) std::array<float, kMaxStages> step{};
        std::array<float, kMaxStages> state{};
        float feedback = 0.0f;
    };

    void computeTargets() noexcept;
    float coefficientOf(float sine) const noexcept;
    float runChain(Side& side, float input, float sign, float g) noexcept;

    Side m_left;
    Side m_right;
    SBSmoothedValue m_feedback;
    float m_lowest = 0.0f;
    float m_highest = 0.0f;
    float m_depth = 0.0f;
    float m_widthOffset = 0.0f;
    std::int32_t m_stages = 3;
    std::int32_t m_polarity = 0;
};
