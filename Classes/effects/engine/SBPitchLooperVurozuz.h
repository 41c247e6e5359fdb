#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBBufferPlayPitchedFaded.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The Pitch Looper effect: from its start it records three beats of the input and repeats a
/// loop of them, every repeat at the next pitch of an eight-step melodic pattern ("Pitch", 32
/// of them) like a short sampled note: it fades in, lasts as long as "Decay" allows and fades
/// out before the next repeat. "Size" sets the loop on the beat grid or free (option 0), the
/// pitch steps or glides (option 1), a gate pattern mutes some repeats (option 3), and a rising
/// "Trigger" captures fresh audio at the next loop end. The buffers hold three beats at the
/// slowest tempo the host follows, allocated at construction; nothing allocates afterwards.
/// Render thread of its host.
class SBPitchLooperVurozuz : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 2;
    static constexpr std::int32_t kSteps = 8;

    explicit SBPitchLooperVurozuz(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 the size mode (0..2), 1 the pitch mode (any non-zero value glides), 3 the gate
    /// pattern (0..4), each clamped to its values.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void reset() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The semitones of step `k` (1..8) of pattern `v` (0..31).
    static std::int32_t patternSemitones(std::int32_t v, std::int32_t k) noexcept;
    QB_REALTIME std::uint32_t targetLengthFor(float x) const noexcept;
    std::uint32_t loopLength() const noexcept { return m_length; }
    std::int32_t step() const noexcept { return m_step; }
    std::int32_t pattern() const noexcept { return m_pattern; }
    float gateGain() const noexcept { return m_gate; }
    std::uint32_t capacity() const noexcept { return m_capacity; }
    std::uint32_t bufferCapacity() const noexcept { return m_left.capacity(); }
    const SBBufferPlayPitchedFaded& player() const noexcept { return m_player; }

private:
    QB_REALTIME double stepRate(std::int32_t k) const noexcept;
    QB_REALTIME void endLoop(const float* left, const float* right, std::uint32_t from, std::uint32_t frames) noexcept;
    QB_REALTIME void render(float* left, float* right, std::uint32_t frames) noexcept;

    SBSampleBuffer m_left{SBSampleBuffer::Alignment::sixteenBytes};
    SBSampleBuffer m_right{SBSampleBuffer::Alignment::sixteenBytes};
    SBSampleBuffer m_outLeft{SBSampleBuffer::Alignment::sixteenBytes};
    SBSampleBuffer m_outRight{SBSampleBuffer::Alignment::sixteenBytes};
    std::uint32_t m_capacity = 0;
    std::uint32_t m_write = 0;
    bool m_recording = false;
    bool m_capturePending = false;
    float m_lastTrigger = 0.0f;
    std::uint32_t m_length = 400;
    std::uint32_t m_target = 400;
    std::uint32_t m_position = 0;
    std::int32_t m_step = 0;
    std::int32_t m_pattern = 0;
    std::int32_t m_sizeMode = 0;
    std::int32_t m_pitchMode = 0;
    std::int32_t m_gatePattern = 0;
    float m_gate = 1.0f;
    std::int32_t m_gateCounter = 0;
    SBBufferPlayPitchedFaded m_player;
};
