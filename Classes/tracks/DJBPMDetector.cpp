/*
 * Finds tempo, beats, downbeat and onsets of a track by feeding its audio to a beat tracking kit.
 * The constructor chooses between the whole track and a 50 s stretch; processBufferNumFrames skips
 * to the start, creates the kit at the first buffer it analyses and passes audio on.
 * finishProcessing then reads the grid, adjusts it and releases the kit, and analyzeInfo packs
 * what was stored. On slow devices the detectors share one kit, and a lock held from the first
 * analysed buffer until destroyInstance lets one of them run at a time.
 */
#include "Classes/tracks/DJBPMDetector.h"

#include "Classes/core/QBDeviceInfo.h"
#include "Classes/tracks/DJProcessingUtils.h"
#include "Classes/tracks/DJQMBeatTrackingKit.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr std::int32_t kKitVersion = 1;
constexpr float kKitCreationValue = 30.0f;
constexpr std::int32_t kTempoMode = 0;
constexpr std::int32_t kAlternateTempoMode = 1;
constexpr std::int32_t kTimeSignature = 8;
// Tracks longer than this, 20 minutes, get the partial analysis on fast devices too.
constexpr double kOptimizedAboveSeconds = 1200.0;
constexpr double kStretchSeconds = 50.0;
constexpr double kStretchStartSeconds = 45.0;

// Slow devices run one tempo analysis at a time on one kit instance, kept between runs.
struct SharedKit {
    std::mutex lock;
    // Guards the instance pointer alone, while the lock above is held for a whole analysis. Where
    // both are taken, this one comes second.
    std::mutex instanceLock;
    std::unique_ptr<DJBeatTrackingKit> instance;
};

SharedKit& sharedKit()
{
    static SharedKit shared;
    return shared;
}

std::unique_ptr<QBProcessing> makeDetector(const QBProcessingSetup& setup)
{
    return std::make_unique<DJBPMDetector>(setup);
}

platform::ValueArray numbers(const std::vector<float>& values)
{
    platform::ValueArray array;
    array.reserve(values.size());
    for (float value : values)
        array.emplace_back(value);
    return array;
}

}  // namespace

const QBProcessingClass DJBPMDetector::kClass{"DJBPMDetector", "beatGridInfo", 4, &makeDetector,
                                              &DJProcessingUtils::packBeatGridInfo,
                                              &DJProcessingUtils::unpackBeatGridInfo};

DJBPMDetector::DJBPMDetector(const QBProcessingSetup& setup, DJBeatTrackingKit::Factory kitFactory)
    : m_kitFactory(kitFactory ? std::move(kitFactory) : DJBeatTrackingKit::Factory(&DJQMBeatTrackingKit::create)),
      m_sampleRate(setup.format.sampleRate > 0.0 ? setup.format.sampleRate : 22050.0),
      m_channelCount(std::max<std::uint32_t>(1, setup.format.channelCount)),
      m_totalFrameCount(std::max<std::int64_t>(0, setup.totalFrameCount))
{
    if (auto bpm = setup.userData.find("manualBPM"); bpm != setup.userData.end())
        m_manualBpmEstimate = bpm->second.toFloat();
    if (auto start = setup.userData.find("manualGridStart"); start != setup.userData.end())
        m_manualGridStart = start->second.toFloat();

    const bool slowDevice = !QBDeviceInfo::isDualCoreOrBetter();
    m_optimized = slowDevice || static_cast<double>(m_totalFrameCount) / m_sampleRate > kOptimizedAboveSeconds;
    m_allowSingleLockedInstance = slowDevice;
    m_reuseSharedBuffer = slowDevice;
    if (m_optimized) {
        m_analyzeOnlyPartOfSong = true;
        m_framesToAnalyze = static_cast<std::int64_t>(m_sampleRate * kStretchSeconds);
        // A 40 s track is analysed whole. An 80 s track is shorter than 95 s, so its last 50 s are
        // taken, from 30 s on. A 300 s track is analysed from 45 s to 95 s.
        if (m_totalFrameCount <= m_framesToAnalyze) {
            m_analyzeOnlyPartOfSong = false;
            m_startFrame = 0;
        } else if (static_cast<double>(m_totalFrameCount) < m_sampleRate * (kStretchSeconds + kStretchStartSeconds)) {
            m_startFrame = m_totalFrameCount - m_framesToAnalyze;
        } else {
            m_startFrame = static_cast<std::int64_t>(m_sampleRate * kStretchStartSeconds);
        }
    }
    if (!m_analyzeOnlyPartOfSong) {
        m_startFrame = 0;
        m_framesToAnalyze = m_totalFrameCount;
    }
}

