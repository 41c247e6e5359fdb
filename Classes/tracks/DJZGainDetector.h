#pragma once
#include "Classes/tracks/DJLoudnessMeter.h"
#include "Classes/tracks/QBProcessing.h"
#include "Classes/tracks/QBProcessingClass.h"

#include <cstdint>
#include <memory>

/// The loudness analysis ("newGainInfo"): programme loudness and loudness range of the whole
/// track, every block of it measured. One run's analysis thread.
class DJZGainDetector final : public QBProcessing {
public:
    static const QBProcessingClass kClass;
    /// The loudness that marks a failed measure.
    static constexpr float kInvalidLoudness = -120.0f;

    explicit DJZGainDetector(const QBProcessingSetup& setup,
                             DJLoudnessMeter::Factory meterFactory = DJLoudnessMeter::Factory());
    ~DJZGainDetector() override;

    platform::ValueDictionary processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                     std::uint32_t numFrames) override;
    bool finishProcessing() override;
    platform::ValueDictionary analyzeInfo() const override;

    float programmeLoudness() const noexcept { return m_programmeLoudness; }
    float loudnessRange() const noexcept { return m_loudnessRange; }
    bool errorOccured() const noexcept { return m_errorOccured; }
    /// Frames that reached the meter.
    std::int64_t measuredFrames() const noexcept { return m_measuredFrames; }

private:
    std::unique_ptr<DJLoudnessMeter> m_meter;
    float m_programmeLoudness = kInvalidLoudness;
    float m_loudnessRange = 0.0f;
    bool m_errorOccured = false;
    std::int64_t m_measuredFrames = 0;
    double m_sampleRate = 22050.0;
};
