/*
 * Renders a deck at a changing speed, either by plain resampling or through the key-lock unit.
 * Each cycle, or each 128-frame slice of it while scratching, settles rate and direction and then
 * runs a small state machine that picks the path. Both paths read the same player, so a switch is
 * a handover: the unit starts from the player's position, and its worker must have stopped before
 * the resamplers pull again. Main-thread setters publish through atomics, while the last rate,
 * last direction and pending fade-in belong to the render thread.
 */
#include "Classes/audio/DJTResampler.h"

#include "Classes/DJAudioUnits/DJAudioBufferUtilities.h"
#include "Classes/QBFilePlayer/QBAbstractFilePlayer.h"
#include "Classes/QBFilePlayer/QBAudioFilePlayer.h"
#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "Classes/audio/QBTimePitchDirect.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// The least speed that still moves a slow scratch by 2 frames a cycle.
QB_REALTIME float leastSpeedFor(std::uint32_t frames) noexcept { return frames ? 2.0f / float(frames) : 0.03f; }

}  // namespace

const platform::ClassInfo& DJTResampler::staticClassInfo()
{
    using T = DJTResampler;
    static const auto info = platform::ClassInfo::describe<T>("DJTResampler", DJAbstractProcessingUnit::staticClassInfo())
                                 .property(kSpeed, &T::speed, &T::setSpeed)
                                 .property(kPreservesPitch, &T::preservesPitch, &T::setPreservesPitch)
                                 .property(kEnablePitch, &T::enablePitch, &T::setEnablePitch)
                                 .property(kPitchSemitones, &T::pitchSemitones, &T::setPitchSemitones)
                                 .property(kRateDelegate, &T::rateDelegate, &T::setRateDelegate)
                                 .readOnly(kCurrentTimeInSeconds, &T::currentTimeInSeconds)
                                 .readOnly(kCurrentRate, &T::currentRate);
    return info;
}

