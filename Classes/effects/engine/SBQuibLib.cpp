/*
 * Hosts one engine effect inside a deck's audio stream. setEnabled() only records a request; the
 * next process() with frames acts on it, starting the engine at once or counting down to a beat
 * grid point and splitting the block so that the start falls on that frame. Tempo, sample rate and
 * beat position live in m_timing, which the engine is set up with, while the settings and the knob
 * are handed to it at construction. Presets are checked header first, then the engine reads the
 * body from the same chunk.
 */
#include "Classes/effects/engine/SBQuibLib.h"

#include "Classes/effects/engine/SBBPMChangeInterface.h"
#include "Classes/effects/engine/SBChunk.h"
#include "Classes/effects/engine/SBGridPoint.h"
#include "Classes/effects/engine/SBPresetReader.h"

#include <algorithm>
#include <climits>

namespace {

// FX indexes follow the alphabetical order of the effects' names.
constexpr std::int32_t kTypeIdOfFXIndex[SBQuibLib::kFXIndexCount] = {24, 25, 27, 26, 4,  23, 22, 1,  12, 20, 14, 11,
                                                                     2,  3,  13, 21, 8,  17, 5,  9,  7,  16, 19, 18};
constexpr std::int32_t kSlicearrangerType = 17;
constexpr std::int32_t kRecaptureOption = 4;

}  // namespace

std::int32_t SBQuibLib::typeIdForFXIndex(std::uint32_t fxIndex) noexcept
{
    return fxIndex < kFXIndexCount ? kTypeIdOfFXIndex[fxIndex] : -1;
}

std::unique_ptr<SBQuibLib> SBQuibLib::createHostForFXIndex(std::uint32_t fxIndex, double sampleRate)
{
    if (fxIndex >= kFXIndexCount) return nullptr;
    // std::make_unique cannot reach the private constructor.
    std::unique_ptr<SBQuibLib> host(new SBQuibLib());
    if (!host->setUp(kTypeIdOfFXIndex[fxIndex])) return nullptr;
    host->setSampleRate(static_cast<float>(sampleRate));
    return host;
}

SBQuibLib::SBQuibLib() : m_engine(std::make_unique<KnobEngine>(m_settings, m_knob)) {}

SBQuibLib::~SBQuibLib() = default;

bool SBQuibLib::setUp(std::int32_t typeId)
{
    if (!m_engine->setupEngine(m_timing, typeId)) return false;
    // The host's own curve amounts replace the engine's: knob-driven from the start.
    m_settings.settings[SBKnobSettings::kBypass] = 0.0f;
    constexpr float kCurveAmounts[SBKnobSettings::kParameterCount] = {0.99f, 0.1f, 0.9f, 0.1f, 0.9f};
    for (std::size_t i = 0; i < SBKnobSettings::kParameterCount; ++i)
        m_settings.settings[SBKnobSettings::kCurveAmount + i] = kCurveAmounts[i];
    m_startState = StartState::idle;
    m_gridCountdown = 0;
    return true;
}

void SBQuibLib::setSampleRate(float sampleRateHz) noexcept
{
    // Both ends count as valid; a NaN fails the comparisons and is ignored as well.
    if (sampleRateHz >= kLowestSampleRate && sampleRateHz <= kHighestSampleRate) m_timing.setSampleRate(sampleRateHz);
}

QB_REALTIME void SBQuibLib::setBPM(double bpm) noexcept
{
    if (bpm == m_timing.tempo()) return;
    // 30 BPM becomes 45, while 500 leaves the tempo as it was. A NaN passes through std::max in
    // this argument order and then fails the limit test, so it is not stored either.
    const double tempo = std::max(bpm, kSlowestTempo);
    if (tempo < kTempoLimit) m_timing.setTempo(tempo);
    for (SBBPMChangeInterface* listener : m_tempoListeners) listener->bpmChanged(m_timing.tempo());
}

QB_REALTIME void SBQuibLib::setKnob(float value) noexcept
{
    // Stored first, because knobChanged() carries no value.
    m_knob = value;
    m_engine->knobChanged();
}

void SBQuibLib::setOption(std::int32_t id, std::int32_t value) noexcept
{
    if (id == kRecaptureOption && m_engine->effect().typeId() == kSlicearrangerType)
        m_engine->effect().setOption(static_cast<std::uint32_t>(id), value);
}

