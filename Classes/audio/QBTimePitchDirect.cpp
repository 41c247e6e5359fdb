#include "Classes/audio/QBTimePitchDirect.h"

#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Platform/Audio/RenderFlags.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/RealTime/DenormalFlush.h"
#include "Platform/RealTime/WorkerRest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint32_t kRingMask = QBTimePitchDirect::kRingFrames - 1;
static_assert((QBTimePitchDirect::kRingFrames & kRingMask) == 0, "the ring's indices wrap by mask");
// Below the I/O thread, above the feeders: the worker must keep the ring ahead.
constexpr double kWorkerRelativePriority = 0.5;

std::unique_ptr<platform::TimeStretcher> makeStretcher(double sampleRate, platform::StretchEngine engine)
{
    auto stretcher = platform::TimeStretcher::make(sampleRate, 2, engine, QBTimePitchDirect::kMaxGatherFrames);
    if (!stretcher) {
        platform::log("Error: %@", stretcher.error().description());
        return nullptr;
    }
    return std::move(*stretcher);
}

double sampleRateOf(const platform::StreamFormat& format)
{
    return format.sampleRate > 0.0 ? format.sampleRate : platform::StreamFormat::kRenderSampleRate;
}

}  // namespace

const platform::ClassInfo& QBTimePitchDirect::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<QBTimePitchDirect>("QBTimePitchDirect", DJAbstractProcessingUnit::staticClassInfo());
    return info;
}

std::uint64_t QBTimePitchDirect::pack(RunMark mark) noexcept
{
    return std::uint64_t(mark.start) << 32 | std::uint64_t(mark.epoch) << 16 | mark.handledRequest;
}

QBTimePitchDirect::RunMark QBTimePitchDirect::unpack(std::uint64_t word) noexcept
{
    return {std::uint32_t(word >> 32), std::uint16_t(word >> 16), std::uint16_t(word)};
}

QBTimePitchDirect::QBTimePitchDirect(const platform::StreamFormat& format, std::uint32_t maxFramesToRender,
                                     platform::StretchEngine engine)
    : DJAbstractProcessingUnit(format, maxFramesToRender),
      m_renderFormat(format),
      m_renderSampleRate(sampleRateOf(format)),
      m_engine(engine),
      m_pullAudioBufferList(2, kMaxGatherFrames),
      m_tmpOutputBufferList(2, kMaxGatherFrames),
      m_padBufferList(2, kMaxGatherFrames),
      m_queueOfTimeStamps(std::make_unique<QBStructQueue>()),
      m_ring(2, kRingFrames),
      m_ringStamps(kRingFrames)
{
    m_padBufferList.buffers().zero();
    m_stretchers.replace(makeStretcher(sampleRateOf(format), engine));
    m_stretcher = m_stretchers.current();   // the worker does not run yet
    updateRateForcingSettingOfRate(true);
    m_worker = std::make_unique<platform::Thread>("QBTimePitchDirect", [this] { doThreadProcessingWork(); });
}

QBTimePitchDirect::~QBTimePitchDirect()
{
    if (QBAudioFilePlayer* player = m_player.exchange(nullptr, std::memory_order_seq_cst)) player->setRequestListener(nullptr);
    m_exit.store(true, std::memory_order_release);
    wakeWorker();
    m_worker.reset();
}

void QBTimePitchDirect::setFilePlayer(QBAudioFilePlayer* player)
{
    if (QBAudioFilePlayer* old = m_player.exchange(player, std::memory_order_seq_cst); old && old != player)
        old->setRequestListener(nullptr);
    if (player) player->setRequestListener(&m_wake);
}

void QBTimePitchDirect::playerWillGo()
{
    // Returns once no pass that could see the player is running: a later pass cannot see it,
    // and the one in progress ends soon (its waits for a silent player are short and bounded).
    QBAudioFilePlayer* const player = m_passCycles.exchange(m_player, static_cast<QBAudioFilePlayer*>(nullptr));
    if (player) player->setRequestListener(nullptr);
}

