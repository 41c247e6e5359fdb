#pragma once
#include "Classes/tracks/DJKeyDetectionKit.h"
#include "Classes/tracks/QBProcessing.h"
#include "Classes/tracks/QBProcessingClass.h"

#include <cstdint>
#include <memory>

/// The key analysis ("keyInfo"): the key kit hears up to four 30-second phases of the track
/// (every other one when there are more than two), the phases' key probabilities are summed,
/// and the most probable key is the result, in the program's key numbering. One run's
/// analysis thread.
class DJKeyDetector final : public QBProcessing {
public:
    static const QBProcessingClass kClass;

    /// A detector, or null (after logging) when the kit cannot be made.
    static std::unique_ptr<DJKeyDetector> make(const QBProcessingSetup& setup,
                                               DJKeyDetectionKit::Factory kitFactory = DJKeyDetectionKit::Factory());
    ~DJKeyDetector() override;

    platform::ValueDictionary processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                     std::uint32_t numFrames) override;
    bool finishProcessing() override;
    platform::ValueDictionary analyzeInfo() const override;

    /// The program's key number of kit key `index` (0 to 23); -1 stays -1.
    static std::int32_t transformedKeyIndexForIndex(std::int32_t index);
    /// Ends the current phase: adds its probabilities to the sums and returns its key in the
    /// program's numbering (-1 on a kit error); `probability` gets the key's probability.
    std::int32_t finishProcessingReturningKeyIndex(float* probability);
    /// Replaces the kit instance by a fresh one for the next phase.
    void resetKeyInstance();

    std::int32_t keyIndex() const noexcept { return m_keyIndex; }
    std::int32_t numberOfPhases() const noexcept { return m_numberOfPhases; }
    bool skipsPhases() const noexcept { return m_skipPhases; }
    /// The phases whose probabilities reached the sums.
    std::int32_t analyzedPhaseCount() const noexcept { return m_analyzedPhaseCount; }

private:
    DJKeyDetector(const QBProcessingSetup& setup, DJKeyDetectionKit::Factory kitFactory,
                  std::unique_ptr<DJKeyDetectionKit> kit);

    DJKeyDetectionKit::Factory m_kitFactory;
    std::unique_ptr<DJKeyDetectionKit> m_kit;
    std::int32_t m_sampleRate = 22050;
    std::int32_t m_channelCount = 2;
    std::int32_t m_keyIndex = -1;
    std::int32_t m_currentPhase = 0;
    DJKeyDetectionKit::Probabilities m_probabilitySums{};
    std::int64_t m_totalFrames = 0;
    std::int64_t m_currentFrame = 0;
    std::int32_t m_numberOfPhases = 1;
    std::int32_t m_framesPerPhase = 0;
    std::int32_t m_analyzedPhaseCount = 0;
    bool m_skipPhases = false;
    bool m_maxPhasesReached = false;
};
