/*
 * Plays a file through a ring buffer that a feeder fills and the render thread drains. Requests
 * travel in one direction: the main thread's record is taken over by renderRead, which publishes
 * its own record, and handlePrepareNextAudioBuffer compares that with the last one it followed,
 * carries out jumps, moves and turns, then decodes one step. The play position moves under
 * m_readingLock, which the render thread only tries to take, giving silence when it fails. Events
 * go back to the main thread, where handleEvent drops end reports that have been overtaken.
 */
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"

#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"
#include "Classes/QBFilePlayer/DJAudioFileTraverser.h"
#include "Classes/QBFilePlayer/QBAudioBuffer.h"
#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Platform/Audio/RenderFlags.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/RealTime/WorkerRest.h"

#include <algorithm>
#include <cstring>

namespace {

QB_REALTIME void clearFrames(platform::AudioBuffers& buffer, std::uint32_t from, std::uint32_t to) noexcept
{
    // The counts are unsigned, so without this check a range that ends before it starts would wrap
    // to a huge length.
    if (to <= from) return;
    for (std::uint32_t c = 0; c < buffer.count(); ++c)
        std::memset(buffer.channel(c) + from, 0, (to - from) * sizeof(float));
}

}  // namespace

const platform::ClassInfo& QBAudioFilePlayer::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBAudioFilePlayer>("QBAudioFilePlayer", QBAbstractFilePlayer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(QBAudioFilePlayer);

// Feeding starts in the body, after the base and the event queue have been built, because the
// feeder's steps use them.
QBAudioFilePlayer::QBAudioFilePlayer(const QBAudioUnitInput& input, const platform::StreamFormat& format,
                                     platform::Ref<QBAudioThreadManager> manager, const QBFilePlayerOptions& options)
    : QBAbstractFilePlayer(input, format, std::move(manager), options),
      m_events([this](const PlayerEvent& event) { handleEvent(event); })
{
    startFeeding();
}

// Feeding is stopped in the body, while the members of this class that the feeder's steps use
// still exist.
QBAudioFilePlayer::~QBAudioFilePlayer()
{
    leaveChain();
    stopFeeding();
}

// Render thread

QB_REALTIME std::int32_t QBAudioFilePlayer::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                              std::uint32_t* actionFlags, const platform::RenderTime&,
                                              std::uint32_t* renderProcessFlags) noexcept
{
    // The ring buffer delivers two channels and renderRead writes to channels 0 and 1 unchecked,
    // so a narrower buffer is only zeroed; neither playback nor slip time advances.
    if (buffer.count() < 2) {
        DJAudioBufferZero(buffer);
        return 0;
    }
    // Slip mode is settled before the read, so that a jump on leaving it goes out with this
    // cycle's requests. Its time is advanced after the read, even when the read gave only silence.
    const std::uint32_t slipJump = takeOverSlipMode(numFrames);
    renderRead(buffer, numFrames, actionFlags, renderProcessFlags, slipJump);
    advanceSlipMode(numFrames);
    return 0;
}

// Drops what belongs to the previous file: frames owed, a pending fade and the slip state.
// renderRead calls it when the unload count has changed since its last look.
QB_REALTIME void QBAudioFilePlayer::forgetFileState() noexcept
{
    m_shouldFadeInBuffer = false;
    m_missedLockInLastCycle = false;
    m_numFramesSkipped = 0;
    m_consecutiveNumFramesRead = 0;
    m_slipNumFramesRendered = 0;
    m_isUnderrun = false;
    m_slipModeEnabledIOThread.store(false, std::memory_order_release);
    m_missedLoopEnd.store(false, std::memory_order_release);
}

// Each event carries the jump counter and unload count that the render thread last took over, so
// that handleEvent can tell whether the main thread has moved on since.
QB_REALTIME void QBAudioFilePlayer::postEvent(PlayerEvent::Kind kind, std::int64_t frame) noexcept
{
    // A full queue counts the drop itself; the render thread goes on.
    m_events.post({kind, m_playbackStatusMainTaken.mChangeStartFrameFlag, m_renderUnloadCount, frame});
}

