/*
 * Runs one engine effect on a deck's audio and mixes the result with the unprocessed signal. Setup
 * builds a host, offers it the preset and stores it in pCHandleVoid only as its last step; while
 * that pointer is null, processBuffer() leaves the audio alone. Each block first takes over a
 * pending on/off switch, then applies the hold for effects on captured material, then goes through
 * processPiece() in pieces no longer than the dry copy. m_numFrames carries the bar position from
 * piece to piece and is read afresh from the deck at switch-on and when a hold ends.
 */
#include "Classes/effects/SBAbstractFX.h"

#include "Classes/dsp/DJAudioUtils.h"
#include "Classes/effects/FXRegistry.h"
#include "Classes/effects/engine/SBQuibLib.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

constexpr std::int32_t kEqualPowerCrossfade = 3;
constexpr std::int32_t kRecaptureOption = 4;

// Multiplies the block by a gain ramping from `from` to `to` over its first `ramp` frames and
// holding `to` after them (no ramp below 2 frames).
void applyGain(float* samples, std::uint32_t frames, float from, float to, std::uint32_t ramp) noexcept
{
    // Dividing by ramp - 1 lets the last ramp frame reach `to`: with 128 frames, frame 0 gets
    // `from` and frame 127 gets `to`. A ramp of 1 would divide by zero.
    std::uint32_t i = 0;
    if (ramp >= 2)
        for (; i < ramp; ++i) samples[i] *= from + (to - from) * static_cast<float>(i) / static_cast<float>(ramp - 1);
    for (; i < frames; ++i) samples[i] *= to;
}

}  // namespace

const platform::ClassInfo& SBAbstractFX::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<SBAbstractFX>("SBAbstractFX", QBAbstractFX::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SBAbstractFX);
[[maybe_unused]] static const bool qbRegisteredFXSBAbstractFX = FXRegistry::shared().add(
    {"SBAbstractFX", FXFamily::engine, {}, SBAbstractFX::defaultParameterValue(), SBAbstractFX::defaultWetDryValue()});

SBAbstractFX::SBAbstractFX() = default;

// Defined here because the unique_ptr needs the complete SBQuibEffectInterface to delete it, and
// the header only forward-declares that type.
SBAbstractFX::~SBAbstractFX() = default;

bool SBAbstractFX::initWithFormat(const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    return initWithFXTypeAndPresetName(0, std::nullopt, format, maxFramesToRender);
}

bool SBAbstractFX::playsCapturedMaterial() const noexcept
{
    return m_fxType == 7 || m_fxType == 8 || m_fxType == 12 || m_fxType == 17;
}

bool SBAbstractFX::initWithFXTypeAndPresetName(std::int32_t fxType, std::optional<std::string_view> presetName,
                                               const platform::StreamFormat& format, std::uint32_t maxFramesToRender)
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends of the range.
    if (static_cast<std::uint32_t>(fxType) >= SBQuibLib::kFXIndexCount) {
        platform::log("%@ invalid FX type: %d", className(), fxType);
        return false;
    }
    // Must be set before the base class initialises: requiresPreProcess() and ignoresInput() work
    // out their answers from m_fxType.
    m_fxType = fxType;
    if (!QBAbstractFX::initWithFormat(format, maxFramesToRender)) return false;  // takes the routing flags
    m_sampleRate = format.sampleRate > 0.0 ? format.sampleRate : platform::StreamFormat::kRenderSampleRate;

    auto host = SBQuibLib::createHostForFXIndex(static_cast<std::uint32_t>(fxType), m_sampleRate);
    if (!host) {
        platform::log("%@ could not initialize", className());
        return false;
    }
    if (presetName) {
        const std::optional<std::string> path = platform::Bundle::main().pathForResource(*presetName, "sbt", kPresetFolder);
        if (!path) {
            platform::log("%@: preset '%@' not found", className(), std::string(*presetName));
        } else if (const std::int32_t answer = host->loadPreset(path->c_str()); answer != 1) {
            platform::log("%@: error %d loading effect preset '%@'", className(), answer, std::string(*presetName));
        }
    }
    // m_processBPMValue starts at 0, so the host stays at 60 until processPiece() sees a tempo
    // other than 0.
    host->setBPM(60.0);
    if (recaptureEnabled()) host->setOption(kRecaptureOption, 1);

    std::uint32_t frames = maxFramesToRender;
    // A maximum of 512 gives buffers of 4096 frames, while 1024 is kept. Longer blocks still work
    // because processBuffer() splits them.
    if (frames < kSmallestBlock) {
        platform::log("Warning! maxNumFrames too small: %u", frames);
        frames = kReplacementBlock;
    }
    try {
        for (std::vector<float>& channel : m_inputBufferList) channel.assign(frames, 0.0f);
    } catch (const std::bad_alloc&) {
        platform::log("Error: malloc for wet dry bufferlist failed!!");
        return false;
    }
    pCHandleVoid = std::move(host);
    return true;
}

// m_tempDisabled marks a host stopped by the deck rather than by the user, whose choice stays in
// m_enabled. Only an enabled effect on a playing deck ends the hold, and the bar position is then
// reread because the deck may have moved meanwhile.
QB_REALTIME void SBAbstractFX::holdWhileTheDeckStands(bool switchedOn) noexcept
{
    const bool playing = isDeckPlaying();
    if (switchedOn && !playing) {  // held at once, even when an earlier hold had not ended
        pCHandleVoid->setEnabled(false);
        m_tempDisabled = true;
    } else if (m_tempDisabled) {
        if (m_enabled && playing) {
            pCHandleVoid->setEnabled(true);
            m_numFrames = currentBarOffset();
            m_tempDisabled = false;
        }
    } else if (m_enabled && !playing) {
        pCHandleVoid->setEnabled(false);
        m_tempDisabled = true;
    }
}

