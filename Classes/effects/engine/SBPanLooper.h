#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The Pan Looper effect: from its start it records four beats of the input, lets the first
/// loop length pass through live, and then repeats the recording from its start loop after
/// loop, every audible repeat thrown to the other side ("Pan" sets how far). The loop length
/// follows the beat grid, a time or a power-of-two grid ("Size", option 0); a rhythm pattern
/// (option 3) mutes repeats or alternates long and short ones; "Pitch" transposes the repeats by
/// up to two octaves (option 2: free or in whole semitones); "Amp" is the output gain. The
/// buffers hold four beats at the slowest tempo the host follows, allocated at construction;
/// nothing allocates afterwards. Render thread of its host, or of the effect that owns it.
class SBPanLooper : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 12;
    enum SizeMode : std::int32_t { sync = 0, syncTriplets = 1, freeTime = 2, syncX = 3 };

    explicit SBPanLooper(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    QB_REALTIME void setParameter(std::uint32_t index, float value) override;
    /// Option 0 the size mode (0..3), 2 the pitch mode (any non-zero value is "Tone"), 3 the
    /// rhythm pattern (0..7), each clamped to its values.
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void controlTick() override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// A loop length of its own (frames) in place of "Size"; 0 lets "Size" choose again.
    void setFixedLength(std::uint32_t frames) noexcept { m_fixedLength = frames; }
    /// The SyncX loop length in 1/32-beat ticks that "Size" `x` gives.
    static std::uint32_t syncXTicksFor(float x) noexcept;

    std::uint32_t loopLength() const noexcept { return m_length; }
    std::uint32_t capacity() const noexcept { return m_capacity; }
    std::uint32_t bufferCapacity() const noexcept { return m_left.capacity(); }
    bool firstPass() const noexcept { return m_firstPass; }
    bool rightSide() const noexcept { return m_side; }
    double rate() const noexcept { return m_rate; }

private:
    struct Glide {
        double target = 0.0, current = 0.0, step = 0.0;
        QB_REALTIME void tick(double perFrame) noexcept;
        QB_REALTIME void jump() noexcept
        {
            current = target;
            step = 0.0;
        }
    };

    QB_REALTIME std::uint32_t baseLength() const noexcept;
    /// A loop start's length: the base length through the rhythm pattern, and the side flip.
    QB_REALTIME void beginLoop() noexcept;
    /// One frame of the grid; answers whether a tick landed on a multiple of the SyncX length.
    QB_REALTIME bool advanceGrid() noexcept;
    QB_REALTIME double semitoneRate(bool whole) const noexcept;

    SBSampleBuffer m_left;
    SBSampleBuffer m_right;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_write = 0;
    bool m_recording = false;
    bool m_firstPass = false;
    std::uint32_t m_length = 0;
    std::uint32_t m_position = 0;
    double m_read = 0.0;
    double m_rate = 1.0;
    std::uint32_t m_fixedLength = 0;
    float m_gate = 1.0f;
    std::int32_t m_patternCounter = 0;
    std::int32_t m_toggle = 1;
    bool m_side = false;
    double m_tickFrames = 0.0;
    double m_sinceTick = 0.0;
    std::uint32_t m_ticks = 0;
    std::uint32_t m_syncXTicks = 1;
    Glide m_amp, m_pan;
    std::int32_t m_sizeMode = syncTriplets;
    std::int32_t m_pitchMode = 0;
    std::int32_t m_pattern = 0;
};
