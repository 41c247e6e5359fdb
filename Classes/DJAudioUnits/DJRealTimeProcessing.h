#pragma once
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/RenderTime.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>

/// One stage of a render chain: processes a buffer in place after pulling its input. The
/// render thread (or the key-lock worker) calls it every cycle.
class DJRealTimeProcessing : public platform::Object {
    QB_OBJECT(DJRealTimeProcessing)
public:
    /// The render-process flag of a pull made by the key-lock worker ahead of real time.
    static constexpr std::uint32_t kKeyLockWorkerPull = 8;

    /// Fills `numFrames` frames of `buffer` in place; 0 on success. Render thread; must not
    /// allocate, wait or log. The flags are passed down the chain unchanged.
    QB_REALTIME virtual std::int32_t processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                                   std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                                   std::uint32_t* renderProcessFlags) noexcept = 0;
};