QB_REALTIME void SBQuibLib::setEnabled(bool on) noexcept
{
    // Replaces a request still pending, so switching off before the grid point arrives cancels
    // that start.
    m_startState = on ? StartState::startRequested : StartState::stopRequested;
    m_gridCountdown = 0;
}

QB_REALTIME void SBQuibLib::startNow() noexcept
{
    m_startState = StartState::idle;
    m_engine->startEffect();
    m_gridCountdown = -1;
}

QB_REALTIME bool SBQuibLib::process(float* left, float* right, std::uint32_t frames, double beatPosition) noexcept
{
    // The step below divides by frames, and a pending request waits for a block with audio.
    if (frames == 0) return m_engine->isActive();
    const auto position = static_cast<float>(beatPosition);
    m_timing.setBeatPosition(position);
    // The float position after the block lands on p + n / F.
    const double framesPerBeat = m_timing.framesPerBeat();
    // Beats per frame, with the rounding of the float position spread over the block: at 24000
    // frames per beat, 480 frames cover 0.02 beat plus or minus that rounding.
    const double step = ((beatPosition + frames / framesPerBeat) - static_cast<double>(position)) / frames;

    if (m_startState == StartState::stopRequested) {
        m_startState = StartState::idle;
        m_engine->requestStop();
    } else if (m_startState == StartState::startRequested) {
        const std::int32_t quantise = m_engine->quantise();
        // Only 1 to 5 name a grid; another value, or a position before beat 0, starts the effect
        // at once.
        if (quantise >= 1 && quantise <= 5 && beatPosition >= 0.0) {
            const std::uint32_t toGrid =
                framesToNextGridPoint(m_timing, static_cast<double>(position), static_cast<SBGrid>(quantise));
            // The countdown is signed, hence the cap.
            if (m_gridCountdown <= 0) m_gridCountdown = static_cast<std::int32_t>(std::min<std::uint32_t>(toGrid, INT_MAX));
            m_startState = StartState::waitingForGrid;
            if (m_gridCountdown <= 0) startNow();
        } else {
            startNow();
        }
    }

    const bool waiting = m_startState == StartState::waitingForGrid;
    // Countdown 100 in a block of 256: pieces of 64 and 36 run first, startNow() follows, and the
    // other 156 frames run as 64, 64 and 28.
    std::uint32_t chunk = waiting && m_gridCountdown >= 1 && static_cast<std::uint32_t>(m_gridCountdown) < frames
                              ? static_cast<std::uint32_t>(m_gridCountdown)
                              : frames;
    std::uint32_t remaining = frames;
    while (remaining > 0) {
        const std::uint32_t n = std::min(chunk, KnobEngine::kMaxBlockFrames);
        // An idle engine leaves the audio as it is, but the beat position below still advances.
        if (m_engine->isActive()) m_engine->processBlock(left, right, n);
        m_timing.setBeatPosition(static_cast<float>(static_cast<double>(m_timing.beatPosition()) + step * n));
        remaining -= n;
        left += n;
        right += n;
        if (m_startState == StartState::waitingForGrid) {
            m_gridCountdown -= static_cast<std::int32_t>(n);
            if (m_gridCountdown > 0) {
                chunk = std::min(static_cast<std::uint32_t>(m_gridCountdown), remaining);
            } else {
                startNow();  // on the grid frame, even mid-block
                chunk = remaining;
            }
        } else {
            chunk = remaining;
        }
    }
    return m_engine->isActive();
}

std::int32_t SBQuibLib::loadPreset(const char* path)
{
    std::vector<std::uint8_t> bytes;
    if (SBPresetReader::readFile(path, bytes) != SBPresetAnswer::loaded) return static_cast<std::int32_t>(SBPresetAnswer::unreadable);
    return loadPresetData(std::move(bytes));
}

std::int32_t SBQuibLib::loadPresetData(std::vector<std::uint8_t> bytes)
{
    SBChunk chunk(std::move(bytes));
    SBPreset header;
    SBPresetAnswer answer = SBPresetReader::readHeader(chunk, header);
    // The flag tells the engine that a start, a stop or a grid wait is pending.
    if (answer == SBPresetAnswer::loaded) answer = m_engine->readPresetBody(chunk, m_startState != StartState::idle);
    return static_cast<std::int32_t>(answer);
}