DJBPMDetector::~DJBPMDetector()
{
    destroyInstance();
}

platform::ValueDictionary DJBPMDetector::processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                                std::uint32_t numFrames)
{
    const auto advance = [this, numFrames] {
        m_currentFrame += numFrames;
        // The end is measured from the start of the track, so skipped audio counts as progress:
        // with a stretch from 45 s to 95 s, reaching 47.5 s gives 0.5.
        const double end = static_cast<double>(m_startFrame + m_framesToAnalyze);
        m_progress = end > 0.0 ? std::min(1.0, static_cast<double>(m_currentFrame) / end) : 1.0;
    };
    // Buffers before the stretch, after it or after a failed kit creation aren't analysed, but
    // they still move the position and the progress on.
    if (m_optimized && (m_creationError != 0 || (m_analyzeOnlyPartOfSong && m_framesAnalyzed >= m_framesToAnalyze) ||
                        m_currentFrame < m_startFrame)) {
        advance();
        return {};
    }
    if (!m_optimized && m_creationError != 0)
        return {};

    if (!m_started) {
        m_started = true;
        // Skipping goes by whole buffers, so the real start can lie after the planned one. At
        // 44,100 Hz with buffers of 4,096 frames, the planned frame 1,984,500 becomes 1,986,560.
        // The kit counts from here, and onset and beat times are later offset by this value.
        m_startFrame = m_currentFrame;
        if (m_allowSingleLockedInstance) {
            // Waits for another detector's analysis to end. The lock outlives this call and is
            // released in destroyInstance, which has to run on this same thread because a
            // std::mutex is unlocked by the thread that locked it.
            sharedKit().lock.lock();
            m_holdsSharedLock = true;
        }
        const auto sampleRate = static_cast<std::int32_t>(m_sampleRate);
        const auto channels = static_cast<std::int32_t>(m_channelCount);
        if (m_reuseSharedBuffer) {
            std::lock_guard guard(sharedKit().instanceLock);
            if (!sharedKit().instance)
                sharedKit().instance = m_kitFactory(sampleRate, channels, kKitVersion, kKitCreationValue, m_creationError);
            m_kit = sharedKit().instance.get();
        } else {
            m_ownKit = m_kitFactory(sampleRate, channels, kKitVersion, kKitCreationValue, m_creationError);
            m_kit = m_ownKit.get();
        }
        // A missing kit without an error code gets one, so testing m_creationError is enough to
        // keep later buffers away from a null kit.
        if (!m_kit && m_creationError == 0)
            m_creationError = -1;
        if (m_creationError != 0) {
            destroyInstance();
            return {};
        }
        if (!m_optimized)
            m_kit->setOptionFlag(1);
    }

    const float* channels[platform::AudioBuffers::kMaxBuffers] = {};
    for (std::uint32_t c = 0; c < buffer.count(); ++c)
        channels[c] = buffer.channel(c);
    m_kit->process(channels, static_cast<std::int32_t>(numFrames));

    platform::ValueDictionary temporary;
    if (m_kit->initialEstimateReady()) {
        const float estimate = m_kit->initialEstimate();
        // An estimate is reported when it is positive and differs from the last one; otherwise the
        // result is empty.
        if (estimate > 0.0f && estimate != m_initialTempoEstimate) {
            m_initialTempoEstimate = estimate;
            temporary["bpmEstimate"] = estimate;
        }
    }
    m_framesAnalyzed += numFrames;
    advance();
    if (m_progress >= 1.0)
        m_doneAnalyzing = true;
    return temporary;
}

double DJBPMDetector::currentProgress() const
{
    // An analysis of the whole track gives -1 instead of a fraction.
    return m_optimized && m_analyzeOnlyPartOfSong ? m_progress : -1.0;
}

bool DJBPMDetector::isDoneProcessing() const
{
    // False for a whole-track analysis even after its last frame; just the partial one can report
    // an early end.
    return m_optimized && m_analyzeOnlyPartOfSong && m_doneAnalyzing;
}

bool DJBPMDetector::fail()
{
    // Releases the kit and the shared lock on each failed step, so another detector isn't left
    // waiting.
    destroyInstance();
    return false;
}

