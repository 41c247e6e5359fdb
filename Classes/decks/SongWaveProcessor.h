#pragma once
#include "Classes/decks/SongProcessor.h"

/// Holds a song's waveform analysis ("waveInfo"): the samples the waveform views draw and
/// their rate, in the result keys "waveSamples" and "waveSamplesPerSecond". Owned by its
/// song's processors dictionary; main thread.
class SongWaveProcessor : public SongProcessor {
    QB_OBJECT(SongWaveProcessor)
public:
    /// A new, empty holder.
    static platform::Ref<SongWaveProcessor> processor();
};
