#pragma once
#include "Classes/DJAudioUnits/DJAbstractProcessingUnit.h"
#include "Classes/effects/BCHighPassFilter.h"
#include "Classes/effects/BCLowPassFilter.h"
#include "Platform/RealTime/RenderSnapshot.h"

#include <atomic>
#include <cstdint>

/// A deck's one-knob filter stage: at the knob's centre (0.5) the sound passes, turning it
/// down closes a resonant low-pass, turning it up opens a resonant high-pass. Runs a
/// low-pass and a high-pass wrapper, both on every block (in one pass where they can).
/// Owned by the deck's effect container; built and re-formatted on the main thread,
/// processed on the render thread.
class QBFilter : public DJAbstractProcessingUnit {
    QB_OBJECT(QBFilter)
public:
    /// Neutral knob.
    static constexpr float kNeutralKnob = 0.5f;

    /// Use filterWithFormat(); public for make<T>().
    QBFilter(const platform::StreamFormat& format, std::uint32_t maxFramesToRender);

    /// A switched-on stage at the neutral knob with both filters built for `format`; null
    /// when they cannot be built. Main thread.
    static platform::Ref<QBFilter> filterWithFormat(const platform::StreamFormat& format,
                                                    std::uint32_t maxFramesToRender);

    /// Wait-free; any thread. The knob, 0..1; taken over at the next block.
    void setParameterValue(float value) noexcept { m_newParameterValue.store(value, std::memory_order_release); }
    /// Any thread. The knob last written.
    float parameterValue() const noexcept { return m_newParameterValue.load(std::memory_order_acquire); }
    /// Wait-free; any thread. A stage switched off passes the buffer unchanged.
    void setEnabled(bool enabled) noexcept { m_enabled.store(enabled, std::memory_order_release); }
    bool enabled() const noexcept { return m_enabled.load(std::memory_order_acquire); }

    /// Builds filters for the new format, then swaps them in between blocks; on failure the
    /// old ones stay. Main thread; waits for a block being rendered to end.
    void setRenderFormat(const platform::StreamFormat& format) override;

    /// Pulls the input, then filters in place; answers the input's status. Render thread.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    /// The two halves, for inspection. Main thread.
    const BCLowPassFilter* lowPassFilter() const noexcept { return m_lpFilter.get(); }
    const BCHighPassFilter* highPassFilter() const noexcept { return m_hpFilter.get(); }

    /// The low-pass and the high-pass knob for a stage knob.
    static float lowPassKnobFor(float knob) noexcept { return knob <= kNeutralKnob ? 1.0f - 2.0f * knob : 0.0f; }
    static float highPassKnobFor(float knob) noexcept;

private:
    bool setupWithFormat(const platform::StreamFormat& format);

    /// The halves as the render thread borrows them; each new pair has a new generation.
    struct Halves {
        BCLowPassFilter* lowPass = nullptr;
        BCHighPassFilter* highPass = nullptr;
        std::uint64_t generation = 0;
    };

    platform::Ref<BCLowPassFilter> m_lpFilter;  // main thread: owns the halves
    platform::Ref<BCHighPassFilter> m_hpFilter;
    platform::rt::RenderSnapshot<Halves> m_halves;
    float m_parameterValue = 0.0f;  // render side
    std::uint64_t m_knobGeneration = 0;  // render side: fresh halves take the knob at their first block
    std::atomic<float> m_newParameterValue{kNeutralKnob};
    std::atomic<bool> m_enabled{true};
};
