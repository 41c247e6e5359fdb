/*
 * Keeps a read position over one reader and serves each read from the slice cache, from the reader
 * or as silence. The reader may stand elsewhere after a cache hit, a refused seek or a failed
 * decode; m_readerIsStale records this, and the next read that needs the reader positions it
 * first. Seeks to cached frames set m_shouldReadFromCache, which holds until a read misses the
 * cache. Delivered frames, silent ones included, advance the position in the read direction, so
 * playback keeps its place through failures.
 */
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"

#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

// The reader must not be null, as its length is asked for at once. The extra buffer holds the
// longest pre-roll, 4,096 frames in two channels.
DJAudioFileTraverser::DJAudioFileTraverser(platform::Ref<DJFileReader> reader)
    : m_fileReader(std::move(reader)), m_extraAudioBufferList(2, kPrerollFrames)
{
    m_fileRange.endFrame = m_fileReader->fileFrameCount();
}

std::int64_t DJAudioFileTraverser::framesRemaining() const noexcept
{
    const std::int64_t left = m_readDirection == 0 ? m_fileRange.endFrame - m_currentReadPosition
                                                   : m_currentReadPosition - m_fileRange.startFrame;
    return std::max<std::int64_t>(0, left);
}

bool DJAudioFileTraverser::reachedFileEnd() const noexcept
{
    // An exact comparison is enough for reading, because each request is limited to
    // framesRemaining and so lands on the boundary instead of stepping over it.
    return m_currentReadPosition == (m_readDirection == 0 ? m_fileRange.endFrame : m_fileRange.startFrame);
}

void DJAudioFileTraverser::move(std::int64_t frames) noexcept
{
    m_currentReadPosition += m_readDirection == 0 ? frames : -frames;
}

// Brings the reader to `frame`, which must not be negative. Where pre-roll is needed, it seeks up
// to 4,096 frames earlier and decodes up to the target, discarding the audio: for frame 10,000 it
// seeks to 5,904, for frame 1,000 to 0. If that seek or read fails, a plain seek to the target
// decides the result.
bool DJAudioFileTraverser::positionReader(std::int64_t frame)
{
    if (!m_fileReader->requiresSeekingOffsetFrames()) return m_fileReader->setCurrentFrame(frame);
    const auto preroll = std::uint32_t(std::min<std::int64_t>(frame, kPrerollFrames));
    if (preroll == 0) return m_fileReader->setCurrentFrame(frame);
    if (m_fileReader->setCurrentFrame(frame - preroll)) {
        platform::AudioBuffers buffers = m_extraAudioBufferList.sized(preroll);
        std::uint32_t read = preroll;
        if (m_fileReader->readAudioIntoBuffer(buffers, read) && read > 0) return true;
    }
    return m_fileReader->setCurrentFrame(frame);
}

void DJAudioFileTraverser::deliverSilence(platform::AudioBuffers& buffer, std::uint32_t& numFrames, std::uint32_t frames)
{
    numFrames = frames;
    buffer.setFrameCount(frames);
    buffer.zero();
    move(frames);
}

