/*
 * Turns audio into two strips of packed colours: a detail strip with one colour per analysis
 * window, and an overview at the same or half that rate. Each block is mixed to mono and handed to
 * the chunker, which calls back into aggregateFFT() for each window; raw colours are refined from
 * their neighbours and appended to both the whole strip and the current block's strip. Silence is
 * fed in by the constructor and by finishProcessing(), which must run before analyzeInfo() can
 * give the complete strips. Devices below dual core skip the FFT and get one fixed colour.
 */
#include "Classes/tracks/DJWaveformColorsProcessor.h"

#include "Classes/core/HsvF.h"
#include "Classes/core/QBDeviceInfo.h"
#include "Classes/core/QBPackedArrayLayout.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint64_t kMostColorsWithoutDownsampling = 50;
constexpr std::uint32_t kOverviewDownsampling = 2;
constexpr float kHueScale = 1.2f;
constexpr const char* kCompressionWarning = "Warning: compressedValue is nil in convertAnalyzeInfoForSaving.";

std::unique_ptr<QBProcessing> makeProcessor(const QBProcessingSetup& setup)
{
    return DJWaveformColorsProcessor::make(setup);
}

// The refined colour at `index` from the raw colours around it: their mean in HSV, or their
// sum weighted towards the ends of the hue circle, scaled so that the largest component is 1.
RgbF refinedColor(const std::vector<RgbF>& raw, std::uint64_t index, std::uint32_t window, bool withHSV)
{
    // The index is unsigned, so it is compared before subtracting: index 1 with a window of 3
    // would otherwise wrap to a huge number instead of starting at 0.
    const std::uint64_t first = index >= window ? index - window : 0;
    // The HSV mean looks both ways, the weighted sum only backwards. The list must not be empty,
    // or size() - 1 wraps; addRefinedColors() keeps to this by asking only for indexes below the
    // count.
    const std::uint64_t last = std::min<std::uint64_t>(raw.size() - 1, withHSV ? index + window : index);
    std::array<float, 3> sums{};
    int count = 0;
    for (std::uint64_t k = first; k <= last; ++k) {
        const HsvF hsv = QBRgbFToHsvF(raw[k]);
        const float hue = hsv.hue * kHueScale;
        if (withHSV) {
            // 1.2 times 300/360 is 1, so the mean hue is back on the scale it was read in. The
            // stretched hue makes a difference only to the weights below.
            sums[0] += hue * 300.0f / 360.0f;
            sums[1] += hsv.saturation;
            sums[2] += hsv.value;
            ++count;
        } else {
            // A scaled hue of 0.5 weighs 1, 0 weighs 0.25 * 32 + 1 = 9, and 1.2 weighs 0.49 * 32 +
            // 1 = 16.68, so colours near the ends dominate the sum.
            const float weight = (hue - 0.5f) * (hue - 0.5f) * 32.0f + 1.0f;
            sums[0] += weight * raw[k].red;
            sums[1] += weight * raw[k].green;
            sums[2] += weight * raw[k].blue;
        }
    }
    if (withHSV) {
        if (count != 0)
            for (float& sum : sums)
                sum /= static_cast<float>(count);
        return QBHsvFToRgbF(QBHsvFMake(sums[0], sums[1], sums[2], 1.0f));
    }
    // Sums of 2, 4 and 1 become 0.5, 1 and 0.25. When all sums are zero the division is skipped
    // and the colour stays black.
    const float largest = *std::max_element(sums.begin(), sums.end());
    if (largest > 0.0f)
        for (float& sum : sums)
            sum /= largest;
    return {sums[0], sums[1], sums[2], 1.0f};
}

}  // namespace

const QBProcessingClass DJWaveformColorsProcessor::kClass{"DJWaveformColorsProcessor", "waveColorsInfo", 4,
                                                          &makeProcessor,
                                                          &DJWaveformColorsProcessor::convertAnalyzeInfoForSaving,
                                                          &DJWaveformColorsProcessor::convertSavedAnalyzeInfo};

std::unique_ptr<DJWaveformColorsProcessor> DJWaveformColorsProcessor::make(const QBProcessingSetup& setup)
{
    const auto rate = static_cast<float>(setup.format.sampleRate);
    // Another rate is only logged and processing goes on with it; make() returns null only when no
    // FFT manager can be created.
    if (rate != 22050.0f && rate != 44100.0f)
        platform::log("ERROR: Unsupported sample rate!!! =%f", static_cast<double>(rate));
    auto fft = CWFFTManager::create(kWindowSize, static_cast<std::uint32_t>(rate));
    if (!fft)
        return nullptr;
    return std::unique_ptr<DJWaveformColorsProcessor>(new DJWaveformColorsProcessor(setup, std::move(fft)));
}

