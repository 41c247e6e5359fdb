#pragma once
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"

#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qbtest {

/// `count` beat times `spacing` seconds apart from `first`.
inline std::vector<double> evenBeats(double first, double spacing, std::size_t count)
{
    std::vector<double> beats;
    for (std::size_t i = 0; i < count; ++i) beats.push_back(first + spacing * static_cast<double>(i));
    return beats;
}

/// Gives `song` a beat analysis whose grid holds these beats at `bpm` in 4/4 with the first
/// downbeat at `firstDownBeat` (below 4), and the onsets and their energies when given.
inline void giveBeats(Song& song, const std::vector<double>& beats, double bpm, std::int64_t firstDownBeat = 0,
                      const std::vector<double>& onsets = {}, const std::vector<double>& energies = {})
{
    const auto numbers = [](const std::vector<double>& times) { return platform::ValueArray(times.begin(), times.end()); };
    // The analysis of a 4/4 track gives beats at twice the tempo; the song's grid keeps every second.
    std::vector<double> analysed;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        analysed.push_back(beats[i]);
        if (i + 1 < beats.size()) analysed.push_back((beats[i] + beats[i + 1]) / 2.0);
    }
    platform::ValueDictionary result{{"beats", platform::Value(numbers(analysed))},
                                     {"bpm", platform::Value(bpm)},
                                     {"firstDownBeatIndex", platform::Value(2 * firstDownBeat)},
                                     {"timeSignatureIndex", platform::Value(4)}};
    if (!onsets.empty()) result["onsets"] = platform::Value(numbers(onsets));
    if (!energies.empty()) result["onsetTransitionEnergies"] = platform::Value(numbers(energies));
    song.processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(result);
}

}  // namespace qbtest