QB_REALTIME void QBAudioFilePlayer::requestJumpFromRenderThread(std::int64_t frame) noexcept
{
    // The render thread's own requests go into its own copy, which the feeder follows; the
    // main thread's copy is never written here.
    m_playbackStatusIOThread.mStartFrame = frame;
    // The counter marks the request, so a second jump to the same frame, such as a loop start,
    // still shows as a change. If the feeder has not run in between, it sees only the latest
    // target.
    ++m_playbackStatusIOThread.mChangeStartFrameFlag;
}

// Brings the render thread's slip state in line with the requested one and returns the change bits
// of a jump it asked for, else 0. While no file is loaded, the switch stays pending and is tried
// again each cycle.
QB_REALTIME std::uint32_t QBAudioFilePlayer::takeOverSlipMode(std::uint32_t numFrames) noexcept
{
    const bool enabled = m_slipModeEnabled.load(std::memory_order_acquire);
    const bool enabledIOThread = m_slipModeEnabledIOThread.load(std::memory_order_relaxed);
    if (enabled == enabledIOThread || !fileLoaded()) return 0;
    const QBRateDelegate* delegate = m_delegate.load(std::memory_order_acquire);
    if (!enabled && delegate && delegate->isScratching()) return 0;   // leaving waits for the scratch to end
    std::uint32_t requests = 0;
    if (enabled) {
        // Time stretching is taken as on only when there is a delegate, which is why the start
        // frame below may use the delegate without another check. Tempo and start are captured
        // once here and stay fixed for the whole slip.
        m_slipTimePitchEnabled = delegate && delegate->preservesPitch();
        m_slipMasterTempo = delegate ? delegate->masterSpeed() : 1.0f;
        m_slipAbsoluteStartTime = QBRateDelegate::monotonicTime();
        m_slipStartFrame = m_slipTimePitchEnabled
                               ? std::int64_t(double(delegate->currentAbsoluteAudioTime()) * sampleRate())
                               : m_audioBuffer->currentFilePositionOfReadOffset();
    } else {
        // The cycle about to be rendered is added to the time already slipped. A target at or
        // before 0, or at or past the end, asks for no jump, and playback stays where it is.
        const auto target = std::int64_t(float(numFrames) + float(m_slipStartFrame) + slipAdvance());
        // Playback goes on where it would have been without the slip action.
        if (target > 0 && target < duration()) {
            requestJumpFromRenderThread(target);
            requests = PlaybackStatus::kChangeStartFrame;
        }
    }
    m_slipNumFramesRendered = 0;
    m_slipModeEnabledIOThread.store(enabled, std::memory_order_release);
    return requests;
}

// Frames the hidden playback has covered since slip mode began. With pitch preserved it goes by
// the clock: 2 s at 44100 Hz and a tempo of 1.5 make 132300 frames. Otherwise it goes by frames
// counted: 4096 at 1.5 make 6144.
QB_REALTIME float QBAudioFilePlayer::slipAdvance() const noexcept
{
    if (m_slipTimePitchEnabled) {
        const double elapsed = QBRateDelegate::monotonicTime() - m_slipAbsoluteStartTime;
        return float(elapsed * sampleRate() * double(m_slipMasterTempo));
    }
    return float(m_slipNumFramesRendered) * m_slipMasterTempo;
}

// Counts this cycle and publishes where playback would be by now. With pitch preserved the count
// does not affect the result, since slipAdvance then uses the clock.
QB_REALTIME void QBAudioFilePlayer::advanceSlipMode(std::uint32_t numFrames) noexcept
{
    if (!m_slipModeEnabledIOThread.load(std::memory_order_relaxed)) return;
    m_slipNumFramesRendered +=
        m_slipTimePitchEnabled ? numFrames : m_slipModeRenderBufferSize.load(std::memory_order_relaxed);
    m_slipModeCurrentTimeFrame.store(m_slipStartFrame + std::int64_t(slipAdvance()), std::memory_order_release);
}

