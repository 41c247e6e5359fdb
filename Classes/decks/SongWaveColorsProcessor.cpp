#include "Classes/decks/SongWaveColorsProcessor.h"

const platform::ClassInfo& SongWaveColorsProcessor::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<SongWaveColorsProcessor>(
        "SongWaveColorsProcessor", SongProcessor::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SongWaveColorsProcessor);

platform::Ref<SongWaveColorsProcessor> SongWaveColorsProcessor::processor()
{
    return platform::make<SongWaveColorsProcessor>();
}