bool DJBPMDetector::finishProcessing()
{
    if (m_creationError != 0 || !m_kit || m_framesAnalyzed == 0)
        return fail();
    if (m_kit->flush(1) != 0)
        return fail();

    std::vector<DJBeatTrackingKit::OnsetRecord> onsets;
    if (m_kit->onsets(onsets) != 0)
        return fail();
    for (const auto& onset : onsets) {
        // Kit positions count from the first analysed frame; adding m_startFrame makes them
        // seconds from the start of the track.
        m_onsets.push_back(static_cast<float>(static_cast<double>(m_startFrame + onset.position) / m_sampleRate));
        m_onsetTransitionEnergies.push_back(onset.transitionEnergy);
    }

    // The hint has to be set before computeGrid to have a part in the grid.
    if (m_manualBpmEstimate > 0.0f)
        m_kit->setTempoHint(m_manualBpmEstimate);
    const bool useGridStart = m_manualGridStart >= 0.0f;
    const auto gridStartFrames = [this, useGridStart] {
        return useGridStart ? static_cast<std::int32_t>(m_manualGridStart * m_sampleRate) : 0;
    };
    if (m_kit->computeGrid(gridStartFrames(), useGridStart) != 0)
        return fail();

    m_overallTempo = m_kit->overallTempo(kTempoMode);
    m_timeSignatureIndex = m_kit->timeSignature(kTempoMode);
    if (m_timeSignatureIndex != kTimeSignature) {
        m_originalObsoleteTimeSignatureIndex = m_timeSignatureIndex;
        if (m_timeSignatureIndex == 6 || m_timeSignatureIndex == 3) {
            // For signature 6 or 3 the grid is computed again with the tempo raised by a third, so
            // 90 BPM is hinted as 120. This replaces a manual tempo hint given above.
            m_kit->setTempoHint(m_overallTempo * 8.0f / 6.0f);
            if (m_kit->computeGrid(gridStartFrames(), useGridStart) != 0)
                return fail();
            m_timeSignatureIndex = m_kit->timeSignature(kTempoMode);
            m_overallTempo = m_kit->overallTempo(kTempoMode);
        }
    }
    // Whatever the kit found, the grid is treated as 8 from here on; the first differing value
    // survives for analyzeInfo.
    m_timeSignatureIndex = kTimeSignature;

    const std::int32_t count = m_kit->beatCount(kTempoMode);
    // No beats is not a failure: analyzeInfo then gives the tempo and the onsets without a grid.
    if (count < 1) {
        destroyInstance();
        return true;
    }
    m_indexOfFirstDownBeat = m_kit->firstDownbeat(kTimeSignature, kTempoMode);
    m_alternateIndexOfFirstDownBeat = m_kit->firstDownbeat(kTimeSignature, kAlternateTempoMode);
    // Brings the index into 0 to 7, so 9 becomes 1.
    if (m_indexOfFirstDownBeat >= kTimeSignature) {
        platform::log("m_indexOfFirstDownBeat: %ld is > m_timeSignature: %d, auto-corrected.",
                      m_indexOfFirstDownBeat, m_timeSignatureIndex);
        m_indexOfFirstDownBeat %= kTimeSignature;
    }
    if (m_alternateIndexOfFirstDownBeat >= kTimeSignature) {
        platform::log("m_alternateIndexOfFirstDownBeat: %ld is > m_timeSignature: %d, auto-corrected.",
                      m_alternateIndexOfFirstDownBeat, m_timeSignatureIndex);
        m_alternateIndexOfFirstDownBeat %= kTimeSignature;
    }

    for (std::int32_t i = 0; i < count; ++i) {
        DJBeatTrackingKit::BeatRecord record;
        if (m_kit->beatAtIndex(record, i, kTempoMode) != 0)
            return fail();
        m_beats.push_back(static_cast<float>(static_cast<double>(m_startFrame + record.position) / m_sampleRate));
    }
    // Has to come before the extension, which shifts the downbeat index by the number of beats it
    // puts in front.
    if (useGridStart)
        moveDownBeatToGridStart();
    if (m_startFrame != 0)
        extendGridOverTrack();
    destroyInstance();
    return true;
}