void QBTimePitchDirect::setRenderFormat(const platform::StreamFormat& format)
{
    const bool newRate = sampleRateOf(format) != sampleRateOf(m_renderFormat);
    m_renderFormat = format;
    if (!newRate) return;
    // Published before the stretcher made for it, so a worker that takes the stretcher sees its rate.
    m_renderSampleRate.store(sampleRateOf(format), std::memory_order_release);
    // The worker takes the new stretcher at the start of its next pass; the old one is freed
    // here once the pass that may use it has ended. A stretcher that cannot be made leaves the old.
    if (auto next = makeStretcher(sampleRateOf(format), m_engine)) m_stretchers.replace(std::move(next));
    wakeWorker();
}

// Requests ---------------------------------------------------------------------------------------

QB_REALTIME void QBTimePitchDirect::setRate(float rate) noexcept
{
    if (rate >= kMinRate && rate <= kMaxRate) m_newRate.store(rate, std::memory_order_release);
}

void QBTimePitchDirect::setPitchSemitones(float semitones)
{
    const float factor = std::exp2(semitones / 12.0f);
    if (pitchEnabled()) {
        m_newPitch.store(factor, std::memory_order_release);
        wakeWorker();
    } else {
        m_cachedPitch = factor;
    }
}

void QBTimePitchDirect::setEnablePitch(bool enabled)
{
    if (enabled == pitchEnabled()) return;
    if (enabled) {
        m_newPitch.store(m_cachedPitch, std::memory_order_release);
    } else {
        m_cachedPitch = m_newPitch.load(std::memory_order_acquire);
        m_newPitch.store(1.0f, std::memory_order_release);
    }
    m_pitchEnabled.store(enabled, std::memory_order_release);
    wakeWorker();
}

void QBTimePitchDirect::updateRateForcingSettingOfRate(bool forced) noexcept
{
    const float requested = m_newRate.load(std::memory_order_acquire);
    const float requestedPitch = m_newPitch.load(std::memory_order_acquire);
    float rate = m_rate.load(std::memory_order_relaxed);
    const bool same = requested == rate && requestedPitch == m_pitch.load(std::memory_order_relaxed);
    if (same && !forced) return;
    rate = std::clamp(requested, rate - kMaxRateStep, rate + kMaxRateStep);
    m_rate.store(rate, std::memory_order_release);
    m_pitch.store(requestedPitch, std::memory_order_release);
    if (!m_stretcher) return;
    m_stretcher->setTimeRatio(1.0 / double(rate));
    m_stretcher->setPitchScale(double(requestedPitch));
    noteStampRate(rate);
}

void QBTimePitchDirect::noteStampRate(float rate) noexcept
{
    if (m_stampRateCount == kStampRateChanges) {
        // Too many changes in flight: the oldest takes effect now.
        m_stampRate = m_stampRates[0].rate;
        std::copy(m_stampRates.begin() + 1, m_stampRates.end(), m_stampRates.begin());
        --m_stampRateCount;
    }
    const std::uint64_t from = m_outputRetrieved + m_stretcher->available() + m_stretcher->startDelay();
    m_stampRates[m_stampRateCount++] = {from, rate};
}

float QBTimePitchDirect::stampRateAt(std::uint64_t outputFrame) noexcept
{
    while (m_stampRateCount > 0 && m_stampRates[0].from <= outputFrame) {
        m_stampRate = m_stampRates[0].rate;
        std::copy(m_stampRates.begin() + 1, m_stampRates.begin() + std::ptrdiff_t(m_stampRateCount), m_stampRates.begin());
        --m_stampRateCount;
    }
    return m_stampRate;
}

QB_REALTIME void QBTimePitchDirect::resetToFilePositionInvalidatingRenderBufferInmediatly(float seconds, bool now) noexcept
{
    m_resetPosition.store(seconds, std::memory_order_release);
    m_shouldStopWorking.store(false, std::memory_order_seq_cst);
    m_resetRequest.store(++m_requestSent, std::memory_order_release);
    if (now) {
        m_waitingForRequest = true;
        m_heardTime.store(seconds, std::memory_order_release);
    }
}

