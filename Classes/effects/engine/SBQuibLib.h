#pragma once
#include "Classes/effects/engine/KnobEngine.h"
#include "Classes/effects/engine/SBKnobSettings.h"
#include "Classes/effects/engine/SBQuibEffectInterface.h"
#include "Classes/effects/engine/SBSystemInfo.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>
#include <memory>
#include <vector>

class SBBPMChangeInterface;

/// The effect host: the one object through which the program drives an engine effect. It owns
/// the timing block, the knob settings and the knob engine (with the effect and its
/// modulators), follows the deck's tempo, and starts the effect on the next point of its beat
/// grid, running the engine on sub-blocks of at most 64 frames. Made on the control thread with
/// createHostForFXIndex() and its preset; afterwards every call comes from the deck's render
/// thread, one at a time, with no lock and no allocation.
class SBQuibLib final : public SBQuibEffectInterface {
public:
    static constexpr std::uint32_t kFXIndexCount = 24;
    static constexpr float kLowestSampleRate = 11050.0f;
    static constexpr float kHighestSampleRate = 196000.0f;
    static constexpr double kSlowestTempo = 45.0;
    static constexpr double kTempoLimit = 500.0;

    enum class StartState : std::int32_t { idle = 0, startRequested = 1, stopRequested = -1, waitingForGrid = 2 };

    /// A host for the effect of `fxIndex` (0..23) at `sampleRate`, or null for another index or
    /// an effect that is not built. Control thread.
    static std::unique_ptr<SBQuibLib> createHostForFXIndex(std::uint32_t fxIndex, double sampleRate);
    /// The effect type id of `fxIndex`; -1 past the table.
    static std::int32_t typeIdForFXIndex(std::uint32_t fxIndex) noexcept;

    ~SBQuibLib() override;

    /// Applies a rate of 11050..196000 Hz to the timing block; others are ignored.
    void setSampleRate(float sampleRateHz) noexcept;
    /// Follows the tempo (45 BPM at the least; 500 and above keep the tempo) and tells the
    /// tempo listeners; the same tempo again does nothing.
    QB_REALTIME void setBPM(double bpm) noexcept override;
    QB_REALTIME bool process(float* left, float* right, std::uint32_t frames, double beatPosition) noexcept override;
    QB_REALTIME void setKnob(float value) noexcept override;
    /// Only the Slicearranger's recapture option (id 4) passes to its effect.
    void setOption(std::int32_t id, std::int32_t value) noexcept override;
    QB_REALTIME void setEnabled(bool on) noexcept override;
    std::int32_t loadPreset(const char* path) override;
    /// loadPreset() over bytes already read.
    std::int32_t loadPresetData(std::vector<std::uint8_t> bytes);

    const SBSystemInfo& timing() const noexcept { return m_timing; }
    const SBKnobSettings& settings() const noexcept { return m_settings; }
    const KnobEngine& engine() const noexcept { return *m_engine; }
    float knob() const noexcept { return m_knob; }
    StartState startState() const noexcept { return m_startState; }
    std::int32_t gridCountdown() const noexcept { return m_gridCountdown; }

private:
    SBQuibLib();
    bool setUp(std::int32_t typeId);
    QB_REALTIME void startNow() noexcept;

    std::vector<SBBPMChangeInterface*> m_tempoListeners;
    SBSystemInfo m_timing{m_tempoListeners};
    SBKnobSettings m_settings{};
    float m_knob = 0.0f;
    std::unique_ptr<KnobEngine> m_engine;  // destroyed before the timing block and the listener list
    StartState m_startState = StartState::idle;
    std::int32_t m_gridCountdown = 0;
};
