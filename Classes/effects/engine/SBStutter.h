#pragma once
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The Stutter effect: chops the signal into slices whose first part is an open gate and whose
/// rest is silent. Parameter 0 ("Size") sets the slice length (a note of the sync mode's rate
/// table, or 500 down to 3 ms in free mode), 1 ("Decay") the share of the slice the gate stays
/// open, 2 ("Shape") the gate's envelope (falling ramp, sine bump, flat gate, rising ramp) and 3
/// ("Pan") how far the slices alternate between the sides. Option 0 is the sync mode, option 1
/// the rhythm (long and short slices in turn). Every output frame is its input frame times a
/// gain, so the effect holds no audio. Made by the knob engine's factory and driven by it on the
/// render thread; no allocation.
class SBStutter : public SBEffect {
public:
    static constexpr std::int32_t kTypeId = 9;
    static constexpr std::uint32_t kSyncModeOption = 0;
    static constexpr std::uint32_t kRhythmOption = 1;

    /// Where the slice length comes from: straight notes, triplets, free time, straight notes
    /// whose longer lengths wait for the 1/32-beat grid, dotted notes, and dotted notes locked
    /// to the host's beat position.
    enum SyncMode : std::int32_t { sync = 0, syncTriplets = 1, freeTime = 2, syncGrid = 3, syncDotted = 4, syncPosition = 5 };
    enum Rhythm : std::int32_t { normal = 0, rhythm1 = 1, shuffle = 2, swingSoft = 3, swingHard = 4 };

    explicit SBStutter(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// The sync mode (clamped to 0..5) or the rhythm (clamped to 0..4); other options are ignored.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;

    /// The slice length in frames that `x` selects in `mode` at the timing block's tempo; 0 for
    /// the beat-locked mode, which computes its own.
    static float stutterLength(std::int32_t mode, const SBSystemInfo& timing, float x) noexcept;
    /// The gate's gain at position `x` (0..1) of the gate for shape `shape`.
    static float envelope(float x, float shape) noexcept;

    float sliceLength() const noexcept { return m_sliceLength; }
    std::uint32_t gateLength() const noexcept { return m_gateLength; }
    float panFactor() const noexcept { return static_cast<float>(m_panSmoother.current); }

private:
    /// The factor of the slice that is playing, from the rhythm phase it left.
    float currentRhythmFactor() const noexcept;
    /// Moves the rhythm on by one slice and answers the new slice's factor.
    float nextRhythmFactor() noexcept;
    void setGateLength() noexcept;
    void applyGate(float& left, float& right, float x) noexcept;
    void processOnPosition(float* left, float* right, std::uint32_t frames) noexcept;

    SBSmoothedValue m_shapeSmoother;
    SBSmoothedValue m_panSmoother;
    double m_tickFrames = 0.0;
    std::int32_t m_ticks = 0;
    std::int32_t m_rhythm = normal;
    float m_sliceElapsed = 0.0f;
    float m_sliceLength = 0.0f;
    float m_baseLength = 0.0f;
    std::uint32_t m_gateElapsed = 0;
    std::uint32_t m_gateLength = 128;
    float m_gateLengthInverse = 1.0f / 128.0f;
    std::int32_t m_syncMode = sync;
    float m_decay = 1.0f;
    std::int32_t m_rhythmPhase = 1;
    double m_leftGain = 1.0;
    double m_rightGain = 1.0;
    bool m_side = false;
};