std::uint32_t QBTimePitchDirect::framesAhead() const noexcept
{
    return m_writeIndex.load(std::memory_order_acquire) - m_readIndex.load(std::memory_order_acquire);
}

std::uint32_t QBTimePitchDirect::framesReadyToPlay() const noexcept
{
    const RunMark mark = unpack(m_runMark.load(std::memory_order_acquire));
    const std::uint32_t write = m_writeIndex.load(std::memory_order_acquire);
    if (m_waitingForRequest) return mark.handledRequest == m_requestSent ? write - mark.start : 0;
    return write - (mark.epoch != m_playingEpoch ? mark.start : m_readIndex.load(std::memory_order_relaxed));
}

// Worker thread ----------------------------------------------------------------------------------

void QBTimePitchDirect::doThreadProcessingWork()
{
    platform::Thread::requestRealtimePriority(kWorkerRelativePriority);   // logs one line when refused
    const platform::rt::AudioThreadScope audioThread;                      // it pulls render code
    const platform::rt::DenormalFlushScope flushDenormals;
    while (!m_exit.load(std::memory_order_acquire)) {
        const bool worked = runPass();
        // Woken by a request, the next pass pulls even with the ring full: a request to the
        // player reaches its feeder only through a pull.
        if (!worked) m_pullNow = m_wake.waitFor(restAfterIdlePass());
    }
}

bool QBTimePitchDirect::runPass()
{
    // The stretcher and the player the pass borrows stay alive until it ends.
    const platform::rt::RenderEpoch::Cycle pass(m_passCycles);
    adoptPublishedStretcher();
    // Marked before the stop is read: a render thread that saw the worker idle after
    // asking it to stop knows it will not pull the player again.
    m_threadWorking.store(true, std::memory_order_seq_cst);
    const std::uint16_t request = m_resetRequest.load(std::memory_order_acquire);
    bool worked = false;
    if (request != m_handledRequest) {
        startRun(m_resetPosition.load(std::memory_order_acquire), request);
        worked = true;
    } else if (!m_shouldStopWorking.load(std::memory_order_seq_cst)) {
        worked = process();
    }
    m_threadWorking.store(false, std::memory_order_seq_cst);
    m_passes.fetch_add(1, std::memory_order_seq_cst);
    return worked;
}

platform::Duration QBTimePitchDirect::restAfterIdlePass() const noexcept
{
    const double sampleRate = m_renderSampleRate.load(std::memory_order_acquire);
    const bool playing = m_stretcher && !m_shouldStopWorking.load(std::memory_order_seq_cst) &&
                         m_resetRequest.load(std::memory_order_acquire) == m_handledRequest;
    if (!playing) {
        // Idle, the worker polls: the render thread's switch to key lock rings nobody, and it
        // plays silence until the run begins. A third of a render cycle.
        const double cycle = double(m_currentBufferSize.load(std::memory_order_relaxed)) / sampleRate;
        return platform::secondsToDuration(std::clamp(cycle / 3.0, 0.00025, 0.002));
    }
    // The render thread takes the ring at the render rate: the worker sleeps until what the
    // ring holds is due to fall to the low-water mark.
    const std::uint32_t ahead = runFramesAhead();
    const std::uint32_t low = lowWater();
    const double untilLow = ahead > low ? double(ahead - low) / sampleRate : 0.0;
    return platform::secondsToDuration(std::clamp(untilLow, kShortestRestSeconds, kLongestRestSeconds));
}

void QBTimePitchDirect::adoptPublishedStretcher()
{
    platform::TimeStretcher* const published = m_stretchers.borrow();
    if (published == m_stretcher) return;
    m_stretcher = published;   // the one it replaces is freed by the main thread after this pass
    startRun(m_lastStamp, m_handledRequest);
}

