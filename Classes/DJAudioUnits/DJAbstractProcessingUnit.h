#pragma once
#include "Classes/DJAudioUnits/DJRealTimeProcessing.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Ref.h"

#include <cstdint>

/// The common base of the render chain's units: keeps the input link and pulls it. Wired
/// and configured on the main thread before the chain renders (relinking a running chain
/// goes through units that guard their own structure); processed on the render thread.
class DJAbstractProcessingUnit : public DJRealTimeProcessing {
    QB_OBJECT(DJAbstractProcessingUnit)
public:
    /// A unit taking at most `maxFramesToRender` frames per call.
    DJAbstractProcessingUnit(const platform::StreamFormat& format, std::uint32_t maxFramesToRender);

    /// Pulls the input with the same buffer and flags; −1 when more frames are asked than
    /// the unit takes (the input is still pulled), else the input's status. Render thread.
    QB_REALTIME std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                           std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                           std::uint32_t* renderProcessFlags) noexcept override;
    /// Every concrete unit takes the new format itself. Main thread.
    virtual void setRenderFormat(const platform::StreamFormat& format) = 0;
    /// Clears the unit's state; the base has none. Main thread.
    virtual void reset() {}
    /// The file player at the start of the chain is going: the unit drops what points at it,
    /// and when this returns nothing of the unit (its own threads included) calls it any more.
    /// The base points at nothing. Main thread.
    virtual void playerWillGo() {}
    DJRealTimeProcessing* inputProcessor() const noexcept { return m_inputProcessor.get(); }
    /// Links the unit pulled before this one; nothing when it is already the input. Main thread.
    void setInputProcessor(platform::Ref<DJRealTimeProcessing> input);
    /// A unit-specific companion object, kept alive by the unit. Main thread.
    void setDelegate(platform::Ref<platform::Object> delegate) { m_delegate = std::move(delegate); }
    platform::Object* delegate() const noexcept { return m_delegate.get(); }
    std::uint32_t maxFramesToRender() const noexcept { return m_maxFramesToRender; }

private:
    platform::Ref<DJRealTimeProcessing> m_inputProcessor;
    std::uint32_t m_maxFramesToRender;
    platform::Ref<platform::Object> m_delegate;
};