// One render cycle. A missed lock or an unloaded file gives silence at once; otherwise requests
// are merged into the render thread's own status, and a stopped deck leaves with silence. A
// playing deck first catches up on owed frames, reads up to the loop edge or the end, wraps or
// asks for a jump, and then applies gain and fades. ownRequests carries the jump that
// takeOverSlipMode has already placed in the status, so that its change bit reaches the mask.
QB_REALTIME void QBAudioFilePlayer::renderRead(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t* actionFlags,
                                   std::uint32_t* renderProcessFlags, std::uint32_t ownRequests) noexcept
{
    // A buffer that states no frame count is taken to hold numFrames; otherwise its smaller count
    // limits the cycle.
    const std::uint32_t n = std::min(numFrames, buffer.frameCount() ? buffer.frameCount() : numFrames);
    auto outputSilence = [&] {
        clearFrames(buffer, 0, n);
        if (actionFlags) *actionFlags |= platform::RenderFlags::outputIsSilence;
    };
    // The feeder holds this lock while it moves the ring buffer. Waiting for it here could overrun
    // the render deadline, so a busy lock costs one silent cycle, made up for later if the deck
    // was playing.
    std::unique_lock lock(m_readingLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (m_playbackStatusIOThread.mIsPlaying) m_missedLockInLastCycle = true;
        outputSilence();
        return;
    }
    // An unload and a new load may both fall between two cycles, and then fileLoaded() alone would
    // look unchanged. The count reveals the change of file before any old state is used.
    const std::uint64_t unloadCount = m_unloadCount.load(std::memory_order_acquire);
    if (unloadCount != m_renderUnloadCount) {
        m_renderUnloadCount = unloadCount;
        forgetFileState();
    }
    if (!fileLoaded()) {
        m_missedLockInLastCycle = false;
        lock.unlock();
        outputSilence();
        return;
    }
    QBAudioBuffer& ring = *m_audioBuffer;
    m_loopRangeRecord.tryLoad(m_loopRangeIOThread);   // a write in progress keeps last cycle's range
    const LoopRange loop = m_loopRangeIOThread;
    const std::int64_t fileLength = duration();
    const bool worker = renderProcessFlags && (*renderProcessFlags & DJRealTimeProcessing::kKeyLockWorkerPull);

    // At file position 0 no frames are owed, so a lock missed at the very start does not cut off
    // the beginning of the file.
    if (m_missedLockInLastCycle) {
        // The missed cycle is taken to be as long as this one.
        if (ring.currentFilePositionOfReadOffset() >= 1) m_numFramesSkipped += n;
        m_missedLockInLastCycle = false;
    }

    // Take over the main thread's requests.
    PlaybackStatus main = m_playbackStatusMainTaken;
    m_playbackStatusMainRecord.tryLoad(main);
    const std::uint32_t mainRequests = PlaybackStatus::changeMask(main, m_playbackStatusMainTaken);
    PlaybackStatus& io = m_playbackStatusIOThread;
    // This copy lets the mask below compare play and direction before and after all requests. If
    // the main thread asks for play while the deck already plays, the status stays equal and no
    // change is passed on.
    const PlaybackStatus before = io;
    if (mainRequests & PlaybackStatus::kIsPlaying) io.mIsPlaying = main.mIsPlaying;
    if (mainRequests & PlaybackStatus::kReverse) io.mReverse = main.mReverse;
    // The exchange takes the request exactly once; 0 stands for no request.
    if (const std::uint8_t rate = m_rateRequest.exchange(0, std::memory_order_acq_rel); rate != 0) {
        io.mIsPlaying = rate & kRateRequestPlaying;   // the rate came after the main thread's request
        io.mReverse = rate & kRateRequestReverse;
    }
    io.mLooping = main.mLooping;
    if (mainRequests & PlaybackStatus::kChangeStartFrame) requestJumpFromRenderThread(main.mStartFrame);
    if (mainRequests & PlaybackStatus::kChangeOffset) {
        io.mOffset = main.mOffset;
        ++io.mChangeOffsetFlag;
    }
    m_playbackStatusMainTaken = main;
    // Play and direction count as changed only where the outcome changed.
    constexpr std::uint32_t kTransport = PlaybackStatus::kIsPlaying | PlaybackStatus::kReverse;
    std::uint32_t mask = (mainRequests & ~kTransport) | (PlaybackStatus::changeMask(before, io) & kTransport) |
                         ownRequests;
    // A jump or move asked for this cycle supersedes the wrap and repeat jumps found below.
    const bool moveRequested = mask & (PlaybackStatus::kChangeStartFrame | PlaybackStatus::kChangeOffset);
    // Owed frames were counted for the old position and direction, so any change cancels them;
    // otherwise a jump would land past its target.
    if (mask != 0) m_numFramesSkipped = 0;
    m_nextTimeResetFrame.store(-1, std::memory_order_release);
    const bool playing = io.mIsPlaying;
    const bool reverse = io.mReverse;
    const bool looping = m_feederLooping.load(std::memory_order_acquire);   // loops once the feeder has the loop

    // A positive skip goes the way the deck plays. In reverse, 100 becomes −100, and the ring
    // buffer moves 100 frames towards the start of the file. The request is used up even when too
    // few frames are buffered to carry it out.
    if (std::int32_t skip = m_skipRenderOffsetNumFrames.exchange(0, std::memory_order_acq_rel); skip != 0) {
        if (reverse) skip = -skip;
        ring.advanceReadOffsetByNumFrames(std::uint32_t(skip < 0 ? -skip : skip), skip < 0);
    }

    // A jump of the stopped deck that the feeder has not carried out yet: the ring buffer
    // still stands where the deck stood, so a start right after it (forwards or in reverse)
    // reads nothing there, finds no end of the file there and keeps the jump's target as the
    // position until the feeder has moved.
    const bool stoppedJumpPending = m_blockCurrentTimeUpdateOnRenderThread.load(std::memory_order_acquire);
    // Starting to play together with a jump or move also waits a cycle in silence: the ring buffer
    // still holds the old place, which would otherwise be heard briefly before the feeder has
    // moved.
    if (!playing || stoppedJumpPending ||
        ((mask & PlaybackStatus::kIsPlaying) && (mask & (PlaybackStatus::kChangeStartFrame | PlaybackStatus::kChangeOffset)))) {
        if (!stoppedJumpPending) {
            const std::int64_t position = ring.currentFilePositionOfReadOffset();
            m_currentFrame.store(position, std::memory_order_release);
            m_currentFrameOnNextCycle.store(position, std::memory_order_release);
        }
        lock.unlock();
        clearFrames(buffer, 0, n);
        // The record has to be stored before the feeder is woken, since the feeder finds its work
        // by comparing this record with the one it followed last.
        m_playbackStatusIORecord.store(io);
        if (mask != 0) tryWakeupReadThread();
        return;
    }

    // Skipping owed frames puts playback back where it would be without the gap. If the ring
    // buffer holds too few, the debt stays for a later cycle and this one plays on from the
    // current frame.
    if (m_numFramesSkipped != 0 && ring.advanceReadOffsetByNumFrames(m_numFramesSkipped, reverse)) {
        m_numFramesSkipped = 0;
        m_shouldFadeInBuffer = true;
    }

    // The position of the last cycle is read before it is overwritten; the end branch below needs
    // it to act only in the cycle that arrives at the end, not in each one that stays there.
    const std::int64_t previous = m_currentFrame.load(std::memory_order_relaxed);
    const std::int64_t position = ring.currentFilePositionOfReadOffset();
    m_currentFrame.store(position, std::memory_order_release);
    std::uint32_t count = 0;
    bool wrapJumpRequested = false;
    const bool dataDue = reverse ? position != 0 : position < fileLength;
    if (dataDue) {
        const std::int64_t tolerance = worker ? kWorkerLoopTolerance : kLoopTolerance;
        std::uint32_t toRead = n;
        std::uint32_t head = n;
        std::uint32_t tail = 0;
        if (looping) {
            // The cycle is split at the loop edge. With the loop end at 10000, the position at
            // 9800 and n = 512, the distance is 200, so head is 200 and tail 312. Just past the
            // edge the distance is negative, head becomes 0 and the whole cycle is tail.
            const std::int64_t distance = reverse ? position - loop.startFrame : loop.endFrame - position;
            head = std::uint32_t(std::clamp<std::int64_t>(distance, 0, n));
            tail = n - head;
            const bool missedLoopEnd = distance < -tolerance;   // far past the loop end: play on
            m_missedLoopEnd.store(missedLoopEnd, std::memory_order_release);
            toRead = missedLoopEnd ? n : head;
        }
        float* const channels[2] = {buffer.channel(0), buffer.channel(1)};
        count = ring.readNumFrames(toRead, channels, reverse);
        // The ring buffer delivers file order, so a reverse block must be turned round before it
        // is heard. A single frame needs no turning.
        if (reverse && count > 1) {
            platform::AudioBuffers part = DJAudioBufferFrames(buffer, 0, count);
            DJAudioBufferReverse(part);
        }
        if (looping) {
            // The position is read again because the feeder may have been late: if fewer than head
            // frames arrived, playback has not reached the edge and no wrap is due.
            const std::int64_t after = ring.currentFilePositionOfReadOffset();
            const bool wrapDue = reverse ? (loop.startFrame - tolerance <= after && after <= loop.startFrame)
                                         : (loop.endFrame <= after && after <= loop.endFrame + tolerance);
            if (wrapDue) {
                const std::int64_t target = reverse ? loop.endFrame : loop.startFrame;
                if (isLoopRegionInRingBuffer(loop)) {
                    // Both halves come from memory, in this very buffer: no silence, no fade.
                    ring.resetBufferWithFilePosition(target, reverse);
                    // The tail is read from the far edge of the loop and placed behind the head:
                    // in the example of 200 and 312, frames 200–511 of the buffer. In reverse only
                    // this second part is turned, as the first already was.
                    if (tail >= 1) {
                        float* const rest[2] = {buffer.channel(0) + head, buffer.channel(1) + head};
                        const std::uint32_t more = ring.readNumFrames(tail, rest, reverse);
                        if (reverse && more > 1) {
                            platform::AudioBuffers part = DJAudioBufferFrames(buffer, head, more);
                            DJAudioBufferReverse(part);
                        }
                        // The wrap is due only when the whole head has been read, so head may
                        // stand for the frames delivered before it.
                        count = head + more;
                    }
                } else if (!moveRequested) {
                    // The feeder jumps; time keeps running meanwhile, so the tail is owed.
                    requestJumpFromRenderThread(target);
                    m_numFramesSkipped = tail;
                    mask |= PlaybackStatus::kChangeStartFrame;
                    wrapJumpRequested = true;
                } else {
                    wrapJumpRequested = true;   // the tail stays silent until the requested jump
                }
            }
        }
        // A cycle left empty by a wrap that waits for its jump is no underrun, and at file
        // position 0 nothing is owed or reported.
        if (count == 0 && !wrapJumpRequested && ring.currentFilePositionOfReadOffset() >= 1) {
            m_numFramesSkipped += n;   // the feeder is late: these frames are owed
            outputSilence();
            if (!m_isUnderrun) postEvent(PlayerEvent::Kind::underrun, position);   // once per dry spell
            m_isUnderrun = true;
        } else if (count > 0) {
            m_isUnderrun = false;
        }
        clearFrames(buffer, count, n);
    } else {
        outputSilence();
        if (previous != position) {
            // The play position has just reached the end.
            const QBRateDelegate* delegate = m_delegate.load(std::memory_order_acquire);
            // Scratching backwards into the start of the file does not repeat from the end. The
            // end event posted instead is discarded by handleEvent while auto-repeat is still on.
            if (autoRepeat() && !(reverse && delegate && delegate->isScratching())) {
                if (!moveRequested) requestJumpFromRenderThread(reverse ? fileLength : 0);
                mask |= PlaybackStatus::kChangeStartFrame;
            } else if (!(mask & PlaybackStatus::kChangeStartFrame)) {
                postEvent(PlayerEvent::Kind::reachedEnd, position);   // a jump asked for this cycle wins
            }
        }
    }

    m_currentFrameOnNextCycle.store(ring.currentFilePositionOfReadOffset(), std::memory_order_release);
    m_consecutiveNumFramesRead += count;

    if (count > 0) {
        platform::AudioBuffers delivered = DJAudioBufferFrames(buffer, 0, count);
        if (const float gain = volume(); gain != 1.0f) DJAudioBufferScale(delivered, gain);
        // The flag stays set through cycles without frames, so the fade falls on the first audio
        // that is really delivered after a gap or jump.
        if (m_shouldFadeInBuffer) {
            DJAudioBufferFadeIn(delivered);
            m_shouldFadeInBuffer = false;
        }
        // This cycle still plays the old place, so it is faded out, and the next frames delivered
        // are faded in to avoid a click at the join.
        if (mask & (PlaybackStatus::kChangeStartFrame | PlaybackStatus::kChangeOffset)) {
            DJAudioBufferFadeOut(delivered);   // a jump or move is about to happen
            m_shouldFadeInBuffer = true;
        }
    }

    // While nothing else changes, the feeder is woken only after a full decoding step has been
    // played, because it could not make use of less room.
    bool progress = m_consecutiveNumFramesRead >= kMaxFramesPerStep;
    if (progress || mask != 0) m_consecutiveNumFramesRead = 0;
    // The feeder has nothing to add to a buffered loop unless playback ran past it.
    if (looping && isLoopRegionInRingBuffer(loop)) progress = progress && m_missedLoopEnd.load(std::memory_order_relaxed);

    // The rest works on the caller's buffer and the published record, so the lock is given back
    // before the mono mix and the feeder is not held up by it.
    lock.unlock();
    if (m_mixStereoToMono.load(std::memory_order_acquire)) {
        platform::AudioBuffers all = DJAudioBufferFrames(buffer, 0, n);
        DJAudioBufferMixStereoToMono(all);
    }
    m_playbackStatusIORecord.store(io);
    if (mask != 0 || progress) {
        tryWakeupReadThread();
        // A worker pulls ahead of time: give the feeder the chance to move the ring buffer
        // before the next pull.
        if (worker && mask != 0)
            platform::rt::restFor(platform::secondsToDuration(128.0 / sampleRate()));
    }
}