DJTResampler::DJTResampler(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
    : DJAbstractProcessingUnit(format, maxFramesToRender),
      m_resampleInstance0(kPullBufferFrames),
      m_resampleInstance1(kPullBufferFrames),
      m_inputSampleRate(float(format.sampleRate)),
      m_outputSampleRate(float(format.sampleRate)),
      m_pullAudioBufferList(2, kPullBufferFrames)
{
    // Also replaces the rates initialised above when the format's sample rate is zero or negative,
    // which would leave the resampling ratio without meaning.
    setRenderFormat(format);
    // processBuffer limits its channels to this count, so on the render thread the list is never
    // asked to grow.
    m_tmpAudioBufferList.setCount(std::max<std::uint32_t>(format.channelCount, 2));
}

DJTResampler::~DJTResampler() = default;

void DJTResampler::setRenderFormat(const platform::StreamFormat& format)
{
    m_renderFormat = format;
    const double rate = format.sampleRate > 0.0 ? format.sampleRate : platform::StreamFormat::kRenderSampleRate;
    m_inputSampleRate.store(float(rate), std::memory_order_release);
    m_outputSampleRate.store(float(rate), std::memory_order_release);
    if (m_timePitchUnit) m_timePitchUnit->setRenderFormat(format);
}

void DJTResampler::setPreservesPitch(bool preservesPitch)
{
    if (!QBDeviceInfo::supportsKeyLock()) return;
    // The unit is made before the request is published. It stays when key lock is turned off
    // again, so a later request only flips the flag.
    if (preservesPitch && !m_timePitchUnit) makeTimePitchUnit();
    m_newPreservesPitch.store(preservesPitch, std::memory_order_release);
}

void DJTResampler::makeTimePitchUnit()
{
    auto unit = platform::make<QBTimePitchDirect>(m_renderFormat, maxFramesToRender());
    // The unit pulls the same player this unit pulls, from its worker thread.
    if (DJRealTimeProcessing* input = inputProcessor()) unit->setInputProcessor(platform::Ref<DJRealTimeProcessing>(input));
    else platform::log("Warning: the key lock has no player to pull: the resampler's input is not in place");
    // The cast gives null for a player of another kind, or when no player is set.
    unit->setFilePlayer(dynamic_cast<QBAudioFilePlayer*>(filePlayer()));
    unit->setPitchSemitones(m_pitchSemitones);
    unit->setEnablePitch(m_pitchEnabled);
    m_timePitchUnit = unit;
    // Published last: a render cycle that acquires this pointer also sees the input, player and
    // pitch settings made above. m_timePitchUnit holds the reference that keeps the borrowed
    // pointer valid.
    m_timePitch.store(unit.get(), std::memory_order_release);
}

void DJTResampler::setEnablePitch(bool enabled)
{
    // Kept here as well, so that a key-lock unit made later starts with the current setting.
    m_pitchEnabled = enabled;
    if (m_timePitchUnit) m_timePitchUnit->setEnablePitch(enabled);
}

void DJTResampler::setPitchSemitones(float semitones)
{
    m_pitchSemitones = semitones;
    if (m_timePitchUnit) m_timePitchUnit->setPitchSemitones(semitones);
}

void DJTResampler::setRateDelegate(platform::Ref<platform::Object> delegate)
{
    if (delegate == m_rateResamplingDelegate) return;
    auto* source = dynamic_cast<QBRateDelegate*>(delegate.get());
    // Listed before the render thread can see the new source. One that was installed earlier is
    // not added again, so alternating between two sources keeps the list at two.
    if (delegate && std::find(m_installedDelegates.begin(), m_installedDelegates.end(), delegate) ==
                        m_installedDelegates.end())
        m_installedDelegates.push_back(delegate);
    if (QBAbstractFilePlayer* player = filePlayer()) player->setDelegate(source);
    else platform::log("Warning cannot set delegate: m_inputProcessor of Resampler not yet in place!");
    // Stored even when no player was there to receive it; a null source makes the cycles use the
    // plain deck speed.
    m_rateDelegate.store(source, std::memory_order_release);
    m_rateResamplingDelegate = std::move(delegate);
}

void DJTResampler::playerWillGo()
{
    // Cleared before the worker is told, so cycles that start from now on find no player and skip
    // the calls that steer it.
    m_player.store(nullptr, std::memory_order_release);
    if (m_timePitchUnit) m_timePitchUnit->playerWillGo();
}

void DJTResampler::reset()
{
    m_resampleInstance0.reset();
    m_resampleInstance1.reset();
}

// Render thread

QB_REALTIME std::int32_t DJTResampler::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                         std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                         std::uint32_t* renderProcessFlags) noexcept
{
    const QBRateDelegate* source = rateSource();
    // Only a larger whole multiple of 128 is sliced: 512 frames become 4 slices, while 128 or 500
    // are rendered in one go. The check is made once, so the slicing runs to the end of the cycle
    // even if the scratch ends midway.
    if (numFrames > kScratchSliceFrames && numFrames % kScratchSliceFrames == 0 && source && source->isScratching()) {
        // The scratch rate is asked for every 128 frames, however large the hardware's cycle.
        const std::uint32_t channels = std::min(buffer.count(), m_tmpAudioBufferList.count());
        platform::AudioBuffers& slice = m_tmpAudioBufferList;
        slice.setCount(channels);
        for (std::uint32_t offset = 0; offset < numFrames; offset += kScratchSliceFrames) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                slice[c].channelCount = 1;
                // The slice points straight into the caller's buffer, so nothing has to be copied
                // back.
                slice[c].data = buffer.channel(c) + offset;
                slice[c].byteSize = kScratchSliceFrames * sizeof(float);
            }
            privateProcessBuffer(slice, kScratchSliceFrames, actionFlags, timeStamp, renderProcessFlags);
        }
    } else {
        privateProcessBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
    }
    return 0;
}

