#pragma once
#include "Classes/tracks/DJWaveformDetailProcessor.h"
#include "Classes/tracks/DJWaveformOverviewProcessor.h"
#include "Classes/tracks/QBProcessing.h"
#include "Classes/tracks/QBProcessingClass.h"

#include <memory>
#include <optional>
#include <vector>

/// The amplitude analysis ("waveInfo"): mixes the channels to one and drives the overview and
/// the detail waveform. A file without frames gives an empty result. One run's analysis thread.
class DJWaveformProcessor final : public QBProcessing {
public:
    static const QBProcessingClass kClass;

    explicit DJWaveformProcessor(const QBProcessingSetup& setup);

    platform::ValueDictionary processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                     std::uint32_t numFrames) override;
    bool finishProcessing() override;
    platform::ValueDictionary analyzeInfo() const override;

    /// The overview's packing, then the detail's, on the same entry.
    static platform::ValueDictionary convertAnalyzeInfoForSaving(platform::ValueDictionary entry);
    static platform::ValueDictionary convertSavedAnalyzeInfo(platform::ValueDictionary entry);

private:
    std::vector<float> m_mono;
    std::optional<DJWaveformOverviewProcessor> m_overview;
    std::optional<DJWaveformDetailProcessor> m_detail;
};