// Feeder thread

bool QBAudioFilePlayer::framesAvailableToReadFromDiskIsReverse(bool isReverse) const
{
    // In reverse, decoding is finished once the oldest valid frame is frame 0; forwards, once the
    // frame after the newest reaches the traverser's length.
    const std::int64_t next = m_audioBuffer->nextFileReadPosition(isReverse);
    return isReverse ? next > 0 : next < m_fileTraverser->frameCount();
}

// Switches decoding to a new render format while keeping the playing time, not the frame number:
// frame 441000 at 44100 Hz is 10 s and becomes 480000 at 48000 Hz. A format without a sample rate
// keeps the old rate.
void QBAudioFilePlayer::applyRenderFormatChange()
{
    platform::StreamFormat format;
    {
        const std::lock_guard lock(m_readingLock);
        format = m_newRenderFormat;
    }
    const double oldRate = sampleRate();
    const double newRate = format.sampleRate > 0.0 ? format.sampleRate : oldRate;
    const LoopRange loop = m_loopRangeRecord.load();
    // The re-seek and the decode that fills the traverser run outside the reading lock, so the
    // render thread plays on from the ring buffer meanwhile; the time is taken after them.
    m_fileTraverser->updateRenderFormat(format);
    const std::int64_t frames = m_fileTraverser->frameCount();
    const double seconds = double(m_currentFrame.load(std::memory_order_acquire)) / oldRate;
    const auto position = std::clamp<std::int64_t>(std::int64_t(seconds * newRate), 0, frames);
    m_fileTraverser->setReadPosition(position);
    // The feeder carries out the jump to the old time itself: the main thread's request
    // record has one writer.
    const bool reverse = m_playbackStatusFileReaderThread.mReverse;
    {
        // Rate, length, loop range and ring buffer change under one lock, which renderRead holds
        // while it uses them, so no cycle mixes frames counted at the old rate with the new ones.
        const std::lock_guard lock(m_readingLock);
        m_renderFormat = format;
        m_sampleRate.store(newRate, std::memory_order_release);
        m_fileFrameCount.store(frames, std::memory_order_release);
        storeLoopRange({std::int64_t(double(loop.startFrame) / oldRate * newRate),
                        std::int64_t(double(loop.endFrame) / oldRate * newRate)});
        for (auto& frame : m_lazyCacheFrames) frame.store(-1, std::memory_order_relaxed);
        // Emptying first matters: otherwise the new position might fall inside the old span, and
        // frames of the old format would be kept and played.
        m_audioBuffer->resetBuffer();
        m_audioBuffer->resetBufferWithFilePosition(position, reverse);
    }
    m_shouldChangeRenderFormat.store(false, std::memory_order_release);
}

