#pragma once
#include "Classes/dsp/CWBufferProcessor.h"
#include "Classes/dsp/CWBufferProcessorDelegate.h"

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <vector>

/// The overview of a track's waveform: at most about 4,096 amplitudes for the whole track,
/// each the mean of the absolute means of short steps, normalised to 0–255 at the end.
/// Part of the amplitude analysis; one run's analysis thread.
class DJWaveformOverviewProcessor final : public CWBufferProcessorDelegate {
public:
    static constexpr float kInitialPeak = 0.001f;

    DJWaveformOverviewProcessor(std::int64_t totalFrameCountEstimate, float sampleRate);

    /// Consumes mono samples; returns this block's new values, not normalised.
    platform::ValueDictionary processFrames(const float* frames, std::uint32_t numFrames);
    void finishProcessing();
    /// The final values, normalised once finished.
    platform::ValueDictionary waveInfo() const;

    static platform::ValueDictionary convertAnalyzeInfoForSaving(platform::ValueDictionary entry);
    static platform::ValueDictionary convertSavedAnalyzeInfo(platform::ValueDictionary entry);

    void cwBufferProcessorHasNewChunk(CWBufferProcessor& processor, const float* chunk) override;

    std::uint32_t downsamplingFactor() const noexcept { return m_downsamplingFactor; }
    std::uint32_t ratio() const noexcept { return m_ratio; }
    std::uint64_t numberOfValuesEstimate() const noexcept { return m_numberOfValuesEstimate; }
    float finalSampleRate() const noexcept { return m_finalSampleRate; }

private:
    std::uint32_t m_downsamplingFactor = 1;
    std::uint32_t m_ratio = 1;
    std::uint64_t m_numberOfValuesEstimate = 0;
    float m_finalSampleRate = 0.0f;
    CWBufferProcessor m_stepChunker;
    CWBufferProcessor m_overviewChunker;
    std::vector<float> m_blockValues;
    std::vector<float> m_finalValues;
    std::vector<std::uint8_t> m_normalizedValues;
    float m_peak = kInitialPeak;
    bool m_normalized = false;
};
