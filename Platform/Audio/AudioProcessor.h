#pragma once
#include "Platform/Audio/AudioBuffers.h"
#include "Platform/Audio/AudioScope.h"
#include "Platform/Audio/ComponentDescription.h"
#include "Platform/Audio/InputSource.h"
#include "Platform/Audio/RenderCallback.h"
#include "Platform/RealTime/RenderSnapshot.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Status.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

/// One processing unit of an audio graph: input and output elements with a stream format
/// each, the unit-wide properties (maximum frames per slice, bypass, render quality), render
/// notifications, and a pull-model render entry. Subclasses supply `process`.
/// Owned by the AudioGraph that made it (or by a test); configured on the main thread,
/// rendered on the audio thread.
class PLATFORM_API AudioProcessor {
public:
    /// The largest slice a unit accepts unless told otherwise.
    static constexpr std::uint32_t kDefaultMaximumFramesPerSlice = 4096;

    AudioProcessor(ComponentDescription description, std::uint32_t inputElements, std::uint32_t outputElements);
    virtual ~AudioProcessor();
    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    /// The component triple the unit was made for.
    const ComponentDescription& description() const noexcept { return _description; }

    /// Number of elements in a scope (1 for global). Main thread.
    std::uint32_t elementCount(AudioScope scope) const noexcept;
    /// Changes the number of input or output elements; refused while initialised. Main thread.
    Status setElementCount(AudioScope scope, std::uint32_t count);

    /// Sets the format of one element; refused for an element that does not exist or a
    /// format the unit cannot take. Main thread, before initialising.
    Status setStreamFormat(AudioScope scope, std::uint32_t element, const StreamFormat& format);
    /// Reads the format of one element into `format`, or the all-zero format on failure.
    Status streamFormat(AudioScope scope, std::uint32_t element, StreamFormat& format) const;

    /// The largest frame count one render call may ask for. Main thread, before initialising.
    Status setMaximumFramesPerSlice(std::uint32_t frames);
    std::uint32_t maximumFramesPerSlice() const noexcept { return _maximumFrames; }

    /// A bypassed unit with an input passes input 0 through unchanged. Any thread.
    Status setBypass(bool bypass) noexcept;
    bool isBypassed() const noexcept { return _bypass.load(std::memory_order_acquire); }

    /// Render quality, 0 (lowest) to 127 (highest); units that do not resample ignore it.
    Status setRenderQuality(std::uint32_t quality) noexcept;
    std::uint32_t renderQuality() const noexcept { return _renderQuality.load(std::memory_order_relaxed); }

    /// Sets a parameter; the base knows none. Main thread; takes effect at the next cycle.
    virtual Status setParameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float value);
    /// Reads a parameter into `value` (0 on failure). Any thread but the render thread.
    virtual Status parameter(std::uint32_t parameter, AudioScope scope, std::uint32_t element, float& value) const;

    /// Allocates what rendering needs for the current formats. Main thread.
    Status initialize();
    /// Frees it again; rendering answers notInitialized afterwards. Main thread.
    void uninitialize();
    bool isInitialized() const noexcept { return _initialized.load(std::memory_order_acquire); }
    /// Clears the unit's rendering state (filters, ramps, meters). Main thread.
    virtual Status reset();

    /// Adds a callback run before and after every render of this unit (flags carry
    /// preRender or postRender). At most four. Main thread; may wait for the render thread to
    /// finish the cycle it is in.
    Status addRenderNotification(RenderCallback callback);
    /// Removes a callback added before; invalidConnection when it was not there. Once it
    /// returns, the callback is not called again. Main thread; may wait like adding.
    Status removeRenderNotification(RenderCallback callback);

    /// Renders `frames` frames of output element `bus` into `io`, pulling the inputs.
    /// Render thread; wait-free apart from try-locks.
    QB_REALTIME Status render(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus, std::uint32_t frames,
                              AudioBuffers& io) noexcept;

    /// Installs what feeds input element `bus`. Called by the graph between render cycles:
    /// on the render thread while the graph runs, on the main thread while it does not.
    QB_REALTIME void applyInputSource(std::uint32_t bus, const InputSource& source) noexcept;
    /// What feeds input element `bus` in the cycles being rendered now.
    const InputSource& activeInputSource(std::uint32_t bus) const noexcept { return _inputs[bus]; }

protected:
    /// Allocates per-format storage; called by `initialize`. Main thread.
    virtual Status didInitialize() { return Status(); }
    /// Frees it; called by `uninitialize`. Main thread.
    virtual void willUninitialize() {}
    /// Whether the unit takes `format` on that element; the default accepts 1 to 8
    /// non-interleaved channels at any rate.
    virtual bool acceptsFormat(AudioScope scope, std::uint32_t element, const StreamFormat& format) const;
    /// The unit's own rendering. Render thread.
    QB_REALTIME virtual Status process(std::uint32_t& flags, const RenderTime& time, std::uint32_t bus,
                                       std::uint32_t frames, AudioBuffers& io) noexcept = 0;

    /// Pulls `frames` frames from whatever feeds input element `bus` into `into`; clears it
    /// and sets outputIsSilence when nothing does. Render thread.
    QB_REALTIME Status pullInput(std::uint32_t bus, std::uint32_t& flags, const RenderTime& time,
                                 std::uint32_t frames, AudioBuffers& into) noexcept;
    /// The stored format of an element, unchecked (the element must exist).
    QB_REALTIME const StreamFormat& formatOf(AudioScope scope, std::uint32_t element) const noexcept;

private:
    QB_REALTIME void notify(std::uint32_t phase, std::uint32_t& flags, const RenderTime& time, std::uint32_t bus,
                            std::uint32_t frames, AudioBuffers& io) noexcept;

    static constexpr std::size_t kMaxNotifications = 4;

    const ComponentDescription _description;
    std::vector<StreamFormat> _inputFormats;
    std::vector<StreamFormat> _outputFormats;
    std::vector<InputSource> _inputs;
    std::uint32_t _maximumFrames = kDefaultMaximumFramesPerSlice;
    std::atomic<bool> _bypass{false};
    std::atomic<std::uint32_t> _renderQuality{127};
    std::atomic<bool> _initialized{false};
    struct Notifications {
        std::array<RenderCallback, kMaxNotifications> callbacks{};
        std::uint32_t count = 0;
    };
    rt::RenderSnapshot<Notifications> _notifications;
};

}  // namespace platform