DJWaveformColorsProcessor::DJWaveformColorsProcessor(const QBProcessingSetup& setup, std::unique_ptr<CWFFTManager> fft)
    : m_analysisUIID(DJProcessingUtils::newRunIdentifier()),
      m_fft(std::move(fft)),
      m_chunker(static_cast<std::int32_t>(kWindowSize), static_cast<std::int32_t>(kHop)),
      m_mono(setup.maxFramesPerSlice)
{
    const auto rate = static_cast<float>(setup.format.sampleRate);
    // A negative frame count is taken as 0, and only whole hops count. It stays an estimate
    // because the silence at both ends also passes through the chunker.
    m_detailCountEstimate = static_cast<std::uint64_t>(std::max<std::int64_t>(setup.totalFrameCount, 0)) / kHop;
    // An estimate of 50 keeps the overview at the detail rate; 51 halves it, and its own estimate
    // becomes 51 / 2 = 25.
    m_overviewFactor = m_detailCountEstimate > kMostColorsWithoutDownsampling ? kOverviewDownsampling : 1;
    m_detailRate = rate / static_cast<float>(kHop);
    m_overviewCountEstimate = m_detailCountEstimate / m_overviewFactor;
    m_overviewRate = m_detailRate / static_cast<float>(m_overviewFactor);
    m_avoidFFT = !QBDeviceInfo::isDualCoreOrBetter();
    for (Track* track : {&m_detail, &m_overview}) {
        track->raw.reserve(m_detailCountEstimate + 1);
        track->colors.reserve((m_detailCountEstimate + 1) * QBPackedArrayLayout::kRGB565Size);
    }
    // This must stay last in the constructor: the chunker calls back into aggregateFFT(), which
    // already needs the overview factor and the FFT choice.
    const std::vector<float> zeros(kPadding, 0.0f);
    m_chunker.processNextChunkBufferLengthWithDelegate(zeros.data(), static_cast<std::int32_t>(zeros.size()), *this);
}

platform::ValueDictionary DJWaveformColorsProcessor::processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                                            std::uint32_t numFrames)
{
    // The block strips hold the colours of one call only. Those made from the constructor's
    // silence are dropped from them here but remain in the whole strips.
    m_detail.blockColors.clear();
    m_overview.blockColors.clear();
    const std::uint32_t frames = DJProcessingUtils::mixToMono(buffer, numFrames, m_mono);
    m_chunker.processNextChunkBufferLengthWithDelegate(m_mono.data(), static_cast<std::int32_t>(frames), *this);
    // The colours are this block's alone and may be empty, while the totals are estimates for the
    // whole track.
    return {{"normalRateWaveSamplesColors", platform::Data(m_detail.blockColors)},
            {"normalRateTotalNumSamplesColors", static_cast<std::int64_t>(m_detailCountEstimate)},
            {"normalRateSampleRate", m_detailRate},
            {"lowRateWaveColors", platform::Data(m_overview.blockColors)},
            {"lowRateWaveTotalNumColors", static_cast<std::int64_t>(m_overviewCountEstimate)},
            {"lowRateSampleRate", m_overviewRate},
            {"AnalysisUIID", m_analysisUIID}};
}

void DJWaveformColorsProcessor::cwOverlapBufferProcessorHasNewChunk(CWOverlapBufferProcessor&, const float* chunk)
{
    aggregateFFT(chunk);
}

void DJWaveformColorsProcessor::aggregateFFT(const float* window)
{
    // This cyan is the colour of every window when the FFT is skipped.
    RgbF raw{0.0f, 1.0f, 1.0f, 1.0f};
    if (!m_avoidFFT) {
        m_fft->performFFTWithDataWithSize(window, kWindowSize);
        const CWFFTManager::Color color = m_fft->createColorFromProcessedFFTData();
        raw = {color.red, color.green, color.blue, 1.0f};
    }
    // A constant colour needs no refining, so it goes straight out and the raw list stays empty.
    if (m_avoidFFT) {
        appendColor(m_detail, raw);
    } else {
        m_detail.raw.push_back(raw);
        addRefinedColors(m_detail, kDetailWindow, true, false);
    }
    // At factor 1 the overview takes raw colours unrefined, which is why finishProcessing() has no
    // overview colours to flush in that case.
    if (m_overviewFactor == 1) {
        appendColor(m_overview, raw);
        return;
    }
    // At factor 2 the first window of a pair raises the counter to 1 and returns; the second
    // reaches 2, and its colour alone stands for the pair.
    if (++m_fftCounter < m_overviewFactor)
        return;
    m_fftCounter = 0;
    if (m_avoidFFT) {
        appendColor(m_overview, raw);
    } else {
        m_overview.raw.push_back(raw);
        addRefinedColors(m_overview, kOverviewWindow, false, false);
    }
}

