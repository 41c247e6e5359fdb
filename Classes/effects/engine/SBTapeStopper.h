#pragma once
#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBEffect.h"
#include "Classes/effects/engine/SBSampleBuffer.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <cstdint>

/// The Vinylizer effect: a record or tape being braked. In cycles of a note value (or 10 to
/// 500 ms) it records the input from the cycle's start and plays it back from there, first at
/// normal speed, then slower and slower until it stops ("Stop"), swings back and forth
/// ("Scratch"), or runs at the speed "Slow Down" sets ("Manual"); each cycle catches up with
/// the live signal again. 64-frame fades close and open the cycles and a DC blocker cleans the
/// output. Option 0 is the size mode ("Sync", "SyncTP", "Free"), option 1 the stop mode. The
/// buffers hold a bar at the host's slowest tempo; nothing allocates after construction.
/// Render thread of its host.
class SBTapeStopper : public SBEffect, public SBBPMChangeInterface {
public:
    static constexpr std::int32_t kTypeId = 16;
    enum StopMode : std::int32_t { stopMode = 0, scratchMode = 1, manualMode = 2 };

    explicit SBTapeStopper(SBSystemInfo& timing);

    QB_REALTIME void process(float* left, float* right, std::uint32_t frames) override;
    void setOption(std::uint32_t index, std::int32_t value) override;
    std::int32_t getOption(std::uint32_t index) const override;
    void optionText(std::uint32_t index, std::vector<std::string>& texts) const override;
    QB_REALTIME void tempoChanged() override;
    QB_REALTIME std::int32_t start() override;
    void parameterText(std::uint32_t index, char* buffer, std::size_t size, float value) const override;
    QB_REALTIME void bpmChanged(double) override { tempoChanged(); }

    /// The cycle length in frames that "Size" gives in the current size mode; 0 for "Off".
    std::uint32_t cycleFrames() const noexcept;
    /// The read position's increment at speed `v` with slope `a`, outside "Manual".
    static double readIncrement(double v, double a) noexcept;
    std::uint32_t barFrames() const noexcept { return m_barFrames; }
    std::uint32_t cycleLength() const noexcept { return m_cycleLength; }
    double speed() const noexcept { return m_speed; }
    double readPosition() const noexcept { return m_readPosition; }

private:
    struct DcBlocker {
        float previousInput = 0.0f;
        float previousOutput = 0.0f;
        void run(float* samples, std::uint32_t frames) noexcept;
    };

    void beginCycle(std::uint32_t length) noexcept;

    std::array<SBSampleBuffer, 2> m_buffers;
    std::uint32_t m_barFrames = 0;
    std::uint32_t m_recordPosition = 0;
    std::uint32_t m_cycleLength = 0;
    std::uint32_t m_cyclePosition = 0;
    double m_readPosition = 0.0;
    double m_speed = 0.0;
    bool m_rising = false;
    bool m_firstCycle = false;
    std::array<DcBlocker, 2> m_dcBlockers{};
    std::int32_t m_sizeMode = 0;
    std::int32_t m_stopMode = 0;
};
