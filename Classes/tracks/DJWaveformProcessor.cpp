/*
 * Feeds one mono mix of each block to two independent waveform reducers, a coarse one and a fine
 * one, and joins their results in one dictionary. Blocks yield raw interim values;
 * finishProcessing then normalises both reducers, after which analyzeInfo returns the final
 * arrays. Both reducers exist or neither does, and the methods that use them check this first.
 */
#include "Classes/tracks/DJWaveformProcessor.h"

#include "Classes/tracks/DJProcessingUtils.h"

#include "Platform/Foundation/Log.h"

namespace {

std::unique_ptr<QBProcessing> makeProcessor(const QBProcessingSetup& setup)
{
    return std::make_unique<DJWaveformProcessor>(setup);
}

}  // namespace

const QBProcessingClass DJWaveformProcessor::kClass{"DJWaveformProcessor", "waveInfo", 4, &makeProcessor,
                                                    &DJWaveformProcessor::convertAnalyzeInfoForSaving,
                                                    &DJWaveformProcessor::convertSavedAnalyzeInfo};

DJWaveformProcessor::DJWaveformProcessor(const QBProcessingSetup& setup)
    : m_mono(setup.maxFramesPerSlice)
{
    // Returning here leaves both optionals empty, which is the state the other methods test for.
    if (setup.totalFrameCount == 0) {
        platform::log("file has no frames");
        return;
    }
    const auto rate = static_cast<float>(setup.format.sampleRate);
    m_overview.emplace(setup.totalFrameCount, rate);
    m_detail.emplace(setup.totalFrameCount, rate);
}

platform::ValueDictionary DJWaveformProcessor::processBufferNumFrames(const platform::AudioBuffers& buffer,
                                                                      std::uint32_t numFrames)
{
    if (!m_overview || !m_detail)
        return {};
    // Both reducers get the frame count that the mixing returns, not numFrames, so they stay in
    // step with each other.
    const std::uint32_t frames = DJProcessingUtils::mixToMono(buffer, numFrames, m_mono);
    platform::ValueDictionary temporary = m_overview->processFrames(m_mono.data(), frames);
    // The two sets of keys do not overlap, so the merge has no conflicts to settle; a new key must
    // keep it that way.
    temporary.merge(m_detail->processFrames(m_mono.data(), frames));
    return temporary;
}

bool DJWaveformProcessor::finishProcessing()
{
    if (m_overview && m_detail) {
        m_overview->finishProcessing();
        m_detail->finishProcessing();
    }
    // True also when there were no frames; the empty dictionary from analyzeInfo is then the only
    // sign of it.
    return true;
}

platform::ValueDictionary DJWaveformProcessor::analyzeInfo() const
{
    if (!m_overview || !m_detail)
        return {};
    platform::ValueDictionary info = m_overview->waveInfo();
    info.merge(m_detail->waveInfo());
    return info;
}

platform::ValueDictionary DJWaveformProcessor::convertAnalyzeInfoForSaving(platform::ValueDictionary entry)
{
    return DJWaveformDetailProcessor::convertAnalyzeInfoForSaving(
        DJWaveformOverviewProcessor::convertAnalyzeInfoForSaving(std::move(entry)));
}

platform::ValueDictionary DJWaveformProcessor::convertSavedAnalyzeInfo(platform::ValueDictionary entry)
{
    // The inner call runs first, but the order is free because the two conversions name different
    // keys.
    return DJWaveformDetailProcessor::convertSavedAnalyzeInfo(
        DJWaveformOverviewProcessor::convertSavedAnalyzeInfo(std::move(entry)));
}
