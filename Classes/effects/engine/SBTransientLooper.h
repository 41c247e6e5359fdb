#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBBeatStretcherKN.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBPanLooper.h"
#include "Classes/effects/engine/SBReverb3.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Reactor effect: when the input's level rises above "Threshold" (or while "Active" is
/// on, option 0), it hands the sound for a musically timed hold ("HoldTime", option 1) to one of
/// three engines of its own (option 2): a Granulizer freezing it, a FreezeVerb freezing its
/// tail, or a Pan Looper; it crossfades in over 600 frames and back out over 1,200, then waits
/// for the next transient. Nothing allocates after construction. Render thread of its host.
class SBTransientLooper : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 3;
    enum Engine : std::int32_t { freeze = 0, reverb = 1, looper = 2 };

    explicit SBTransientLooper(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 the trigger mode (0..1), 1 the hold mode (0..2), 2 the engine (0..2), each
    /// clamped to its values; renames the parameters.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void reset() override { m_granulizer.reset(); }
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The hold length in frames that "HoldTime" `x` gives in the current hold mode.
    double holdFramesFor(float x) const noexcept;
    bool holding() const noexcept { return m_holding; }
    bool releasing() const noexcept { return m_releasing; }
    double mix() const noexcept { return m_mix; }
    double holdLength() const noexcept { return m_holdLength; }
    std::int32_t releasePoint() const noexcept { return m_releasePoint; }
    const SBReverb3& reverbEngine() const noexcept { return m_reverb; }
    const SBPanLooper& looperEngine() const noexcept { return m_looper; }

private:
    QB_REALTIME void trigger() noexcept;
    /// The engine on the work buffers, and in Reverb mode its mix with the input.
    QB_REALTIME void runEngineOnCopy(const float* left, const float* right, std::uint32_t frames) noexcept;
    QB_REALTIME float controlFrames() const noexcept;

    SBBeatStretcherKN m_granulizer;
    SBReverb3 m_reverb;
    SBPanLooper m_looper;
    SBSampleBuffer m_workLeft{SBSampleBuffer::Alignment::sixteenBytes};
    SBSampleBuffer m_workRight{SBSampleBuffer::Alignment::sixteenBytes};
    double m_envelope = 0.0;
    double m_coefficient = 0.0;
    bool m_holding = false;
    bool m_releasing = false;
    double m_holdPosition = 0.0;
    double m_holdLength = 0.0;
    std::int32_t m_releasePoint = 0;
    double m_mix = 0.0;
    std::array<std::int32_t, 3> m_options{};
};
