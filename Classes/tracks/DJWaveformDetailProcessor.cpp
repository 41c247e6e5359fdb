/*
 * Reduces a mono track to pairs of largest and smallest samples over equal chunks, sized at
 * construction from the estimated length and the sample rate. In processFrames the chunker calls
 * back with each chunk, and its pair goes to a per-block list, returned as raw floats, and to a
 * whole-track list. finishProcessing scales the whole-track lists to bytes by the track's peak, so
 * it has to follow the last block and precede the final waveInfo. The static functions convert the
 * two byte arrays to and from their saved form.
 */
#include "Classes/tracks/DJWaveformDetailProcessor.h"

#include "Classes/tracks/DJProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSamplesPerValueAt44100 = 160.0f;
constexpr const char* kCompressionWarning = "Warning: compressedValue is nil in convertAnalyzeInfoForSaving.";
constexpr const char* kUncompressionWarning = "Warning: arrayValue is nil in convertSavedAnalyzeInfo.";

// 160 samples a value at 44.1 kHz, widened so that a long track keeps to the most values.
float samplesPerValueFor(std::int64_t frames, float rate)
{
    // Other rates keep the same time span of about 3.6 ms a value, so 48 kHz gives about 174
    // samples.
    float perValue = rate == 44100.0f ? kSamplesPerValueAt44100 : kSamplesPerValueAt44100 / (44100.0f / rate);
    const auto values = static_cast<std::uint64_t>(static_cast<double>(std::max<std::int64_t>(frames, 0)) / perValue);
    // The shift by 19 divides by kMaxValues (2 to the power 19), rounding up, so the two must
    // change together. 100,000,000 frames at 44.1 kHz make 625,000 values; the multiplier is 2,
    // each value spans 320 samples and 312,500 values remain.
    if (values > DJWaveformDetailProcessor::kMaxValues)
        perValue *= static_cast<float>((values + DJWaveformDetailProcessor::kMaxValues - 1) >> 19);
    return perValue;
}

// Maps -peak to 0, zero to 127 and +peak to 255; with a peak of 0.5, 0.25 becomes 191. The peak
// must be positive and no smaller than any magnitude in the list, or the result leaves the range
// of a byte.
std::vector<std::uint8_t> normalized(const std::vector<float>& values, float peak)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size());
    for (float value : values)
        bytes.push_back(static_cast<std::uint8_t>(((value / peak + 1.0f) * 0.5f) * 255.0f));
    return bytes;
}

}  // namespace

// m_samplesPerValue has to stay declared before the estimate, the final rate and the chunker,
// which are all computed from it.
DJWaveformDetailProcessor::DJWaveformDetailProcessor(std::int64_t totalFrameCountEstimate, float sampleRate)
    : m_samplesPerValue(samplesPerValueFor(totalFrameCountEstimate, sampleRate)),
      m_numberOfValuesEstimate(static_cast<std::uint64_t>(
          static_cast<double>(std::max<std::int64_t>(totalFrameCountEstimate, 0)) / m_samplesPerValue)),
      m_finalSampleRate(sampleRate / m_samplesPerValue),
      m_chunker(static_cast<std::int32_t>(m_samplesPerValue)),
      m_analysisUIID(DJProcessingUtils::newRunIdentifier())
{
    // The estimate is rounded down, hence the room for one more value.
    m_finalMax.reserve(m_numberOfValuesEstimate + 1);
    m_finalMin.reserve(m_numberOfValuesEstimate + 1);
}