QB_REALTIME std::int32_t SBAbstractFX::processBuffer(platform::AudioBuffers& buffer, std::uint32_t numFrames, std::uint32_t*,
                                         const platform::RenderTime&, std::uint32_t*) noexcept
{
    if (!pCHandleVoid || buffer.count() < 2) return 0;
    // Never past either channel. An empty block leaves even a pending switch for the next one,
    // so its ramp is not lost.
    const std::uint32_t frames = std::min({numFrames, buffer[0].sampleCount(), buffer[1].sampleCount()});
    if (frames == 0) return 0;
    bool switchedOn = false;
    if (takeOverEnabled()) {
        pCHandleVoid->setEnabled(m_enabled);
        if (m_enabled) {
            m_numFrames = currentBarOffset();
            switchedOn = true;
        }
    }
    // Has to follow the switch above, whose setEnabled(true) would otherwise restart a host on a
    // standing deck.
    if (m_ignoresInput) holdWhileTheDeckStands(switchedOn);
    // After switch-off the effect keeps running for as long as the host reports that it still has
    // output to give.
    if (!m_enabled && !m_needsProcessing) return 0;

    // Never more at once than the dry copy holds.
    const auto capacity = static_cast<std::uint32_t>(m_inputBufferList[0].size());
    // With a capacity of 4096, a block of 10000 frames runs as 4096, 4096 and 1808. Only the first
    // piece may fade in.
    for (std::uint32_t done = 0; done < frames;) {
        if (done > 0 && !m_enabled && !m_needsProcessing) break;  // ended in an earlier piece: the rest is dry
        const std::uint32_t n = std::min(frames - done, capacity);
        processPiece(buffer.channel(0) + done, buffer.channel(1) + done, n, switchedOn && done == 0);
        done += n;
    }
    return 0;
}

QB_REALTIME void SBAbstractFX::processPiece(float* left, float* right, std::uint32_t frames, bool switchedOn) noexcept
{
    float* dryLeft = m_inputBufferList[0].data();
    float* dryRight = m_inputBufferList[1].data();
    // The host overwrites left and right in place, so the dry signal has to be saved first.
    std::copy(left, left + frames, dryLeft);
    std::copy(right, right + frames, dryRight);

    const float tempo = usableBpm();
    if (tempo != m_processBPMValue) {
        m_processBPMValue = tempo;
        pCHandleVoid->setBPM(tempo);
    }
    const float knob = parameterValue();
    if (knob != m_parameterValue && std::isfinite(knob)) {  // a broken knob value keeps the last good one
        m_parameterValue = knob;
        pCHandleVoid->setKnob(knobForHost(knob));
    }

    // At 120 BPM and 44100 Hz a bar lasts 2 s, or 88200 frames. Without a tempo the huge bar
    // length keeps the modulo valid, and the minimum of 1 prevents a division by zero.
    std::int64_t barFrames = INT_MAX;
    if (tempo > 0.0f) {
        const auto beatsToBar = static_cast<float>(60.0 / tempo * 4.0);
        barFrames = std::max<std::int64_t>(1, static_cast<std::int64_t>(m_sampleRate * beatsToBar));
    }
    m_numFrames %= barFrames;
    // The remainder takes the sign of the dividend: -100 in a bar of 88200 stays -100 and becomes
    // 88100 here.
    if (m_numFrames < 0) m_numFrames += barFrames;
    const double beat = static_cast<double>(static_cast<float>(m_numFrames) / static_cast<float>(barFrames)) * 4.0;

    // The beat belongs to the first frame of the piece, so m_numFrames advances only after this
    // call.
    m_needsProcessing = pCHandleVoid->process(left, right, frames, beat);
    const bool endsEffect = !m_needsProcessing && !m_enabled;
    m_numFrames = (m_numFrames + frames) % barFrames;

    float dryGain = 0.0f, wetGain = 0.0f;
    DJAudioUtils::applyCrossfade(std::clamp(wetDryValue(), 0.0f, 1.0f), kEqualPowerCrossfade, dryGain, wetGain);
    const std::uint32_t ramp = std::min(frames, kRampFrames);
    // Fading in starts from pure dry and the last piece ends on pure dry, which joins without a
    // step to the untouched blocks before and after. Both cannot happen in one piece, since
    // switchedOn implies m_enabled.
    const float wetFrom = switchedOn ? 0.0f : wetGain, wetTo = endsEffect ? 0.0f : wetGain;
    const float dryFrom = switchedOn ? 1.0f : dryGain, dryTo = endsEffect ? 1.0f : dryGain;
    for (float* channel : {left, right}) applyGain(channel, frames, wetFrom, wetTo, switchedOn || endsEffect ? ramp : 0);
    for (float* channel : {dryLeft, dryRight}) applyGain(channel, frames, dryFrom, dryTo, switchedOn || endsEffect ? ramp : 0);
    for (std::uint32_t i = 0; i < frames; ++i) {
        left[i] += dryLeft[i];
        right[i] += dryRight[i];
    }
}
