#pragma once
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The Levelizer effect: a bit crusher (quantisation by one of four curves), a sample-rate
/// reducer (sample and hold, three modes) and a volume and balance stage, in that order.
/// Parameter 0 ("Volume") is a gain of 0 to 2 (0.5 is unity), 1 ("Pan") the balance, 2
/// ("Crush") the quantisation step 0.4 x^3 and 3 ("Samplerate") the hold length of up to 200
/// frames. Option 2 is the crush curve, option 3 the hold mode. No tempo, no buffers. Made by
/// the knob engine's factory and driven by it on the render thread; no allocation.
class SBAmper : public SBEffect {
public:
    static constexpr std::int32_t kTypeId = 22;
    static constexpr std::uint32_t kCrushModeOption = 2;
    static constexpr std::uint32_t kHoldModeOption = 3;
    enum CrushMode : std::int32_t { crushNormal = 0, crushHigh = 1, crushLow = 2, crushClip = 3 };
    enum HoldMode : std::int32_t { holdNormal = 0, holdDynamic = 1, holdAbsurd = 2 };

    explicit SBAmper(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// The crush curve (clamped to 0..3) or the hold mode (clamped to 0..2); others are ignored.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;

    /// `v` quantised by `step` along `mode`'s curve; unchanged for a step of 0 or less.
    static float crush(float v, float step, std::int32_t mode) noexcept;

private:
    SBSmoothedValue m_volume;
    SBSmoothedValue m_balance;
    SBSmoothedValue m_crushStep;
    SBSmoothedValue m_holdControl;  // glides with the others; the hold reads the stored value
    std::int32_t m_crushMode = crushNormal;
    std::int32_t m_holdMode = holdNormal;
    float m_heldLeft = 0.0f;
    float m_heldRight = 0.0f;
    std::int32_t m_holdCountdown = 0;
};
