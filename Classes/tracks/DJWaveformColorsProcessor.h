#pragma once
#include "Classes/core/RgbF.h"
#include "Classes/dsp/CWFFTManager.h"
#include "Classes/dsp/CWOverlapBufferProcessor.h"
#include "Classes/dsp/CWOverlapBufferProcessorDelegate.h"
#include "Classes/tracks/QBProcessing.h"
#include "Classes/tracks/QBProcessingClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The waveform colours ("waveColorsInfo"): one colour per 1,024 frames from the spectrum of
/// a 2,048-frame window centred on them, smoothed over its neighbours, and an overview of
/// every second colour smoothed over twelve. A slow device makes no spectrum and draws every
/// colour cyan. One run's analysis thread.
class DJWaveformColorsProcessor final : public QBProcessing, public CWOverlapBufferProcessorDelegate {
public:
    static const QBProcessingClass kClass;
    static constexpr std::uint32_t kWindowSize = 2048;
    static constexpr std::uint32_t kHop = 1024;
    /// Zeros fed before the first and after the last window, which centres window k on frame k × 1,024 + 512.
    static constexpr std::uint32_t kPadding = 512;
    static constexpr std::uint32_t kDetailWindow = 1;
    static constexpr std::uint32_t kOverviewWindow = 12;

    /// Null when the spectrum cannot be set up.
    static std::unique_ptr<DJWaveformColorsProcessor> make(const QBProcessingSetup& setup);

    platform::ValueDictionary processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                     std::uint32_t numFrames) override;
    bool finishProcessing() override;
    platform::ValueDictionary analyzeInfo() const override;

    static platform::ValueDictionary convertAnalyzeInfoForSaving(platform::ValueDictionary entry);
    static platform::ValueDictionary convertSavedAnalyzeInfo(platform::ValueDictionary entry);

    void cwOverlapBufferProcessorHasNewChunk(CWOverlapBufferProcessor& processor, const float* chunk) override;

    /// One colour stream: raw colours, the refined colours made so far, those of this block.
    struct Track {
        std::vector<RgbF> raw;
        std::vector<std::uint8_t> colors;  // RGB565
        std::vector<std::uint8_t> blockColors;
        std::uint64_t nextRefinedIndex = 0;
    };
    /// Appends the refined colour of every index whose neighbourhood is complete; at the end
    /// (`toTheEnd`) of every index left.
    static void addRefinedColors(Track& track, std::uint32_t window, bool withHSV, bool toTheEnd);

private:
    DJWaveformColorsProcessor(const QBProcessingSetup& setup, std::unique_ptr<CWFFTManager> fft);
    void aggregateFFT(const float* window);
    static void appendColor(Track& track, const RgbF& color);

    std::string m_analysisUIID;
    std::unique_ptr<CWFFTManager> m_fft;
    CWOverlapBufferProcessor m_chunker;
    std::vector<float> m_mono;
    Track m_detail;
    Track m_overview;
    std::uint64_t m_detailCountEstimate = 0;
    std::uint64_t m_overviewCountEstimate = 0;
    float m_detailRate = 0.0f;
    float m_overviewRate = 0.0f;
    std::uint32_t m_overviewFactor = 1;
    std::uint32_t m_fftCounter = 0;
    bool m_avoidFFT = false;
};
