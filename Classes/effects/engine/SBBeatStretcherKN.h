#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Classes/effects/engine/SBWindow.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Granulizer effect: from its start it records eight beats of the input (and one longest
/// grain more) and plays the take back as a stream of short windowed grains. A play head moves
/// through the take slower than real time ("Amount") or sits at a chosen place ("Position",
/// option 0); every "Distance" a grain of "Grainsize" is cut at the head and played at "Pitch",
/// forward, backward or alternating (option 2), shaped by the window of option 1; up to ten
/// grains overlap. The record buffers hold eight beats at the slowest tempo the host follows,
/// allocated at construction; nothing allocates afterwards. The output is the grains alone.
/// Render thread of its host, or of the effect that owns it.
class SBBeatStretcherKN : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 4;
    static constexpr std::size_t kGrainCount = 10;

    explicit SBBeatStretcherKN(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 the head mode (any non-zero value is "Position"), 1 the window shape (0..7),
    /// 2 the direction (0..2), each clamped to its values.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    /// Rewinds the recording position only.
    QB_REALTIME void reset() override { m_recordPosition = 0; }
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override { return restartCapture(); }
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }
    /// A new take: recording from the start, every grain stopped.
    QB_REALTIME virtual std::int32_t restartCapture();

    std::uint32_t loopFrames() const noexcept { return m_loopFrames; }
    std::uint32_t longestGrain() const noexcept { return m_longestGrain; }
    std::uint32_t bufferCapacity() const noexcept { return m_left.capacity(); }
    bool recording() const noexcept { return m_recording; }
    std::int32_t recordPosition() const noexcept { return m_recordPosition; }
    double playHead() const noexcept { return m_head; }
    std::uint32_t grainSize() const noexcept { return m_grainSize; }
    double grainDistance() const noexcept { return m_grainDistance; }
    double pitch() const noexcept { return m_pitch; }
    std::int32_t framesToNextGrain() const noexcept { return m_countdown; }
    std::size_t activeGrains() const noexcept;

private:
    struct Grain {
        SBWindow window{32};
        double start = 0.0;
        double phase = 0.0;
        double rate = 1.0;
        std::uint32_t length = 0;
        bool active = false;
    };

    /// Where a grain cut now would start, or a negative value for none.
    QB_REALTIME double grainStart(std::uint32_t frames) const noexcept;
    QB_REALTIME void startGrain(double at) noexcept;
    /// Adds grain `g`'s next `frames` frames to the block.
    QB_REALTIME void renderGrain(Grain& g, float* left, float* right, std::uint32_t frames) noexcept;
    QB_REALTIME bool backward() const noexcept;

    SBSampleBuffer m_left{SBSampleBuffer::Alignment::sixteenBytes};
    SBSampleBuffer m_right{SBSampleBuffer::Alignment::sixteenBytes};
    std::uint32_t m_loopFrames = 0;
    std::uint32_t m_longestGrain = 0;
    std::int32_t m_recordPosition = 0;
    bool m_recording = false;
    double m_head = 0.0;
    double m_amount = 0.5;
    float m_lastPosition = 0.0f;
    std::uint32_t m_grainSize = 0;
    double m_grainDistance = 0.0;
    double m_pitch = 1.0;
    std::int32_t m_countdown = 0;
    std::size_t m_nextGrain = 0;
    std::int32_t m_pingPong = 0;
    std::int32_t m_headMode = 0;
    std::int32_t m_windowOption = 0;
    std::int32_t m_direction = 0;
    std::array<Grain, kGrainCount> m_grains;
};
