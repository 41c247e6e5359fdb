#pragma once
#include "Classes/effects/QBAbstractFX.h"
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/ComponentDescription.h"
#include "Platform/Foundation/Status.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class AudioProcessor;
}

/// The base of the wrappers over an effect unit of the audio layer: it opens the unit its
/// subclass names at construction (with the render format on both sides, the largest block and
/// its input callback), feeds it the deck's block through that callback, and copies the unit's
/// output back into the deck's buffer only when the render answered 0 with output for every
/// channel. Blocks longer than the largest are rendered in pieces. The unit is reset at every
/// switch on and off. Owned by an effect slot; set up on the main thread, processed on the
/// render thread.
class AUCAAbstractFX : public QBAbstractFX {
    QB_OBJECT(AUCAAbstractFX)
public:
    AUCAAbstractFX();
    ~AUCAAbstractFX() override;

    /// Opens, sets up, initialises and resets the unit, then initPreset(); false (the slot
    /// stays empty) when there is no unit of that description or it cannot take the format.
    /// Main thread; allocates.
    bool initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender) override;

    /// Which unit of the effect kind the wrapper plays; the base names none, so it builds
    /// nothing: a subclass names its unit explicitly.
    virtual std::optional<platform::ComponentSubType> componentSubType() const noexcept { return std::nullopt; }
    /// The description the unit is found by: an effect of the subtype, from the platform layer.
    std::optional<platform::ComponentDescription> componentDesc() const noexcept;

    /// Stores the knob; when it differs from the one last applied (kept in m_parameterValue,
    /// on the control thread in this family), applies it through applyParameterValue().
    /// Control thread.
    QB_REALTIME void setParameterValue(float value) noexcept override;

    /// Renders the unit over the block in pieces of at most the largest block and copies
    /// back what it answered. Off, the buffer is not touched and the unit not rendered. Render
    /// thread; answers the last failing render status, else 0.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;

    /// Times the unit was reset since construction (the one of initWithFormat() included). The
    /// render thread, or a test's thread between blocks.
    std::uint32_t unitResets() const noexcept { return m_unitResets; }

protected:
    /// Called once at the end of initWithFormat(); the base does nothing.
    virtual void initPreset() {}
    /// Called on the control thread with a changed knob; the base does nothing.
    QB_REALTIME virtual void applyParameterValue(float) noexcept {}
    /// The unit, for subclasses setting it up; null before initWithFormat().
    platform::AudioProcessor* audioUnit() const noexcept { return m_audioUnit.get(); }

private:
    static platform::Status renderInput(void* context, std::uint32_t& flags, const platform::RenderTime& time,
                                        std::uint32_t bus, std::uint32_t frames, platform::AudioBuffers& io) noexcept;
    QB_REALTIME void resetUnit() noexcept;

    std::unique_ptr<platform::AudioProcessor> m_audioUnit;
    platform::AudioBuffers* m_sourceBufferList = nullptr;  // the deck's block while it renders; not owned
    std::uint32_t m_sourceFrame = 0;  // where the piece being rendered starts in it
    platform::AudioBuffers m_tatgetBufferList;  // one buffer a channel, no data: the unit supplies it
    std::uint32_t m_channels = 0;
    std::uint32_t m_maxFrames = 0;
    std::uint32_t m_unitResets = 0;  // render side (and construction)
};
