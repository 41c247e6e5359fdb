// Restoring the tracks a stored list keeps: 10,000 track archives read from one property
// list and made into tracks, half music-library archives (stored keys only), half streaming
// archives (an archived object each).
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJSpotifyMediaObjectTrack.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/QBCSpotifyTrack.h"
#include "Platform/Foundation/PropertyList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Even positions become plain dictionaries and odd ones archived streaming tracks, so 10,000
// tracks give 5,000 of each, interleaved.
platform::Data storedList(std::int64_t tracks)
{
    platform::ValueArray archives;
    for (std::int64_t i = 0; i < tracks; ++i) {
        if (i % 2 == 0) {
            // Names differ per track while artists repeat after 97 and durations after 120: track
            // 100 gets "Artist 3" and 280.0.
            archives.emplace_back(platform::ValueDictionary{{"Persistent ID", platform::Value(std::to_string(0x1F2E3D4C + i))},
                                                            {"Name", platform::Value("Track " + std::to_string(i))},
                                                            {"Artist", platform::Value("Artist " + std::to_string(i % 97))},
                                                            {"Duration", platform::Value(180.0 + static_cast<double>(i % 120))}});
            continue;
        }
        auto spotifyTrack = platform::make<QBCSpotifyTrack>();
        spotifyTrack->identifier = std::to_string(i);
        spotifyTrack->uri = "spotify:track:" + spotifyTrack->identifier;
        spotifyTrack->name = "Stream " + std::to_string(i);
        spotifyTrack->durationMilliseconds = 200000 + i;
        const auto track = DJSpotifyMediaObjectTrack::trackWithMediaObject(
            platform::Value(platform::make<KWCSpotifyMediaObject>(spotifyTrack, nullptr)));
        // The archive comes from the same factory that restores it in the timed loop, so its
        // layout is the factory's own and not one spelled out here.
        archives.emplace_back(QBTrackFactory::archivedTrack(*track));
    }
    auto data = platform::PropertyList::write(platform::Value(std::move(archives)), platform::PropertyList::Format::binary);
    // Moves the bytes out of the result; a failed write answers empty data.
    return data ? std::move(*data) : platform::Data();
}

void restoreTrackArchives(benchmark::State& state)
{
    // Making the tracks and archiving them stays outside the timing.
    const platform::Data stored = storedList(state.range(0));
    for (auto _ : state) {
        // Parsing the list is part of each pass, so the time covers both decoding the property
        // list and making the tracks. The list must outlive the loop below, which refers to its
        // elements.
        const auto list = platform::PropertyList::read(stored);
        std::size_t made = 0;
        for (const platform::Value& archive : list->asArray())
            if (QBTrackFactory::trackForMediaObject(archive)) ++made;
        // The count starts again at zero on each pass and takes in only archives that gave a
        // track; using it here keeps the optimiser from discarding it.
        benchmark::DoNotOptimize(made);
    }
    // One item is one archive, of either kind, so the rate is an average over the even mix.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(restoreTrackArchives)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
