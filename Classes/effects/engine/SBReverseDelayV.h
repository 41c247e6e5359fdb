#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBSmoothedValue.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Reverse Delay effect: each channel cuts its input into segments of a note value (or a
/// free length) and, while a segment runs, plays the audio of the segment before it backwards,
/// with a linear fade at both ends and its own output fed back, inverted, into what it records.
/// Left and right have their own segment lengths and time modes (options 0 and 1: "Sync",
/// "SyncTP", "Free"). The ring holds six beats, sized at construction for the host's slowest
/// tempo; nothing allocates afterwards. The output is the reversed signal alone. Render thread
/// of its host.
class SBReverseDelayV : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 21;

    explicit SBReverseDelayV(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    std::int32_t effectFlag() const override { return 1; }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The segment length in frames that `x` gives in time mode `mode`; 0 for an unknown mode.
    std::uint32_t lengthFrames(std::int32_t mode, float x) const noexcept;
    std::uint32_t bufferLength() const noexcept { return m_bufferLength; }
    std::uint32_t leftLength() const noexcept { return m_channels[0].length; }
    std::uint32_t rightLength() const noexcept { return m_channels[1].length; }
    std::int32_t leftFadeLength() const noexcept { return m_channels[0].fadeLength; }

private:
    struct Channel {
        SBSampleBuffer buffer;
        std::uint32_t length = 0;
        std::int32_t mode = 0;
        std::int32_t segmentLength = 0;
        std::int32_t countdown = 0;
        std::int32_t fadeLength = 64;
        double readPosition = 0.0;
    };

    float processFrame(Channel& channel, float input, float feedback, bool fadeFromFullLength) noexcept;

    std::array<Channel, 2> m_channels;
    std::uint32_t m_bufferLength = 0;
    std::uint32_t m_writePosition = 0;
    bool m_firstPass = false;
    SBSmoothedValue m_feedback;
};
