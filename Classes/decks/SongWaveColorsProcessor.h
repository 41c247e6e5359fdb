#pragma once
#include "Classes/decks/SongProcessor.h"

/// Holds a song's waveform colour analysis ("waveColorsInfo"), read by the waveform views.
/// Owned by its song's processors dictionary; main thread.
class SongWaveColorsProcessor : public SongProcessor {
    QB_OBJECT(SongWaveColorsProcessor)
public:
    /// A new, empty holder.
    static platform::Ref<SongWaveColorsProcessor> processor();
};
