#include "Classes/decks/SongWaveProcessor.h"

const platform::ClassInfo& SongWaveProcessor::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<SongWaveProcessor>("SongWaveProcessor", SongProcessor::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(SongWaveProcessor);

platform::Ref<SongWaveProcessor> SongWaveProcessor::processor() { return platform::make<SongWaveProcessor>(); }
