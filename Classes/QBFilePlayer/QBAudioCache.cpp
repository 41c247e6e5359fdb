/*
 * Stores decoded audio in tagged slices, so that a jump to a prepared position finds its first
 * frames in memory. A fill reads from a reader that already stands at the position, and every
 * lookup goes through sliceInfoForPosition, which picks one slice. Slices may overlap, and a copy
 * never joins two of them.
 */
#include "Classes/QBFilePlayer/QBAudioCache.h"

#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"
#include "Classes/QBFilePlayer/DJFileReader.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <new>

QBAudioCache::QBAudioCache() = default;
QBAudioCache::~QBAudioCache() = default;

std::uint32_t QBAudioCache::cachePositionWithTagUsingReader(std::int64_t position, std::int32_t tag,
                                                            DJFileReader& reader)
{
    if (tag < 0 || tag >= kNumSlices) {
        platform::log("Warning: cache tage beyond bounds");
        return 0;
    }
    Slice& slice = m_sliceList[std::size_t(tag)];
    // A slice that already starts here is reused without touching the reader, so the reader's
    // position does not move in that case.
    if (slice.mValid && slice.mStartFrameInFile == position) return slice.mNumberFrames;
    // The buffer is kept once allocated. If allocation fails, the slice stays invalid and a later
    // call tries again.
    if (!slice.mBufferList) {
        try {
            slice.mBufferList = DJAudioBufferUtilities::allocateCanonicalBufferWithNumFrames(kSliceFrames);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        if (!slice.mBufferList) return 0;
    }
    platform::AudioBuffers& buffers = slice.mBufferList->buffers();
    buffers.setFrameCount(kSliceFrames);
    std::uint32_t frames = kSliceFrames;
    const bool ok = reader.readAudioIntoBuffer(buffers, frames);
    frames = std::min(frames, kSliceFrames);
    // A short read near the end of the file is valid with its smaller count. A read that reports 0
    // frames takes neither branch and leaves the slice's position and count as they were.
    if (ok && frames > 0) {
        slice.mStartFrameInFile = position;
        slice.mNumberFrames = frames;
        slice.mValid = true;
    } else if (frames > 0) {
        // A failed read that still wrote frames has overwritten the old audio: the slice is
        // emptied rather than kept under its old position.
        slice.mValid = false;
        slice.mStartFrameInFile = -1;
        slice.mNumberFrames = 0;
    }
    return frames;
}

QBCachedAudioSliceInfo QBAudioCache::sliceInfoForPosition(std::int64_t position) const noexcept
{
    QBCachedAudioSliceInfo best;
    for (std::int32_t tag = 0; tag < kNumSlices; ++tag) {
        const Slice& slice = m_sliceList[std::size_t(tag)];
        if (!slice.mValid || position < slice.mStartFrameInFile ||
            position >= slice.mStartFrameInFile + slice.mNumberFrames)
            continue;
        const auto offset = std::uint32_t(position - slice.mStartFrameInFile);
        const std::uint32_t available = slice.mNumberFrames - offset;
        // With slices of 16384 frames starting at 0 and 10000, position 12000 has 4384 frames left
        // in the first and 14384 in the second, so the second wins. The strict comparison keeps
        // the lower tag on a tie.
        if (available > best.mNumFramesAvailable) best = {tag, offset, available};
        if (available >= kSliceFrames) break;  // no slice can offer more
    }
    return best;
}

std::uint32_t QBAudioCache::numFramesAvailableToReadAtPosition(std::int64_t position) const noexcept
{
    return sliceInfoForPosition(position).mNumFramesAvailable;
}

void QBAudioCache::copyFromCachedPositionNumFramesIntoDestinationBuffer(std::int64_t position,
                                                                        std::uint32_t& numFrames,
                                                                        platform::AudioBuffers& destination) const noexcept
{
    const QBCachedAudioSliceInfo info = sliceInfoForPosition(position);
    if (info.mSliceIndex < 0) {
        numFrames = 0;
        return;
    }
    numFrames = std::min(numFrames, info.mNumFramesAvailable);
    destination.setFrameCount(numFrames);
    DJAudioBufferCopyFrames(m_sliceList[std::size_t(info.mSliceIndex)].mBufferList->buffers(), destination,
                            info.mFrameOffset, 0, numFrames);
}

void QBAudioCache::invalidate() noexcept
{
    for (Slice& slice : m_sliceList) {
        slice.mValid = false;
        slice.mStartFrameInFile = -1;
        slice.mNumberFrames = 0;
    }
}
