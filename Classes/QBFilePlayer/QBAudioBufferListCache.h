#pragma once
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioBuffers.h"

#include <cstdint>

/// One window of decoded render-format frames that a reader decoded ahead of a position, so
/// that short backward jumps are served from memory. Owned by its reader and used only on
/// the thread that reads from it; never locks.
class QBAudioBufferListCache {
public:
    /// A zero-filled two-channel window of `size` frames holding nothing yet.
    explicit QBAudioBufferListCache(std::uint32_t size);

    /// The window's own list; the owner decodes into it directly.
    platform::AudioBuffers& audioBufferlist() noexcept { return m_audioBufferList.buffers(); }
    /// Capacity in frames.
    std::uint32_t size() const noexcept { return m_size; }
    /// Records that the owner has just decoded `numFrames` frames of `position` into the list
    /// (clamped to the capacity).
    void didReadNumFramesAtPosition(std::uint32_t numFrames, std::int64_t position) noexcept;
    /// Frames held from `position` on; 0 outside the window.
    std::int64_t numFramesAvailableToReadAtPosition(std::int64_t position) const noexcept;
    /// Copies up to `numFrames` held frames of `position` into the start of `destination`
    /// (byte sizes rewritten) and writes back the count copied; 0 leaves it untouched.
    /// Allocates nothing.
    void copyFromCachedPositionNumFramesIntoDestinationBuffer(std::int64_t position, std::uint32_t& numFrames,
                                                              platform::AudioBuffers& destination) noexcept;

private:
    platform::AudioBufferStorage m_audioBufferList;
    std::uint32_t m_size;
    std::int64_t m_startFrameInFile = 0;
    std::uint32_t m_numberFrames = 0;
};