void DJBPMDetector::moveDownBeatToGridStart()
{
    std::size_t closest = 0;
    for (std::size_t i = 0; i < m_beats.size(); ++i) {
        // The first beat at or after the grid start competes with the one before it. With beats at
        // 1.0, 1.5 and 2.0 s and a start of 1.6 s, index 2 is found first, but index 1 is nearer
        // and wins. On a tie the later beat stays.
        if (m_beats[i] >= m_manualGridStart) {
            closest = i;
            if (i > 0 && m_manualGridStart - m_beats[i - 1] < m_beats[i] - m_manualGridStart)
                closest = i - 1;
            break;
        }
    }
    // For signature 8 the beat number wraps at 16: beat 21 gives index 5, while beat 10 stays 10.
    // The lower limit of 1 below prevents a division by zero.
    const std::int64_t modulus = (m_timeSignatureIndex == 8 || m_timeSignatureIndex == 4) ? 16 : m_timeSignatureIndex;
    const auto index = static_cast<std::int64_t>(closest) % std::max<std::int64_t>(1, modulus);
    if (index != m_indexOfFirstDownBeat) {
        platform::log("shifting it, old: %li, new: %li", m_indexOfFirstDownBeat, index);
        m_indexOfFirstDownBeat = index;
        m_alternateIndexOfFirstDownBeat = index;
    }
}

// A partial analysis covers 50 s; the grid it found continues over the whole track, one beat
// period apart.
void DJBPMDetector::extendGridOverTrack()
{
    // Without a beat there is nothing to continue from, and a tempo of 0 would give no usable
    // step.
    if (m_beats.empty() || m_overallTempo <= 0.0f)
        return;
    const double step = 60.0 / m_overallTempo;
    const double length = static_cast<double>(m_totalFrameCount) / m_sampleRate;
    std::vector<float> before;
    // Collected backwards from the first beat, then reversed, because m_beats has to stay in
    // ascending order. At 120 BPM the step is 0.5 s.
    for (double time = m_beats.front() - step; time >= 0.0; time -= step)
        before.push_back(static_cast<float>(time));
    std::reverse(before.begin(), before.end());
    const double last = m_beats.back();
    for (double time = last + step; time < length; time += step)
        m_beats.push_back(static_cast<float>(time));
    m_beats.insert(m_beats.begin(), before.begin(), before.end());
    // The beats put in front move the downbeat along. With a first beat at 45.2 s and a step of
    // 0.5 s, 90 beats are added, so index 3 becomes 93 % 8 = 5.
    m_indexOfFirstDownBeat = (static_cast<std::int64_t>(before.size()) + m_indexOfFirstDownBeat) % m_timeSignatureIndex;
}

platform::ValueDictionary DJBPMDetector::analyzeInfo() const
{
    platform::ValueDictionary info;
    info["bpm"] = m_overallTempo;
    if (!m_beats.empty()) {
        info["beats"] = numbers(m_beats);
        info["firstDownBeatIndex"] = m_indexOfFirstDownBeat;
        info["timeSignatureIndex"] = m_timeSignatureIndex;
        // Present when the kit first found a signature other than 8.
        if (m_originalObsoleteTimeSignatureIndex > 0)
            info["originalObsoleteTimeSignatureIndex"] = m_originalObsoleteTimeSignatureIndex;
    }
    if (!m_onsets.empty()) {
        info["onsets"] = numbers(m_onsets);
        info["onsetTransitionEnergies"] = numbers(m_onsetTransitionEnergies);
    }
    // Marks a grid worked out from a later stretch; a short track analysed from frame 0 on a slow
    // device doesn't get it.
    if (m_startFrame != 0)
        info["isOptimized"] = true;
    if (m_manualGridStart >= 0.0f)
        info["manualGridStart"] = m_manualGridStart;
    if (m_manualBpmEstimate > 0.0f)
        info["manualBpmEstimate"] = m_manualBpmEstimate;
    return info;
}

void DJBPMDetector::destroyInstance()
{
    if (m_kit) {
        // The shared kit is reset and kept for the next detector; a kit of its own is destroyed
        // just below.
        if (m_reuseSharedBuffer && m_kit == sharedKit().instance.get())
            m_kit->reset();
        m_ownKit.reset();
        m_kit = nullptr;
    }
    // Released after the reset, so the next detector doesn't get the kit in mid-use. The cleared
    // flag and the null m_kit make a second call, such as the one from the destructor, do nothing.
    if (m_holdsSharedLock) {
        m_holdsSharedLock = false;
        sharedKit().lock.unlock();
    }
}

void DJBPMDetector::killSharedInstance()
{
    // Waits for an analysis on the shared kit to end, so it must not be called on the thread that
    // holds the lock for one. The next slow-device analysis creates a new kit.
    std::lock_guard guard(sharedKit().lock);
    std::lock_guard instanceGuard(sharedKit().instanceLock);
    sharedKit().instance.reset();
}
