#pragma once
#include "Classes/dsp/CWBufferProcessor.h"
#include "Classes/dsp/CWBufferProcessorDelegate.h"

#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

/// The detail waveform of a track: the largest and smallest sample of every few
/// milliseconds (at most about 524,288 pairs), normalised to 0–255 around 127 at the end.
/// Part of the amplitude analysis; one run's analysis thread.
class DJWaveformDetailProcessor final : public CWBufferProcessorDelegate {
public:
    static constexpr float kInitialPeak = 0.01f;
    static constexpr std::uint64_t kMaxValues = 524288;

    DJWaveformDetailProcessor(std::int64_t totalFrameCountEstimate, float sampleRate);

    /// Consumes mono samples; returns this block's new maxima and minima, not normalised.
    platform::ValueDictionary processFrames(const float* frames, std::uint32_t numFrames);
    void finishProcessing();
    platform::ValueDictionary waveInfo() const;
    /// The keys of the final result.
    static std::vector<std::string> waveInfoKeys();

    static platform::ValueDictionary convertAnalyzeInfoForSaving(platform::ValueDictionary entry);
    static platform::ValueDictionary convertSavedAnalyzeInfo(platform::ValueDictionary entry);

    void cwBufferProcessorHasNewChunk(CWBufferProcessor& processor, const float* chunk) override;

    float samplesPerValue() const noexcept { return m_samplesPerValue; }
    std::uint64_t numberOfValuesEstimate() const noexcept { return m_numberOfValuesEstimate; }
    float finalSampleRate() const noexcept { return m_finalSampleRate; }
    const std::string& analysisUIID() const noexcept { return m_analysisUIID; }

private:
    float m_samplesPerValue = 0.0f;
    std::uint64_t m_numberOfValuesEstimate = 0;
    float m_finalSampleRate = 0.0f;
    CWBufferProcessor m_chunker;
    std::string m_analysisUIID;
    std::vector<float> m_blockMax;
    std::vector<float> m_blockMin;
    std::vector<float> m_finalMax;
    std::vector<float> m_finalMin;
    std::vector<std::uint8_t> m_normalizedMax;
    std::vector<std::uint8_t> m_normalizedMin;
    float m_peak = kInitialPeak;
    bool m_normalized = false;
};
