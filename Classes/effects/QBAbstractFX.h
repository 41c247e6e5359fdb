#pragma once
#include "Classes/DJAudioUnits/DJRealTimeProcessing.h"
#include "Classes/effects/RealTimeProcessingDelegate.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Weak.h"

#include <atomic>
#include <cstdint>
#include <string_view>

/// The base of every effect wrapper a deck's effect slot can hold. Keeps the values the
/// control thread writes (enabled, knob, wet/dry, tempo, the bar offset sampled at switch-on)
/// in atomics apart from the render-side copies the subclasses take over at the start of each
/// block. Makes no sound itself. Owned by the deck's effect container; built and configured on
/// the main thread, processed on the render thread.
class QBAbstractFX : public DJRealTimeProcessing {
    QB_OBJECT(QBAbstractFX)
public:
    /// Switched off, knob 0, fully wet, tempo 0.
    QBAbstractFX();

    /// Prepares the wrapper for `format` and blocks of up to `maxFramesToRender` frames; false
    /// when it cannot run. Main thread; may allocate. The base only reads its routing flags.
    virtual bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender);

    /// The wrapper named `type` when that name is one of the effect wrapper classes, prepared
    /// for `format`; null for any other name or when it cannot run. Main thread.
    static platform::Ref<QBAbstractFX> effectWithType(std::string_view type, const platform::StreamFormat& format,
                                                      std::uint32_t maxFramesToRender);

    /// Class defaults the slot model applies when it picks this type.
    static float defaultParameterValue() noexcept { return 0.5f; }
    static float defaultWetDryValue() noexcept { return 1.0f; }

    /// Whether the container runs this effect before the equaliser; the base answers false.
    virtual bool requiresPreProcess() const noexcept { return false; }
    /// Whether the effect sounds from captured material rather than its input; the base answers false.
    virtual bool ignoresInput() const noexcept { return false; }

    /// The beat source, not retained. Main thread.
    void setDelegate(const platform::Ref<RealTimeProcessingDelegate>& delegate);

    /// Leaves the buffer unchanged and answers 0. Render thread.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    /// The values last written by the control thread. Any thread.
    bool enabled() const noexcept { return m_newEnabled.load(std::memory_order_acquire); }
    float parameterValue() const noexcept { return m_newParameterValue.load(std::memory_order_acquire); }
    float wetDryValue() const noexcept { return m_newWetDryValue.load(std::memory_order_acquire); }
    float bpmValue() const noexcept { return m_bpmValue.load(std::memory_order_acquire); }

    /// Main thread. Switching on samples the beat source's bar offset (0 without one), on every
    /// call with true.
    void setEnabled(bool enabled);
    /// Wait-free; main thread for a slot, render thread inside the deck filter knob.
    QB_REALTIME virtual void setParameterValue(float value) noexcept;
    /// Wait-free. 0 dry .. 1 fully processed.
    void setWetDryValue(float value) noexcept { m_newWetDryValue.store(value, std::memory_order_release); }
    /// Wait-free. Stores the tempo and re-sends the knob so tempo-synced mappings follow it.
    void setBpmValue(float bpm) noexcept;

    /// Routing flags read once at initWithFormat(); the container reads these.
    bool routesBeforeEqualiser() const noexcept { return m_requiresPreProcess; }
    bool routesIgnoringInput() const noexcept { return m_ignoresInput; }

protected:
    /// Render thread, at the start of a block. Takes over the enabled state; answers whether it
    /// changed.
    QB_REALTIME bool takeOverEnabled() noexcept;
    /// Whether the beat source's deck plays; false without one. Render thread; wait-free.
    QB_REALTIME bool isDeckPlaying() const noexcept;
    /// Frames since the downbeat when the effect was last switched on.
    std::int64_t currentBarOffset() const noexcept { return m_currentBarOffset.load(std::memory_order_acquire); }
    /// Tempo as a usable number: a negative or non-finite tempo counts as 0.
    QB_REALTIME float usableBpm() const noexcept;

    std::atomic<bool> m_newEnabled{false};
    std::atomic<float> m_newParameterValue{0.0f};
    std::atomic<float> m_newWetDryValue{1.0f};
    std::atomic<float> m_bpmValue{0.0f};
    bool m_requiresPreProcess = false;
    bool m_ignoresInput = false;
    bool m_enabled = false;  // render side
    float m_parameterValue = 0.0f;  // render side
    float m_wetDryValue = 0.0f;  // render side

private:
    platform::Weak<RealTimeProcessingDelegate> m_delegate;
    std::atomic<std::int64_t> m_currentBarOffset{0};
};
