/*
 * Gathers the float amplitudes of a song's analysis blocks into whole buffers, with m_pieces
 * carrying them from one block to the next for both processDic and the temporary result.
 */
#include "Classes/decks/SongWaveProcessor.h"

const platform::ClassInfo& SongWaveProcessor::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<SongWaveProcessor>("SongWaveProcessor", SongProcessor::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SongWaveProcessor);

// The maxima and minima name the same total key, while the low-rate samples have their own.
SongWaveProcessor::SongWaveProcessor()
    : m_pieces(SongAnalysisPieces::Element::float32, {{"lowRateWaveSamples", "lowRateTotalNumSamples"},
                                                      {"normalRateWaveSamplesMax", "normalRateTotalNumSamplesMaxMin"},
                                                      {"normalRateWaveSamplesMin", "normalRateTotalNumSamplesMaxMin"}})
{
}

platform::Ref<SongWaveProcessor> SongWaveProcessor::processor() { return platform::make<SongWaveProcessor>(); }

std::optional<platform::ValueDictionary> SongWaveProcessor::processDic(const platform::ValueDictionary& info)
{
    return m_pieces.collect(info);
}

void SongWaveProcessor::setTemporaryProcessedAnalyzeInfo(platform::ValueDictionary info)
{
    // Goes through m_pieces first; passing `info` straight on would show one block alone.
    SongProcessor::setTemporaryProcessedAnalyzeInfo(m_pieces.shown(info));
}