void QBTimePitchDirect::startRun(float seconds, std::uint16_t handledRequest)
{
    QBQueueWithCArrayImpl::resetQueue(*m_queueOfTimeStamps);
    m_stampCursor = 0.0;
    m_lastStamp = seconds;
    m_dropOutputFrames = 0;
    m_outputRetrieved = 0;
    if (m_stretcher) {
        m_stretcher->reset();
        // A new run has no sound to keep smooth: it starts at the requested rate, which also
        // makes its pad and start delay the ones of that rate.
        m_rate.store(m_newRate.load(std::memory_order_acquire), std::memory_order_release);
        updateRateForcingSettingOfRate(true);
        // The kit counts no consumed input: silence aligns the run's output with its input,
        // once the start delay is dropped. The pad stands for no track position.
        const float* const pad[2] = {m_padBufferList.buffers().channel(0), m_padBufferList.buffers().channel(1)};
        for (std::uint32_t left = m_stretcher->preferredStartPad(); left > 0;) {
            const std::uint32_t part = std::min(left, kMaxGatherFrames);
            m_stretcher->process(pad, part);
            left -= part;
        }
        m_dropOutputFrames = m_stretcher->startDelay();
    }
    m_stampRateCount = 0;   // the run starts at its rate
    m_stampRate = m_rate.load(std::memory_order_relaxed);
    m_runPosition.store(seconds, std::memory_order_release);
    m_runStartWorker = m_writeIndexWorker;
    ++m_epoch;
    m_handledRequest = handledRequest;
    m_runMark.store(pack({m_writeIndexWorker, m_epoch, handledRequest}), std::memory_order_release);
}

std::uint32_t QBTimePitchDirect::runFramesAhead() const noexcept
{
    // Counted from the run's start while the render thread still plays out an older run, so
    // the new run is ready when it takes over.
    const std::uint32_t read = m_readIndex.load(std::memory_order_acquire);
    const bool olderRunPlays = std::int32_t(m_runStartWorker - read) > 0;
    return m_writeIndexWorker - (olderRunPlays ? m_runStartWorker : read);
}

std::uint32_t QBTimePitchDirect::lowWater() const noexcept
{
    // Two cycles: the worker may wake late by one, on a busy machine.
    const std::uint32_t cycle = m_currentBufferSize.load(std::memory_order_relaxed);
    return std::min(2 * cycle + m_worstPassFrames, kRingFrames / 2);
}

std::uint32_t QBTimePitchDirect::leadTarget() const noexcept
{
    // At least a cycle above the low-water mark, more for short cycles: each fill then lasts a
    // rest, and a tempo change is heard after at most this lead.
    const std::uint32_t cycle = m_currentBufferSize.load(std::memory_order_relaxed);
    const auto rest = std::uint32_t(kLongestRestSeconds * m_renderSampleRate.load(std::memory_order_acquire));
    return std::min(lowWater() + std::max(cycle, rest), kRingFrames / 2);
}

bool QBTimePitchDirect::process()
{
    if (!m_stretcher) return false;
    // A jump is followed at once, however full the ring: the old run's frames are stale.
    if (followAnnouncedJump(m_player.load(std::memory_order_seq_cst))) return true;
    if (runFramesAhead() >= leadTarget() && !std::exchange(m_pullNow, false)) return false;
    const auto began = std::chrono::steady_clock::now();
    updateRateForcingSettingOfRate(false);
    const std::uint16_t epoch = m_epoch;
    std::uint32_t made = 0;
    for (int step = 0; step < 16 && made == 0; ++step) {
        if (m_stretcher->available() == 0) {
            std::uint32_t needed = m_stretcher->samplesRequired();
            needed = std::min(needed == 0 ? kPullFrames : needed, kMaxGatherFrames);
            if (!gatherInput(needed) || m_epoch != epoch) return true;   // a stop, a reset or a jump
            const platform::AudioBuffers input = m_pullAudioBufferList.buffers();
            const float* const channels[2] = {input.channel(0), input.channel(1)};
            m_stretcher->process(channels, needed);
        }
        const std::uint32_t space = kRingFrames - (m_writeIndexWorker - m_readIndex.load(std::memory_order_acquire));
        const std::uint32_t wanted = std::min({m_stretcher->available(), kMaxGatherFrames, space});
        if (wanted == 0) break;
        const platform::AudioBuffers output = m_tmpOutputBufferList.buffers();
        float* const channels[2] = {output.channel(0), output.channel(1)};
        const std::uint32_t got = m_stretcher->retrieve(channels, wanted);
        const std::uint32_t dropped = std::min(got, m_dropOutputFrames);
        m_dropOutputFrames -= dropped;
        if (got > dropped) writeOutput(dropped, got - dropped);
        m_outputRetrieved += got;
        made += got - dropped;
    }
    // The ring must cover the longest a pass has taken, so the render thread never waits out
    // a slow stretcher call.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const auto passFrames = std::uint32_t(seconds * m_renderSampleRate.load(std::memory_order_acquire)) + made;
    m_worstPassFrames = std::max(m_worstPassFrames, std::min(passFrames, kRingFrames));
    return true;
}

