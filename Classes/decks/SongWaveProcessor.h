#pragma once
#include "Classes/decks/SongAnalysisPieces.h"
#include "Classes/decks/SongProcessor.h"

#include <optional>

/// Holds a song's waveform analysis ("waveInfo"), read by the waveform views. While a run
/// goes it gathers the overview amplitudes and the detail maxima and minima of each block
/// into whole float buffers, shown as the temporary result. Owned by its song's processors
/// dictionary; main thread.
class SongWaveProcessor : public SongProcessor {
    QB_OBJECT(SongWaveProcessor)
public:
    SongWaveProcessor();
    /// A new, empty holder.
    static platform::Ref<SongWaveProcessor> processor();

    /// A block's pieces become everything gathered so far; empty once a buffer could not be
    /// made. An empty result clears the temporary result.
    void setTemporaryProcessedAnalyzeInfo(platform::ValueDictionary info) override;
    /// `info` with the gathered buffers in place of the block's pieces; none on a failure.
    std::optional<platform::ValueDictionary> processDic(const platform::ValueDictionary& info);

private:
    SongAnalysisPieces m_pieces;
};