QB_REALTIME std::int32_t DJTResampler::privateProcessBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                                std::uint32_t* actionFlags, const platform::RenderTime& timeStamp,
                                                std::uint32_t* renderProcessFlags) noexcept
{
    QBAbstractFilePlayer* player = filePlayer();
    const float playerTime = player ? player->currentTimeInSeconds() : 0.0f;
    QBTimePitchDirect* unit = m_timePitch.load(std::memory_order_acquire);
    // Relaxed is enough, because the render thread is the only writer of the status.
    Status status = m_resamplerStatus.load(std::memory_order_relaxed);
    // What is heard: with key lock the player runs ahead of it.
    const float heardTime = status == resampling || !unit ? playerTime : unit->currentAudioTime2();
    m_currentExactAudioTime.store(heardTime, std::memory_order_release);
    float rate = m_rate.load(std::memory_order_acquire);
    QBRateDelegate* source = rateSource();
    // The source gets the deck speed and the heard position, and its answer replaces the speed for
    // this cycle or slice.
    if (source) rate = source->rateForRenderCycleAtCurrentTimeBufferSize(rate, heardTime, numFrames);

    // In a 128-frame slice the floor is 2 / 128 = 0.0156, so a rate of 0.01 is raised to it while
    // 0.004 counts as standing still. At 512 frames the floor is 0.0039, below the standstill
    // limit, and has no effect.
    const float magnitude =
        std::fabs(rate) < kStandstillRate ? 0.0f : std::max(std::fabs(rate), leastSpeedFor(numFrames));
    // Standing still keeps the direction it had: the fade-out cycle plays on the way it went.
    const bool reverse = magnitude != 0.0f ? rate < 0.0f : m_lastReverse;
    const bool starting = m_lastRate == 0.0f && magnitude != 0.0f;
    const bool stopping = m_lastRate != 0.0f && magnitude == 0.0f;
    // The stopping cycle still plays at the previous speed so that there is sound to fade out.
    // Going from 1.0 to 0 gives speed 1.0 and magnitude 0 here, and speed 0 in the next cycle.
    const float speed = stopping ? m_lastRate : magnitude;
    m_lastRate = magnitude;
    m_lastReverse = reverse;
    m_currentExactRate.store(reverse ? -magnitude : magnitude, std::memory_order_release);
    // Uses speed rather than magnitude, so the player keeps playing through the fade-out cycle.
    if (player) player->setPlayingAndReverseFromRenderThread(speed != 0.0f, reverse);
    const float inputRate = m_inputSampleRate.load(std::memory_order_acquire);
    // Twice the speed halves the output rate: 44100 / 2 = 22050, so each output frame uses up two
    // input frames. At speed 0 the rates are equal, which avoids a division by zero.
    m_outputSampleRate.store(speed > 0.0f ? inputRate / speed : inputRate, std::memory_order_release);

    // At normal speed without a key shift, while scratching and while stopped the deck resamples.
    const bool scratching = source && (source->isScratching() || source->scratchAnimationMode());
    // Standing still also ends key lock, so a pause goes back through switchingBack and the next
    // start switches over again.
    const bool keyLockWanted = unit && m_newPreservesPitch.load(std::memory_order_acquire) && magnitude != 0.0f &&
                               !(speed == 1.0f && !unit->pitchActiveAndChanged()) && !scratching;

    platform::AudioBuffers played = DJAudioBufferFrames(buffer, 0, numFrames);
    // The states work on a local copy that is stored after the switch. switchingToTimeStretching
    // is only passed through within one cycle and never stored, whereas switchingBack can last for
    // several.
    switch (status) {
    case resampling:
        if (!keyLockWanted) {
            resampleCycle(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags, starting, stopping, speed);
            break;
        }
        [[fallthrough]];
    case switchingToTimeStretching:
        // The worker takes the player over from here; this cycle still resamples, fading out.
        resampleCycle(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags, starting, false, speed);
        DJAudioBufferFadeOut(played);
        unit->setRate(speed);
        // The position is read again because the resampling above has moved the player on since
        // playerTime was taken.
        unit->resetToFilePositionInvalidatingRenderBufferInmediatly(player ? player->currentTimeInSeconds() : playerTime,
                                                                    true);
        status = timeStretching;
        break;
    case timeStretching:
        if (keyLockWanted) {
            unit->setRate(speed);
            unit->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
            break;
        }
        status = switchingBack;
        [[fallthrough]];
    case switchingBack:
        // The worker is asked to stop but not waited for. Until it has, the unit goes on filling
        // the buffer and this state repeats; a new key-lock request is looked at only once the
        // status is resampling again.
        unit->stopWorking();
        unit->processBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
        if (!unit->isThreadWorking()) {
            // The worker has let go of the player, which has read ahead of what is heard: it goes
            // back there, and the resamplers start afresh with a fade-in.
            DJAudioBufferFadeOut(played);
            if (player) {
                // With 10.0 s heard and the player at 10.2 s, the difference of -0.2 s at 44100 Hz
                // moves the player back by about 8820 frames.
                const double behind = double(unit->currentAudioTime2()) - double(player->currentTimeInSeconds());
                player->skipRenderOffsetNumFrames(std::int32_t(behind * double(inputRate)));
            }
            m_resampleInstance0.reset();
            m_resampleInstance1.reset();
            // This cycle's sound came from the key-lock unit, so the fade-in is left to the next
            // cycle, the first one resampled again.
            m_didJustSwitchToResampler = true;
            status = resampling;
        }
        break;
    }
    m_resamplerStatus.store(status, std::memory_order_release);
    return 0;
}

