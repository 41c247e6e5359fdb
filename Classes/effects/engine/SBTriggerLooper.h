#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The Looper effect: from its start it records four beats of the input and plays the first
/// loop length of them over and over, with a 44-frame fade at every loop end. "Size" sets the
/// length on the beat grid (option 0: straight, dotted and triplet, free, or a grid-locked
/// swing mode), "Swing" makes pairs of a long and a short loop, option 3 plays forwards,
/// backwards or back and forth, a rising "Trigger" captures fresh audio at the next loop end and
/// "Amp" is the output gain. The buffers hold four beats at the slowest tempo the host follows,
/// allocated at construction; nothing allocates afterwards. The output is the loop alone.
/// Render thread of its host.
class SBTriggerLooper : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 1;
    static constexpr std::int32_t kFadeFrames = 44;
    enum SizeMode : std::int32_t { sync = 0, syncTriplets = 1, freeLength = 2, syncX = 3 };
    enum Direction : std::int32_t { forward = 0, backward = 1, pingPong = 2 };

    explicit SBTriggerLooper(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 the size mode (0..3), 3 the direction (0..2), each clamped to its values.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void reset() override;
    QB_REALTIME void controlTick() override;
    /// The recording capacity follows the tempo within the buffers.
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    QB_REALTIME void stop() override { m_running = false; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The loop length that "Size" `x` gives in the current size mode, in frames.
    QB_REALTIME double targetLengthFor(float x) const noexcept;
    double loopLength() const noexcept { return m_length; }
    double targetLength() const noexcept { return m_target; }
    double fadeStart() const noexcept { return m_fadeStart; }
    std::uint32_t capacity() const noexcept { return m_capacity; }
    std::uint32_t bufferCapacity() const noexcept { return m_left.capacity(); }
    bool recording() const noexcept { return m_recording; }
    bool capturePending() const noexcept { return m_capturePending; }
    std::int32_t direction() const noexcept { return m_direction; }

private:
    QB_REALTIME void endLoop(const float* left, const float* right, std::uint32_t from, std::uint32_t frames) noexcept;
    QB_REALTIME void computeFadeStart(bool firstOfPair) noexcept;

    SBSampleBuffer m_left{SBSampleBuffer::Alignment::sixteenBytes};
    SBSampleBuffer m_right{SBSampleBuffer::Alignment::sixteenBytes};
    std::uint32_t m_capacity = 0;
    std::uint32_t m_write = 0;
    bool m_recording = false;
    bool m_capturePending = false;
    float m_lastTrigger = 0.0f;
    double m_length = 400.0;
    double m_target = 400.0;
    double m_fadeStart = 0.0;
    double m_position = 0.0;
    std::int32_t m_read = 0;
    std::int32_t m_direction = 1;
    bool m_pairFlag = false;
    float m_swing = 0.0f;
    float m_fade = 1.0f;
    bool m_fadingOut = false;
    std::uint32_t m_ticks = 0;
    double m_sinceTick = 0.0;
    double m_ampTarget = 1.0, m_ampCurrent = 1.0, m_ampStep = 0.0;
    bool m_running = false;
    std::int32_t m_sizeMode = sync;
    std::int32_t m_playback = forward;
};
