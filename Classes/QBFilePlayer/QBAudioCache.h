#pragma once
#include "Classes/QBFilePlayer/QBCachedAudioSliceInfo.h"
#include "Platform/Audio/AudioBufferStorage.h"
#include "Platform/Audio/AudioBuffers.h"

#include <array>
#include <cstdint>
#include <memory>

class DJFileReader;

/// Up to twelve slices of decoded render-format audio, one per tag, each starting at a
/// position the deck wants playable at once (song start, cue points, song end, loop start).
/// Owned by a DJAudioFileTraverser and used only on the thread that drives it; never locks.
class QBAudioCache {
public:
    static constexpr std::int32_t kNumSlices = 12;
    static constexpr std::uint32_t kSliceFrames = 16384;

    /// Twelve empty slices; none has a buffer yet.
    QBAudioCache();
    ~QBAudioCache();
    QBAudioCache(const QBAudioCache&) = delete;
    QBAudioCache& operator=(const QBAudioCache&) = delete;

    /// Fills slice `tag` with up to one slice of frames read from `reader`, which the caller
    /// has positioned at `position`; answers the frames the reader reported (the stored count
    /// when the slice already starts there). Tags outside 0–11 are refused with a warning.
    /// Allocates the slice's buffer on its first fill; not for the render thread.
    std::uint32_t cachePositionWithTagUsingReader(std::int64_t position, std::int32_t tag, DJFileReader& reader);
    /// The slice with the most frames from `position` on; the lower tag on a tie.
    QBCachedAudioSliceInfo sliceInfoForPosition(std::int64_t position) const noexcept;
    /// Frames cached from `position` on, in the best slice.
    std::uint32_t numFramesAvailableToReadAtPosition(std::int64_t position) const noexcept;
    /// Copies up to `numFrames` cached frames of `position` into the start of `destination`
    /// (byte sizes rewritten) and writes back the count copied; 0 leaves it untouched.
    void copyFromCachedPositionNumFramesIntoDestinationBuffer(std::int64_t position, std::uint32_t& numFrames,
                                                              platform::AudioBuffers& destination) const noexcept;
    /// Empties every slice; their buffers are kept for the next fills.
    void invalidate() noexcept;

private:
    struct Slice {
        std::unique_ptr<platform::AudioBufferStorage> mBufferList;
        std::uint32_t mNumberFrames = 0;
        std::int64_t mStartFrameInFile = -1;
        bool mValid = false;
    };

    std::array<Slice, kNumSlices> m_sliceList;
};