bool DJAudioFileTraverser::readAudioIntoBufferReverseBufferFramesIfNeeded(platform::AudioBuffers& buffer,
                                                                         std::uint32_t& numFrames,
                                                                         bool reverseBufferFramesIfNeeded)
{
    const std::uint32_t wanted = numFrames;
    auto frames = std::uint32_t(std::min<std::int64_t>(wanted, framesRemaining()));
    // Only forward reads use the cache, and only with more than 128 frames held at the position;
    // otherwise the reader takes over.
    if (m_shouldReadFromCache && m_readDirection == 0 && frames >= 2 &&
        m_audioCache.numFramesAvailableToReadAtPosition(m_currentReadPosition) > kMinCacheHitFrames) {
        m_audioCache.copyFromCachedPositionNumFramesIntoDestinationBuffer(m_currentReadPosition, frames, buffer);
        numFrames = frames;
        move(frames);
        // The position moved on but the reader did not.
        m_readerIsStale = true;
        return true;
    }
    // From here on reads go to the reader until setReadPosition finds cached frames again.
    m_shouldReadFromCache = false;
    if (frames < 2) {
        // The tail of the range: 2 silent frames, and the position moves by what was left.
        numFrames = 2;
        buffer.setFrameCount(2);
        buffer.zero();
        // With 1 frame left, 2 are delivered but the position moves by 1, so it stops exactly at
        // the range's end.
        move(frames);
        return true;
    }
    if (m_readerIsStale) {
        if (!positionReader(m_currentReadPosition)) {
            // Never audio from the wrong place: silence until the reader can be positioned.
            deliverSilence(buffer, numFrames, frames);
            return true;
        }
        m_readerIsStale = false;
    }
    buffer.setFrameCount(frames);
    // A reverse read decodes the block before the position: at 10,000 with 512 frames it seeks to
    // 9,488, decodes forwards to 9,999 and then moves the position to 9,488. The seek is needed at
    // every reverse read, as decoding leaves the reader at the block's end.
    if (m_readDirection == 1 && !positionReader(m_currentReadPosition - frames)) {
        m_readerIsStale = true;
        deliverSilence(buffer, numFrames, frames);
        return true;
    }
    std::uint32_t read = frames;
    const bool ok = m_fileReader->readAudioIntoBuffer(buffer, read);
    if (ok && read > 0) {
        numFrames = read;
        buffer.setFrameCount(read);
        move(read);
        if (m_readDirection == 1 && reverseBufferFramesIfNeeded) DJAudioBufferReverse(buffer);
        return true;
    }
    // A reader that can no longer decode ends the read with 0 frames; only a reader still valid
    // has its failure covered by silence.
    if (!m_fileReader->isValid()) {
        numFrames = 0;
        return ok;
    }
    // A decoding failure inside the file plays as silence; the reader is positioned afresh
    // behind it at the next read.
    m_readerIsStale = true;
    deliverSilence(buffer, numFrames, std::uint32_t(std::min<std::int64_t>(wanted, framesRemaining())));
    return true;
}

bool DJAudioFileTraverser::setReadPosition(std::int64_t position)
{
    if (position < 0) return false;
    if (m_readDirection == 0 && m_audioCache.numFramesAvailableToReadAtPosition(position) > kMinCacheHitFrames) {
        // Served from memory; the reader is positioned only when the cached frames run out.
        m_currentReadPosition = position;
        m_shouldReadFromCache = true;
        m_readerIsStale = true;
        return true;
    }
    m_shouldReadFromCache = false;
    const bool positioned = positionReader(position);
    if (!positioned)
        platform::log("ERROR changing current reader frame: %qi for duration: %qi", position, frameCount());
    m_readerIsStale = !positioned;
    // Taken even after a refused seek, so the next read tries again at the requested place.
    m_currentReadPosition = position;
    return positioned;
}

void DJAudioFileTraverser::cacheAudioAtPositionTag(std::int64_t position, std::int32_t tag)
{
    // A slice with more than 1,023 frames left at the position is good enough, which spares
    // decoding it again.
    if (position < 0 || position >= frameCount() ||
        m_audioCache.numFramesAvailableToReadAtPosition(position) > kMinCachedFramesToSkipFill)
        return;
    // A reader that could not be positioned would fill the slice with audio of another place.
    if (positionReader(position)) m_audioCache.cachePositionWithTagUsingReader(position, tag, *m_fileReader);
    // Filling moved the reader, so it goes back to the read position; if that fails, the next read
    // repeats the seek.
    m_readerIsStale = !positionReader(m_currentReadPosition);
}

void DJAudioFileTraverser::updateRenderFormat(const platform::StreamFormat& format)
{
    m_audioCache.invalidate();
    m_shouldReadFromCache = false;
    m_fileReader->setRenderFormat(format);
    // Asked for only after the format is set, since a reader may count its length at the render
    // rate. An end set by setDurationInFrames is replaced here.
    m_fileRange = FileRange{0, m_fileReader->fileFrameCount()};
}