void DJWaveformColorsProcessor::addRefinedColors(Track& track, std::uint32_t window, bool withHSV, bool toTheEnd)
{
    const std::uint64_t count = track.raw.size();
    // Mid-run, index i waits until the raw colours up to i + window have come.
    const std::uint64_t end = toTheEnd ? count : (count > window ? count - window : 0);
    // The next index is kept between calls, so each colour is made once and in order. With a
    // window of 3 and 10 raw colours the end is 7: index 6 may look as far as index 9, the last
    // one there.
    for (; track.nextRefinedIndex < end; ++track.nextRefinedIndex)
        appendColor(track, refinedColor(track.raw, track.nextRefinedIndex, window, withHSV));
}

void DJWaveformColorsProcessor::appendColor(Track& track, const RgbF& color)
{
    std::uint8_t bytes[QBPackedArrayLayout::kRGB565Size];
    QBPackedArrayLayout::storeRGB565(QBPackedArrayLayout::encodeRGB565(color.red, color.green, color.blue), bytes);
    track.colors.insert(track.colors.end(), bytes, bytes + QBPackedArrayLayout::kRGB565Size);
    track.blockColors.insert(track.blockColors.end(), bytes, bytes + QBPackedArrayLayout::kRGB565Size);
}

bool DJWaveformColorsProcessor::finishProcessing()
{
    // The closing silence can still add raw colours, so it goes ahead of the final refinement.
    // Colours made from here on reach the caller through analyzeInfo(), not through a block
    // result. A second call would append yet more silence.
    const std::vector<float> zeros(kPadding, 0.0f);
    m_chunker.processNextChunkBufferLengthWithDelegate(zeros.data(), static_cast<std::int32_t>(zeros.size()), *this);
    // The last colours wait for neighbours that never come: they are made from those there are.
    if (!m_avoidFFT) {
        addRefinedColors(m_detail, kDetailWindow, true, true);
        if (m_overviewFactor != 1)
            addRefinedColors(m_overview, kOverviewWindow, false, true);
    }
    // At factor 1 the overview's estimate gives way to the true count, its bytes divided by the
    // bytes per colour.
    if (m_overviewFactor == 1)
        m_overviewCountEstimate = m_overview.colors.size() / QBPackedArrayLayout::kRGB565Size;
    return true;
}

platform::ValueDictionary DJWaveformColorsProcessor::analyzeInfo() const
{
    // Gives the whole strips since the start, without the run identifier that block results carry.
    return {{"normalRateWaveSamplesColors", platform::Data(m_detail.colors)},
            {"normalRateTotalNumSamplesColors", static_cast<std::int64_t>(m_detailCountEstimate)},
            {"normalRateSampleRate", m_detailRate},
            {"lowRateWaveColors", platform::Data(m_overview.colors)},
            {"lowRateWaveTotalNumColors", static_cast<std::int64_t>(m_overviewCountEstimate)},
            {"lowRateSampleRate", m_overviewRate}};
}

platform::ValueDictionary DJWaveformColorsProcessor::convertAnalyzeInfoForSaving(platform::ValueDictionary entry)
{
    // The pairs of plain and compressed keys must match those in convertSavedAnalyzeInfo(), or a
    // saved strip is not found again.
    entry = DJProcessingUtils::packByteString(std::move(entry), "normalRateWaveSamplesColors",
                                              "compressedNormalRateWaveSamplesColors", kCompressionWarning);
    return DJProcessingUtils::packByteString(
        std::move(entry), "lowRateWaveColors", "compressedLowRateWaveColors",
        "Warning: compressedValue is nil for compressedLowRateWaveColors in convertAnalyzeInfoForSaving.");
}

platform::ValueDictionary DJWaveformColorsProcessor::convertSavedAnalyzeInfo(platform::ValueDictionary entry)
{
    // The entry is moved in and assigned back, so the second strip is unpacked into the dictionary
    // that already holds the first.
    entry = DJProcessingUtils::unpackByteString(std::move(entry), "normalRateWaveSamplesColors",
                                                "compressedNormalRateWaveSamplesColors",
                                                "Warning: arrayValue is nil in convertSavedAnalyzeInfo.");
    return DJProcessingUtils::unpackByteString(std::move(entry), "lowRateWaveColors", "compressedLowRateWaveColors",
                                               "Warning: arrayValue is nil for lowRateWaveColors in convertSavedAnalyzeInfo.");
}