// One feeder step, in a fixed order: format change, then jump, move and turn, then cache requests,
// and last a single decode into the ring buffer. Decoding has to come last, so that the traverser
// already stands at the edge the new frames will extend.
void QBAudioFilePlayer::handlePrepareNextAudioBuffer()
{
    if (!fileLoaded()) {
        // The exchange makes only one step per request queue the reset, however often the feeder
        // comes by with no file loaded.
        if (m_shouldPostUnloadNotification.exchange(false, std::memory_order_acq_rel)) {
            {
                const std::lock_guard lock(m_readingLock);
                m_audioBuffer->resetBuffer();
            }
            // The old decoder is dropped on the main thread; the feeder does not wait for it,
            // so a main thread that waits for the feeder can never deadlock with it.
            platform::mainQueue().async([player = platform::Weak<QBAudioFilePlayer>(this)] {
                // The queued block holds the player weakly and does nothing if the player has gone
                // by the time it runs.
                if (const auto strong = player.lock()) strong->resetAndUnloadSong();
            });
        }
        return;
    }
    DJAudioFileTraverser& traverser = *m_fileTraverser;
    if (m_shouldChangeRenderFormat.load(std::memory_order_acquire)) applyRenderFormatChange();
    if (const std::int64_t frames = m_pendingDurationFrames.exchange(-1, std::memory_order_acq_rel); frames >= 0)
        traverser.setDurationInFrames(frames);

    const PlaybackStatus io = m_playbackStatusIORecord.load();
    // The comparison is with the record followed last, so changes from several render cycles are
    // handled together in one step.
    const std::uint32_t mask = PlaybackStatus::changeMask(io, m_playbackStatusFileReaderThread);
    m_playbackStatusFileReaderThread = io;
    const PlaybackStatus& status = m_playbackStatusFileReaderThread;
    const bool reverse = status.mReverse;
    m_feederLooping.store(status.mLooping, std::memory_order_release);
    traverser.setReadDirection(reverse ? 1 : 0);

    const LoopRange loop = m_loopRangeRecord.load();
    if (mask & PlaybackStatus::kChangeStartFrame) {
        const std::int64_t target = status.mStartFrame;
        // Jumps to the loop start, or to the start of the file, publish no time reset and do not
        // signal the listener.
        const bool seamless = (status.mLooping && target == loop.startFrame) || target == 0;
        std::int64_t next = 0;
        {
            const std::lock_guard lock(m_readingLock);
            m_audioBuffer->resetBufferWithFilePosition(target, reverse);   // reuses kept frames around the target
            m_blockCurrentTimeUpdateOnRenderThread.store(false, std::memory_order_release);
            next = m_audioBuffer->nextFileReadPosition(reverse);
            if (!seamless) m_nextTimeResetFrame.store(target, std::memory_order_release);
        }
        if (!seamless) signalRequestListener();
        for (std::int32_t tag = 0; tag < kCacheTagCount; ++tag) {
            if (m_lazyCacheFrames[std::size_t(tag)].load(std::memory_order_acquire) == target) {
                traverser.cacheAudioAtPositionTag(target, tag);
                break;
            }
        }
        // Decoding goes on at the edge of the kept span, not at the target: with frames 1000 to
        // 4999 held, a forward jump to 3000 plays from memory and decodes from 5000. For a target
        // outside the span, next equals the target.
        traverser.setReadPosition(next);
    }
    if (mask & PlaybackStatus::kChangeOffset) {
        // Moves count from where the next cycle will start. One that would leave the file is
        // ignored: at frame 2000, an offset of −3000 gives −1000 and nothing moves.
        const std::int64_t target = m_currentFrameOnNextCycle.load(std::memory_order_acquire) + status.mOffset;
        if (target >= 0 && target <= duration()) {
            std::int64_t next = 0;
            {
                const std::lock_guard lock(m_readingLock);
                m_audioBuffer->resetBufferWithFilePosition(target, reverse);
                next = m_audioBuffer->nextFileReadPosition(reverse);
            }
            traverser.setReadPosition(next);
        }
    }
    // A turn continues decoding at the other edge: with frames 1000 to 4999 held, reverse playback
    // needs what lies before 1000, while the traverser stood at 5000.
    if (mask & PlaybackStatus::kReverse) traverser.setReadPosition(m_audioBuffer->nextFileReadPosition(reverse));
    const CacheStatus cache = m_cacheStatusMainRecord.load();
    if (cache.mSetCacheFlag != m_cacheStatusFileReaderThread.mSetCacheFlag) {
        m_cacheStatusFileReaderThread = cache;
        traverser.cacheAudioAtPositionTag(cache.mSetCacheFrame, cache.mSetCacheTag);
    }

    if (!framesAvailableToReadFromDiskIsReverse(reverse)) return;
    // A loop that lies wholly in memory must not be trimmed: its played frames are needed for the
    // next wrap, which would otherwise need a jump and fresh decoding.
    if (!(status.mLooping && isLoopRegionInRingBuffer(loop))) m_audioBuffer->truncateCache(reverse);
    std::uint32_t frames = kMaxFramesPerStep;
    const std::array<float*, 2> area = m_audioBuffer->writePointerWithNumFramesAvailableToWrite(frames, reverse);
    if (frames < 2) return;   // the traverser's shortest delivery is 2 frames
    for (std::uint32_t c = 0; c < 2; ++c) {
        m_writeBufferList[c].data = area[c];
        m_writeBufferList[c].byteSize = frames * sizeof(float);
    }
    // The ring buffer keeps frames in file order in both directions.
    traverser.readAudioIntoBufferReverseBufferFramesIfNeeded(m_writeBufferList, frames, false);
    m_audioBuffer->didWriteNumFrames(frames, reverse);
    m_consecutiveNumFramesWritten += frames;
}

