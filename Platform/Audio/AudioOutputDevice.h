#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Status.h"

#include <cstdint>
#include <string>

namespace platform {

/// Where the output unit's frames go: a sound card, a paced sink or a file. The device
/// calls its render function on its own audio thread for interleaved float frames.
/// Owned by the output unit; started and stopped on the main thread.
class PLATFORM_API AudioOutputDevice {
public:
    /// Fills `frames` interleaved frames of `channels` channels. Audio thread; must not
    /// allocate, wait or log.
    using RenderFunction = void (*)(void* context, float* interleaved, std::uint32_t frames,
                                    std::uint32_t channels) noexcept;

    virtual ~AudioOutputDevice();

    /// A name for logs and settings ("null", "file:/tmp/out.wav", the card's name).
    virtual std::string name() const = 0;
    /// The rate the device runs at, in Hz.
    virtual double sampleRate() const = 0;
    /// The interleaved channels of every buffer.
    virtual std::uint32_t channelCount() const = 0;
    /// Starts calling `render`; refused while running. Main thread.
    virtual Status start(RenderFunction render, void* context) = 0;
    /// Stops and waits until the last render call has returned. Main thread.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    /// Frames per buffer the device settled on; 0 when it does not say.
    virtual std::uint32_t framesPerBuffer() const { return 0; }
    /// Whether a started stream has died under us (the card went away or stopped calling).
    /// Any thread but the render thread.
    virtual bool hasFailed() const { return false; }
};

}  // namespace platform