QB_REALTIME void DJTResampler::resampleCycle(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t* actionFlags,
                                 const platform::RenderTime& timeStamp, std::uint32_t* renderProcessFlags,
                                 bool starting, bool stopping, float speed) noexcept
{
    if (starting) {
        // While standing still the resamplers took silence as their lookahead; playing from
        // them would start the music that much late, behind the fade-in meant for it.
        m_resampleInstance0.reset();
        m_resampleInstance1.reset();
    }
    processResamplerWithBuffer(buffer, numFrames, actionFlags, timeStamp, renderProcessFlags);
    platform::AudioBuffers played = DJAudioBufferFrames(buffer, 0, numFrames);
    // One fade-in serves both a start and a return from key lock, and clearing the flag keeps it
    // from being repeated.
    if (starting || m_didJustSwitchToResampler) {
        DJAudioBufferFadeIn(played);
        m_didJustSwitchToResampler = false;
    } else if (stopping) {
        DJAudioBufferFadeOut(played);
    } else if (speed == 0.0f) {
        DJAudioBufferZero(played);
    }
}

QB_REALTIME std::int32_t DJTResampler::processResamplerWithBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames,
                                                      std::uint32_t* actionFlags,
                                                      const platform::RenderTime& timeStamp,
                                                      std::uint32_t* renderProcessFlags) noexcept
{
    DJRealTimeProcessing* input = inputProcessor();
    QBAbstractFilePlayer* player = filePlayer();
    // The loop below writes channels 0 and 1, so a buffer with fewer gets silence, as does a unit
    // with nothing to pull.
    if (!input || buffer.count() < 2) {
        DJAudioBufferZero(buffer);
        return 0;
    }
    const double inputRate = m_inputSampleRate.load(std::memory_order_acquire);
    const double outputRate = m_outputSampleRate.load(std::memory_order_acquire);
    std::int32_t status = 0;
    for (std::uint32_t done = 0; done < numFrames;) {
        std::uint32_t part = numFrames - done;
        // The first resampler alone decides the input count for both channels. That holds because
        // the two are always reset together and fed the same frame counts and rates; treating one
        // differently would pull left and right apart.
        std::uint32_t frames = m_resampleInstance0.inputFramesNeeded(part, inputRate, outputRate);
        if (frames > kPullBufferFrames) {
            // More than the pull buffer holds: play what it holds and pull again.
            part = std::min(part, m_resampleInstance0.outputFramesForInput(kPullBufferFrames, inputRate, outputRate));
            frames = m_resampleInstance0.inputFramesNeeded(part, inputRate, outputRate);
        }
        // A pass that yields no output would repeat forever, so the loop ends here.
        if (part == 0) break;
        platform::AudioBuffers pull = m_pullAudioBufferList.sized(frames);
        // At slow speeds the frames already held can be enough. Nothing is pulled then, and the
        // resamplers still run with an input count of 0.
        if (frames > 0) {
            // The slip position advances by the frames played, not by the frames pulled.
            if (player) player->setSlipRenderBufferSize(part);
            status = input->processBuffer(pull, frames, actionFlags, timeStamp, renderProcessFlags);
        }
        m_resampleInstance0.process(pull.channel(0), frames, buffer.channel(0) + done, part, inputRate, outputRate);
        m_resampleInstance1.process(pull.channel(1), frames, buffer.channel(1) + done, part, inputRate, outputRate);
        done += part;
    }
    return status;
}