bool QBTimePitchDirect::gatherInput(std::uint32_t frames)
{
    // Sequentially consistent, like the pass count, so playerWillGo() knows which pass may hold it.
    QBAudioFilePlayer* player = m_player.load(std::memory_order_seq_cst);
    DJRealTimeProcessing* input = inputProcessor();
    const double sampleRate = m_renderSampleRate.load(std::memory_order_acquire);
    const platform::AudioBuffers gathered = m_pullAudioBufferList.buffers();
    std::uint32_t done = 0;
    int waits = 0;
    std::uint32_t actionFlags = 0;   // kept over the block: it waits at most kSilenceWaits times in all
    auto interrupted = [this] {
        return m_exit.load(std::memory_order_acquire) || m_shouldStopWorking.load(std::memory_order_seq_cst) ||
               m_resetRequest.load(std::memory_order_acquire) != m_handledRequest;
    };
    while (done < frames) {
        if (interrupted()) return false;
        if (followAnnouncedJump(player)) return false;
        const std::uint32_t n = std::min(kPullFrames, frames - done);
        platform::AudioBuffers piece = DJAudioBufferFrames(gathered, done, n);
        const float before = player ? player->currentTimeInSeconds() : m_lastStamp;
        std::uint32_t renderFlags = DJRealTimeProcessing::kKeyLockWorkerPull;
        if (input) input->processBuffer(piece, n, &actionFlags, {}, &renderFlags);
        else DJAudioBufferZero(piece);
        if ((actionFlags & platform::RenderFlags::outputIsSilence) && waits < kSilenceWaits) {
            // A player still loading or busy: give it time, then ask for the same frames again.
            // The wait is cut short by a stop: the render thread may be waiting to take the player back.
            ++waits;
            platform::rt::restFor(platform::secondsToDuration(waits * double(kPullFrames) / sampleRate), interrupted);
            continue;
        }
        const float after = player ? player->currentTimeInSeconds() : m_lastStamp;
        const std::uint32_t stored = QBQueueWithCArrayImpl::putIncrementalNrOfElements(n, before, after, *m_queueOfTimeStamps);
        if (stored < n) m_refusedStamps.fetch_add(n - stored, std::memory_order_relaxed);
        done += n;
    }
    return true;
}

bool QBTimePitchDirect::followAnnouncedJump(const QBAudioFilePlayer* player)
{
    // The announcement stands until a pull of the player takes it down: each is acted on once.
    const std::int64_t jump = player ? player->nextTimeResetFrame() : -1;
    if (jump == m_announcedJump) return false;
    m_announcedJump = jump;
    if (jump == -1) return false;
    // The player jumped: a new run from there; the ring plays out what it holds.
    startRun(float(double(jump) / m_renderSampleRate.load(std::memory_order_acquire)), m_handledRequest);
    return true;
}

void QBTimePitchDirect::writeOutput(std::uint32_t offset, std::uint32_t frames)
{
    QBStructQueue& stamps = *m_queueOfTimeStamps;
    const platform::AudioBuffers output = m_tmpOutputBufferList.buffers();
    float* const left = m_ring.buffers().channel(0);
    float* const right = m_ring.buffers().channel(1);
    for (std::uint32_t j = 0; j < frames; ++j) {
        // Each output frame stands for the next `rate` input frames: the oldest stamp left.
        for (; m_stampCursor >= 1.0; m_stampCursor -= 1.0) {
            float stamp = 0.0f;
            if (QBQueueWithCArrayImpl::popInArray(&stamp, 1, stamps) == 1) m_lastStamp = stamp;
        }
        const std::uint32_t at = (m_writeIndexWorker + j) & kRingMask;
        left[at] = output.channel(0)[offset + j];
        right[at] = output.channel(1)[offset + j];
        m_ringStamps[at] = stamps.count > 0 ? stamps.elements[stamps.head] : m_lastStamp;
        m_stampCursor += double(stampRateAt(m_outputRetrieved + offset + j));
    }
    m_writeIndexWorker += frames;
    m_writeIndex.store(m_writeIndexWorker, std::memory_order_release);
}

