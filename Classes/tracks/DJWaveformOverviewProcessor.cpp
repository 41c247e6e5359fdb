/*
 * Condenses a mono track into a short amplitude curve through two chained chunkers. The first
 * groups samples into steps and the second groups steps into values; both report to the same
 * callback, which tells them apart by address. Finished values go to a per-block list, returned
 * raw by processFrames, and to a whole-track list that finishProcessing scales to bytes once the
 * peak is final.
 */
#include "Classes/tracks/DJWaveformOverviewProcessor.h"

#include "Classes/tracks/DJProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t kDirectOverviewFrames = 1048576;
constexpr std::int64_t kOverviewValues = 4096;

// A step is factor frames and a value is ratio steps, so a value spans factor × ratio frames; rate
// is the number of values per second.
struct Parameters {
    std::uint32_t factor = 1;
    std::uint32_t ratio = 1;
    std::uint64_t values = 0;
    float rate = 0.0f;
};

Parameters parametersFor(std::int64_t frames, float rate)
{
    Parameters p;
    const std::int64_t n = std::max<std::int64_t>(frames, 0);
    if (n <= kDirectOverviewFrames) {
        if (n <= kOverviewValues) {
            p.values = static_cast<std::uint64_t>(n);
            p.rate = rate;
        } else {
            // Rounding up keeps the count within 4,096: 1,000,000 frames give a factor of 245 and
            // 4,081 values. The ratio stays 1, so each step is a value.
            p.factor = static_cast<std::uint32_t>((n + kOverviewValues - 1) / kOverviewValues);
            p.values = static_cast<std::uint64_t>(n / p.factor);
            p.rate = rate / static_cast<float>(p.factor);
        }
        return p;
    }
    // Longer tracks use steps of nearly constant duration, about 5.8 ms: 256 frames at 44.1 kHz,
    // 278 at 48 kHz.
    p.factor = rate == 44100.0f ? 256u : static_cast<std::uint32_t>(256.0f / (44100.0f / rate));
    // A very low rate truncates to 0, which the division below could not take.
    p.factor = std::max<std::uint32_t>(p.factor, 1);
    const std::int64_t steps = (n + p.factor - 1) / p.factor;
    // 10,000,000 frames at 44.1 kHz make 39,063 steps, so the ratio is 10 and 3,906 values result,
    // about 17.2 a second.
    p.ratio = static_cast<std::uint32_t>((steps + kOverviewValues - 1) / kOverviewValues);
    p.values = static_cast<std::uint64_t>(steps / p.ratio);
    p.rate = rate / static_cast<float>(p.factor * p.ratio);
    return p;
}

}  // namespace

// The chunkers need their sizes before the body runs; parametersFor depends on its arguments
// alone, so the repeated calls agree.
DJWaveformOverviewProcessor::DJWaveformOverviewProcessor(std::int64_t totalFrameCountEstimate, float sampleRate)
    : m_stepChunker(static_cast<std::int32_t>(parametersFor(totalFrameCountEstimate, sampleRate).factor)),
      m_overviewChunker(static_cast<std::int32_t>(parametersFor(totalFrameCountEstimate, sampleRate).ratio))
{
    const Parameters p = parametersFor(totalFrameCountEstimate, sampleRate);
    m_downsamplingFactor = p.factor;
    m_ratio = p.ratio;
    m_numberOfValuesEstimate = p.values;
    m_finalSampleRate = p.rate;
    m_finalValues.reserve(p.values + 1);
}

platform::ValueDictionary DJWaveformOverviewProcessor::processFrames(const float* frames, std::uint32_t numFrames)
{
    m_blockValues.clear();
    m_stepChunker.processNextChunkBufferLengthWithDelegate(frames, static_cast<std::int32_t>(numFrames), *this);
    return {{"lowRateWaveSamples", DJProcessingUtils::packedFloats(m_blockValues)},
            {"lowRateWaveSamplesAreNormalized", false},
            {"lowRateWaveFinalSampleRate", m_finalSampleRate},
            {"lowRateWavePeak", m_peak},
            {"lowRateTotalNumSamples", static_cast<std::int64_t>(m_numberOfValuesEstimate)}};
}

void DJWaveformOverviewProcessor::cwBufferProcessorHasNewChunk(CWBufferProcessor& processor, const float* chunk)
{
    const bool isStep = &processor == &m_stepChunker;
    float sum = 0.0f;
    // Only raw samples need the clamp, as step values already lie between 0 and 1.
    for (std::int32_t i = 0; i < processor.size(); ++i)
        sum += isStep ? std::clamp(chunk[i], -1.0f, 1.0f) : chunk[i];
    const float mean = sum / static_cast<float>(processor.size());
    if (isStep) {
        // The sign is dropped after averaging, so swings within a step cancel: 0.5 and -0.5 give
        // 0, not 0.5.
        const float step = std::fabs(mean);
        // The second chunker calls this same method again when it has a full group of steps. The
        // return keeps the single step out of the result lists.
        m_overviewChunker.processNextChunkBufferLengthWithDelegate(&step, 1, *this);
        return;
    }
    m_peak = std::max(m_peak, mean);
    m_blockValues.push_back(mean);
    m_finalValues.push_back(mean);
}

void DJWaveformOverviewProcessor::finishProcessing()
{
    // Clearing first keeps a repeated call from appending the values twice. The peak is at least
    // kInitialPeak and no smaller than any value, so the quotient stays between 0 and 1: 0.25 with
    // a peak of 0.5 becomes 127.
    m_normalizedValues.clear();
    m_normalizedValues.reserve(m_finalValues.size());
    for (float value : m_finalValues)
        m_normalizedValues.push_back(static_cast<std::uint8_t>(value / m_peak * 255.0f));
    m_normalized = true;
}

platform::ValueDictionary DJWaveformOverviewProcessor::waveInfo() const
{
    // The total is now the real number of values rather than the estimate that processFrames
    // reports; before finishProcessing it is 0.
    return {{"lowRateWaveSamples", platform::Data(m_normalizedValues)},
            {"lowRateWaveSamplesAreNormalized", m_normalized},
            {"lowRateWaveFinalSampleRate", m_finalSampleRate},
            {"lowRateWavePeak", m_normalized ? 1.0f : m_peak},
            {"lowRateTotalNumSamples", static_cast<std::int64_t>(m_normalizedValues.size())}};
}

platform::ValueDictionary DJWaveformOverviewProcessor::convertAnalyzeInfoForSaving(platform::ValueDictionary entry)
{
    return DJProcessingUtils::packByteString(
        std::move(entry), "lowRateWaveSamples", "compressedLowRateWaveSamples",
        "Warning: compressedValue is nil for compressedLowRateWaveSamples in convertAnalyzeInfoForSaving.");
}

platform::ValueDictionary DJWaveformOverviewProcessor::convertSavedAnalyzeInfo(platform::ValueDictionary entry)
{
    return DJProcessingUtils::unpackByteString(std::move(entry), "lowRateWaveSamples", "compressedLowRateWaveSamples",
                                               "Warning: arrayValue is nil for lowRateWaveSamples in convertSavedAnalyzeInfo.");
}