platform::ValueDictionary DJWaveformDetailProcessor::processFrames(const float* frames, std::uint32_t numFrames)
{
    m_blockMax.clear();
    m_blockMin.clear();
    m_chunker.processNextChunkBufferLengthWithDelegate(frames, static_cast<std::int32_t>(numFrames), *this);
    // The total is the estimate for the whole track, not the length of these arrays, and the peak
    // is the highest so far, so it can rise from block to block.
    return {{"normalRateWaveSamplesMax", DJProcessingUtils::packedFloats(m_blockMax)},
            {"normalRateWaveSamplesMin", DJProcessingUtils::packedFloats(m_blockMin)},
            {"normalRateWaveSamplesAreNormalized", false},
            {"normalRateWaveFinalSampleRate", m_finalSampleRate},
            {"normalRateTotalNumSamplesMaxMin", static_cast<std::int64_t>(m_numberOfValuesEstimate)},
            {"normalRateWaveSamplesPeak", m_peak},
            {"AnalysisUIID", m_analysisUIID}};
}

void DJWaveformDetailProcessor::cwBufferProcessorHasNewChunk(CWBufferProcessor& processor, const float* chunk)
{
    const auto [low, high] = std::minmax_element(chunk, chunk + processor.size());
    // A trough can be deeper than the crest is high, so both count. Starting from kInitialPeak
    // keeps the later division away from zero and stops a nearly silent track from being stretched
    // to the full range.
    m_peak = std::max({m_peak, std::fabs(*high), std::fabs(*low)});
    m_blockMax.push_back(*high);
    m_blockMin.push_back(*low);
    m_finalMax.push_back(*high);
    m_finalMin.push_back(*low);
}

void DJWaveformDetailProcessor::finishProcessing()
{
    // Scaling waits for the end because one late, loud sample changes the scale of all the values
    // before it.
    m_normalizedMax = normalized(m_finalMax, m_peak);
    m_normalizedMin = normalized(m_finalMin, m_peak);
    m_normalized = true;
}

platform::ValueDictionary DJWaveformDetailProcessor::waveInfo() const
{
    // Until finishProcessing has run, the arrays are empty and the peak is the measured one.
    // Afterwards the peak reads 1, since the bytes are already relative to it.
    return {{"normalRateWaveSamplesMax", platform::Data(m_normalizedMax)},
            {"normalRateWaveSamplesMin", platform::Data(m_normalizedMin)},
            {"normalRateWaveSamplesAreNormalized", m_normalized},
            {"normalRateWaveFinalSampleRate", m_finalSampleRate},
            {"normalRateTotalNumSamplesMaxMin", static_cast<std::int64_t>(m_normalizedMax.size())},
            {"normalRateWaveSamplesPeak", m_normalized ? 1.0f : m_peak}};
}

// Has to be kept in step with the keys that waveInfo fills.
std::vector<std::string> DJWaveformDetailProcessor::waveInfoKeys()
{
    return {"normalRateWaveSamplesMax",     "normalRateWaveSamplesMin",        "normalRateWaveSamplesAreNormalized",
            "normalRateWaveFinalSampleRate", "normalRateTotalNumSamplesMaxMin", "normalRateWaveSamplesPeak"};
}

platform::ValueDictionary DJWaveformDetailProcessor::convertAnalyzeInfoForSaving(platform::ValueDictionary entry)
{
    entry = DJProcessingUtils::packByteString(std::move(entry), "normalRateWaveSamplesMax",
                                              "compressedNormalRateWaveSamplesMax", kCompressionWarning);
    return DJProcessingUtils::packByteString(std::move(entry), "normalRateWaveSamplesMin",
                                             "compressedNormalRateWaveSamplesMin", kCompressionWarning);
}

platform::ValueDictionary DJWaveformDetailProcessor::convertSavedAnalyzeInfo(platform::ValueDictionary entry)
{
    // The key pairs must match those used for saving, or the stored arrays are not found again.
    entry = DJProcessingUtils::unpackByteString(std::move(entry), "normalRateWaveSamplesMax",
                                                "compressedNormalRateWaveSamplesMax", kUncompressionWarning);
    return DJProcessingUtils::unpackByteString(std::move(entry), "normalRateWaveSamplesMin",
                                               "compressedNormalRateWaveSamplesMin", kUncompressionWarning);
}
