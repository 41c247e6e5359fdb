/*
 * Gathers the colour pieces of a song's analysis blocks into whole buffers: the one m_pieces
 * object collects each block in processDic, and the setter hands its shown form to the base class.
 */
#include "Classes/decks/SongWaveColorsProcessor.h"

const platform::ClassInfo& SongWaveColorsProcessor::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<SongWaveColorsProcessor>(
        "SongWaveColorsProcessor", SongProcessor::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SongWaveColorsProcessor);

SongWaveColorsProcessor::SongWaveColorsProcessor()
    : m_pieces(SongAnalysisPieces::Element::rgb565, {{"lowRateWaveColors", "lowRateWaveTotalNumColors"},
                                                     {"normalRateWaveSamplesColors", "normalRateTotalNumSamplesColors"}})
{
}

platform::Ref<SongWaveColorsProcessor> SongWaveColorsProcessor::processor()
{
    return platform::make<SongWaveColorsProcessor>();
}

std::optional<platform::ValueDictionary> SongWaveColorsProcessor::processDic(const platform::ValueDictionary& info)
{
    return m_pieces.collect(info);
}

void SongWaveColorsProcessor::setTemporaryProcessedAnalyzeInfo(platform::ValueDictionary info)
{
    // The base class gets the gathered result instead of the bare block, so readers of the
    // temporary result see more than the latest piece.
    SongProcessor::setTemporaryProcessedAnalyzeInfo(m_pieces.shown(info));
}
