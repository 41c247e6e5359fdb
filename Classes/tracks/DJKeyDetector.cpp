/*
 * Collects evidence for a track's key phase by phase and picks the strongest at the end.
 * processBufferNumFrames counts frames, feeds the kit during the phases to be heard, and at such a
 * phase's end adds the kit's probabilities to the running sums and replaces the kit.
 * finishProcessing closes a phase still open, then takes the largest sum; until then analyzeInfo
 * reports -1. Buffers have to arrive in track order, since the frame count alone decides the
 * phase.
 */
#include "Classes/tracks/DJKeyDetector.h"

#include "Classes/tracks/DJQMKeyDetectionKit.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

namespace {

constexpr std::int32_t kPhaseSeconds = 30;
constexpr std::int32_t kMaxPhases = 20;
constexpr std::int32_t kLastAnalyzedPhase = 6;
constexpr std::uint32_t kMinFramesForKit = 128;

std::unique_ptr<QBProcessing> makeDetector(const QBProcessingSetup& setup)
{
    return DJKeyDetector::make(setup);
}

}  // namespace

const QBProcessingClass DJKeyDetector::kClass{"DJKeyDetector", "keyInfo", 1, &makeDetector, nullptr, nullptr};

std::unique_ptr<DJKeyDetector> DJKeyDetector::make(const QBProcessingSetup& setup, DJKeyDetectionKit::Factory kitFactory)
{
    if (!kitFactory)
        kitFactory = &DJQMKeyDetectionKit::create;
    std::int32_t error = 0;
    auto kit = kitFactory(static_cast<std::int32_t>(setup.format.sampleRate),
                          static_cast<std::int32_t>(setup.format.channelCount), error);
    if (error != 0 || !kit) {
        platform::log("error creating tonart instance");
        return nullptr;
    }
    return std::unique_ptr<DJKeyDetector>(new DJKeyDetector(setup, std::move(kitFactory), std::move(kit)));
}

DJKeyDetector::DJKeyDetector(const QBProcessingSetup& setup, DJKeyDetectionKit::Factory kitFactory,
                             std::unique_ptr<DJKeyDetectionKit> kit)
    : m_kitFactory(std::move(kitFactory)),
      m_kit(std::move(kit)),
      m_sampleRate(static_cast<std::int32_t>(setup.format.sampleRate)),
      m_channelCount(static_cast<std::int32_t>(setup.format.channelCount)),
      m_totalFrames(std::max<std::int64_t>(0, setup.totalFrameCount)),
      m_framesPerPhase(m_sampleRate * kPhaseSeconds)
{
    // Whole phases only, but at least one: 200 s gives 6, of which 0, 2 and 4 are heard; 45 s
    // gives 1, and the last 15 s go unheard.
    const std::int64_t phases = m_framesPerPhase > 0 ? m_totalFrames / m_framesPerPhase : 0;
    m_numberOfPhases = static_cast<std::int32_t>(std::clamp<std::int64_t>(phases, 1, kMaxPhases));
    m_skipPhases = m_numberOfPhases > 2;
}

DJKeyDetector::~DJKeyDetector() = default;

std::int32_t DJKeyDetector::transformedKeyIndexForIndex(std::int32_t index)
{
    if (index < 0 || index > 23)
        return -1;
    // Majors land on even numbers counted from C, minors on the odd number after their relative
    // major: C major (3) gives 2 * (12 % 12) = 0 and A minor (12) gives 1.
    if (index < 12)
        return 2 * ((index + 9) % 12);
    return 2 * (index - 12) + 1;
}

platform::ValueDictionary DJKeyDetector::processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                                std::uint32_t numFrames)
{
    const std::int32_t phase = m_currentPhase;
    const bool analyzed = phase < m_numberOfPhases && !m_maxPhasesReached && (phase % 2 == 0 || !m_skipPhases);
    if (analyzed && numFrames >= kMinFramesForKit && m_kit) {
        const float* channels[platform::AudioBuffers::kMaxBuffers] = {};
        for (std::uint32_t c = 0; c < buffer.count(); ++c)
            channels[c] = buffer.channel(c);
        m_kit->process(channels, static_cast<std::int32_t>(numFrames));
    }
    // Frames that the kit did not get count too, so phases stay tied to the track's time.
    m_currentFrame += numFrames;
    const std::int64_t phaseEnd = static_cast<std::int64_t>(m_framesPerPhase) * (phase + 1);
    if (m_currentFrame >= phaseEnd) {
        if (analyzed) {
            float probability = 0.0f;
            // Called for the sums it updates; the returned key is not used.
            finishProcessingReturningKeyIndex(&probability);
            resetKeyInstance();
            // Phase 6 is the fourth one heard when skipping (0, 2, 4, 6), and later ones are left
            // out.
            if (phase >= kLastAnalyzedPhase)
                m_maxPhasesReached = true;
        }
        m_currentPhase = phase + 1;
    }
    return {};
}

std::int32_t DJKeyDetector::finishProcessingReturningKeyIndex(float* probability)
{
    if (!m_kit)
        return -1;
    DJKeyDetectionKit::Result result;
    DJKeyDetectionKit::Probabilities probabilities{};
    const std::int32_t error = m_kit->finish(result, probabilities);
    // A failed phase leaves the sums and the count untouched.
    if (error != 0) {
        platform::log("key finish process error: %i", error);
        return -1;
    }
    for (std::size_t k = 0; k < DJKeyDetectionKit::kKeyCount; ++k)
        m_probabilitySums[k] += probabilities[k];
    ++m_analyzedPhaseCount;
    if (probability)
        *probability = result.probability;
    return transformedKeyIndexForIndex(result.keyIndex);
}

void DJKeyDetector::resetKeyInstance()
{
    std::int32_t error = 0;
    m_kit = m_kitFactory(m_sampleRate, m_channelCount, error);
    // When this fails the kit stays null: later phases add nothing, and the sums so far decide.
    if (error != 0)
        m_kit.reset();
}

bool DJKeyDetector::finishProcessing()
{
    // The last phase ends with the track; a skipped phase has heard nothing to finish.
    if (m_currentPhase < m_numberOfPhases && !m_maxPhasesReached && (m_currentPhase % 2 == 0 || !m_skipPhases)) {
        float probability = 0.0f;
        finishProcessingReturningKeyIndex(&probability);
        ++m_currentPhase;
    }
    std::int32_t best = -1;
    float bestSum = 0.0f;
    for (std::size_t k = 0; k < DJKeyDetectionKit::kKeyCount; ++k) {
        // Strictly greater, so a tie goes to the lower index and all-zero sums leave best at -1.
        if (m_probabilitySums[k] > bestSum) {
            bestSum = m_probabilitySums[k];
            best = static_cast<std::int32_t>(k);
        }
    }
    m_keyIndex = transformedKeyIndexForIndex(best);
    return true;
}

platform::ValueDictionary DJKeyDetector::analyzeInfo() const
{
    return {{"keyIndex", m_keyIndex}};
}