// Render thread ----------------------------------------------------------------------------------

QB_REALTIME void QBTimePitchDirect::copyFromRing(platform::AudioBuffers& buffer, std::uint32_t offset, std::uint32_t from,
                                     std::uint32_t frames) noexcept
{
    const float* const left = m_ring.buffers().channel(0);
    const float* const right = m_ring.buffers().channel(1);
    float* const outLeft = buffer.channel(0) + offset;
    float* const outRight = buffer.channel(1) + offset;
    for (std::uint32_t j = 0; j < frames; ++j) {
        const std::uint32_t at = (from + j) & kRingMask;
        outLeft[j] = left[at];
        outRight[j] = right[at];
    }
}

QB_REALTIME std::int32_t QBTimePitchDirect::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                              std::uint32_t*, const platform::RenderTime&, std::uint32_t*) noexcept
{
    if (numFrames != 0) m_currentBufferSize.store(numFrames, std::memory_order_relaxed);
    platform::AudioBuffers out = DJAudioBufferFrames(buffer, 0, numFrames);
    if (out.count() < 2) {
        DJAudioBufferZero(out);
        return 0;
    }
    const RunMark mark = unpack(m_runMark.load(std::memory_order_acquire));
    const std::uint32_t write = m_writeIndex.load(std::memory_order_acquire);
    std::uint32_t read = m_readIndex.load(std::memory_order_relaxed);
    std::uint32_t limit = write;
    if (m_waitingForRequest) {
        if (mark.handledRequest != m_requestSent) {
            DJAudioBufferZero(out);   // the new run has not begun: what the ring holds is stale
            return 0;
        }
        read = mark.start;
        m_playingEpoch = mark.epoch;
        m_waitingForRequest = false;
        m_fadeInNext = true;
    } else if (mark.epoch != m_playingEpoch) {
        // A jump began a new run: the old one plays on until the new one can take over.
        const std::uint32_t oldLeft = mark.start - read;
        if (write - mark.start >= numFrames || oldLeft < kPullFrames) {
            const std::uint32_t played = std::min(numFrames, oldLeft);
            copyFromRing(out, 0, read, played);
            platform::AudioBuffers faded = DJAudioBufferFrames(out, 0, played);
            DJAudioBufferFadeOut(faded);
            DJAudioBufferZeroFromFrame(out, played);
            m_readIndex.store(mark.start, std::memory_order_release);
            m_playingEpoch = mark.epoch;
            m_fadeInNext = true;
            m_heardTime.store(m_runPosition.load(std::memory_order_acquire), std::memory_order_release);
            return 0;
        }
        limit = mark.start;
    }
    const std::uint32_t played = std::min(numFrames, limit - read);
    copyFromRing(out, 0, read, played);
    if (played > 0 && m_fadeInNext) {
        platform::AudioBuffers faded = DJAudioBufferFrames(out, 0, played);
        DJAudioBufferFadeIn(faded);
        m_fadeInNext = false;
    }
    if (played < numFrames) {
        DJAudioBufferZeroFromFrame(out, played);   // the worker is late: silence, and it catches up
        m_underrunFrames.fetch_add(numFrames - played, std::memory_order_relaxed);
    }
    read += played;
    m_readIndex.store(read, std::memory_order_release);
    if (limit != read) m_heardTime.store(m_ringStamps[read & kRingMask], std::memory_order_release);
    else if (played > 0) m_heardTime.store(m_ringStamps[(read - 1) & kRingMask], std::memory_order_release);
    return 0;
}
