#include "Classes/QBFilePlayer/QBPlayerSpectrum.h"

#include "Classes/dsp/CWFFTManager.h"
#include "Classes/dsp/CWOverlapBufferProcessor.h"
#include "Classes/dsp/CWOverlapBufferProcessorDelegate.h"
#include "Platform/RealTime/SequenceLockedRecord.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Magnitudes = std::array<float, QBPlayerSpectrum::kMagnitudeCount>;

/// What the render thread hands to the main thread after each window.
struct PublishedSpectra {
    Magnitudes realTime;
    Magnitudes smoothed;
    std::uint32_t availableFFTSamplesCount;  // 0 until the first window
};

/// The mean of `count` values of `source` from index `begin`; 0 for none, where a bin has run
/// off the end of the spectrum.
float meanOf(const float* source, std::int64_t begin, std::int64_t count) noexcept
{
    if (count <= 0) return 0.0f;
    double sum = 0.0;
    for (std::int64_t i = begin; i < begin + count; ++i) sum += source[i];
    return static_cast<float>(sum / static_cast<double>(count));
}

}  // namespace

struct QBPlayerSpectrum::Impl final : CWOverlapBufferProcessorDelegate {
    CWOverlapBufferProcessor chunker{kWindowSize, kWindowSize};
    std::unique_ptr<CWFFTManager> fftManager = CWFFTManager::create(kWindowSize, kSampleRate);
    // Render thread only.
    Magnitudes magnitudes{};
    std::array<Magnitudes, 3> savedRealFFT{};
    int currentSavedArrayToUse = 0;
    PublishedSpectra next{};
    // Written by the render thread, read by the main thread.
    platform::rt::SequenceLockedRecord<PublishedSpectra> published;

    QB_REALTIME void cwOverlapBufferProcessorHasNewChunk(CWOverlapBufferProcessor&, const float* chunk) override
    {
        fftManager->performFFTWithDataWithSize(chunk, kWindowSize);
        std::uint32_t count = 0;
        fftManager->fillArrayWithMagnitudeFFTMaxSizeUsedSize(magnitudes.data(), kMagnitudeCount, count);

        // Decibels of amplitude against 0.25, scaled by 0.01 for display; silence clips to −1.
        for (std::uint32_t i = 0; i < count; ++i) {
            const float level = 20.0f * std::log10(magnitudes[i] / 0.25f) * 0.01f;
            next.realTime[i] = std::isnan(level) ? -1.0f : std::clamp(level, -1.0f, 100.0f);
        }

        currentSavedArrayToUse = (currentSavedArrayToUse + 1) % 3;
        Magnitudes& saved = savedRealFFT[static_cast<std::size_t>(currentSavedArrayToUse)];
        for (std::uint32_t i = 0; i < count; ++i) saved[i] = next.realTime[i] * (1.0f / 3.0f);
        for (std::uint32_t i = 0; i < count; ++i)
            next.smoothed[i] = savedRealFFT[0][i] + savedRealFFT[1][i] + savedRealFFT[2][i];

        next.availableFFTSamplesCount = count;
        published.store(next);
    }
};

const platform::ClassInfo& QBPlayerSpectrum::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBPlayerSpectrum>("QBPlayerSpectrum", Object::staticClassInfo());
    return info;
}

QBPlayerSpectrum::QBPlayerSpectrum() : m_impl(std::make_unique<Impl>()) {}

QBPlayerSpectrum::~QBPlayerSpectrum() = default;

QB_REALTIME void QBPlayerSpectrum::processLeftChannel(const float* samples, std::uint32_t numFrames) noexcept
{
    if (!m_impl->fftManager || samples == nullptr) return;
    // Render slices are far below the chunker's limit; the cast cannot wrap for them.
    const auto length = static_cast<std::int32_t>(std::min<std::uint32_t>(numFrames, INT32_MAX));
    m_impl->chunker.processNextChunkBufferLengthWithDelegate(samples, length, *m_impl);
}

bool QBPlayerSpectrum::fillArrayWithCurrentAudioFFT(float* array, std::uint32_t numberOfBins, bool logarithmic,
                                                    bool smoothed)
{
    if (array == nullptr || numberOfBins == 0) return false;
    const PublishedSpectra spectra = m_impl->published.load();
    const std::int64_t c = spectra.availableFFTSamplesCount;
    if (c == 0) return false;
    const std::int64_t m = c - 1;
    const float* source = smoothed ? spectra.smoothed.data() : spectra.realTime.data();

    if (logarithmic) {
        if (numberOfBins > std::log2(static_cast<double>(m)) / std::log2(1.7)) {
            platform::log("Error: Array too small for logaritmic output!!!");
            return false;
        }
        // Widths grow by 1.7 from the lowest bin up; the constant term is skipped.
        double width = static_cast<double>(m) / std::pow(1.7, numberOfBins);
        std::int64_t start = 0;
        for (std::uint32_t i = 0; i < numberOfBins; ++i) {
            const auto k = static_cast<std::int64_t>(width);
            array[i] = meanOf(source, start + 1, std::min(k, m - start - 1));
            start += k;
            width = static_cast<double>(k) * 1.7;
        }
        return true;
    }

    if (m < numberOfBins) {
        platform::log("Error: Array too small for linear output!!!");
        return false;
    }
    const std::int64_t step = (m + numberOfBins - 1) / numberOfBins;
    for (std::uint32_t i = 0; i < numberOfBins; ++i) {
        const std::int64_t start = i * step;
        array[i] = 2.0f * meanOf(source, start, std::min(step, c - 2 - start));
    }
    return true;
}