// Says whether another step would be of no use now. With the loop in memory there is nothing to
// add unless playback ran past its end; without it, played frames are trimmed first, so that the
// room they free counts in the test below.
bool QBAudioFilePlayer::wantsToSleep()
{
    if (!fileLoaded()) return true;
    const PlaybackStatus& status = m_playbackStatusFileReaderThread;
    const bool reverse = status.mReverse;
    const LoopRange loop = m_loopRangeRecord.load();
    if (status.mLooping && isLoopRegionInRingBuffer(loop)) {
        if (!m_missedLoopEnd.load(std::memory_order_acquire)) return true;
    } else {
        m_audioBuffer->truncateCache(reverse);
    }
    // Less room than one full step is a reason to rest, which matches the render thread's wake-up
    // after a full step has been played.
    return !framesAvailableToReadFromDiskIsReverse(reverse) ||
           m_audioBuffer->numFramesAvailableToWrite(reverse) < kMaxFramesPerStep ||
           m_consecutiveNumFramesWritten > kMaxFramesWrittenBetweenSleeps;
}

void QBAudioFilePlayer::handleEvent(const PlayerEvent& event)
{
    QB_ASSERT_MAIN_THREAD();
    switch (event.kind) {
    case PlayerEvent::Kind::underrun:
        // Counts dry spells, not silent cycles, since renderRead posts one event for each spell.
        ++m_underrunCount;
        break;
    // The event was stamped when the render thread posted it. If the main thread has asked for a
    // jump since, its counter reads, say, 8 against the event's 7, and the end is not reported.
    case PlayerEvent::Kind::reachedEnd:
        // Reported only while it still stands: not after a newer file, a newer jump, or with
        // auto-repeat switched on meanwhile.
        if (fileLoaded() && event.unloadCount == m_unloadCount.load(std::memory_order_acquire) &&
            event.jumpRequests == m_playbackStatusMainThread.mChangeStartFrameFlag && !autoRepeat())
            notifyFinishedPlayback();
        break;
    }
}

void QBAudioFilePlayer::notifyFinishedPlayback()
{
    QB_ASSERT_MAIN_THREAD();
    platform::NotificationCenter::defaultCenter().post(DJPlayerDidFinishPlayback, this);
}
