// Goes through quib's start-up for its data folder and then saves one track's analysis over
// and over through the analysis store, so that a test can kill it at any instant and check
// what the next start finds. Reports on stdout, one line each:
//   "loaded <n> consistent|inconsistent"  the generation found at start (0: none)
//   "saved <n>"                            generation n was saved
// It starts saving once it has read a byte on stdin, and ends when stdin closes first.
// Ends with status 1 when the container cannot be made.
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJProcessingDataManager.h"
#include "Classes/tracks/DJProcessingUtils.h"

#include "KilledHelperProcess.h"
#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Log.h"

#include <string>

namespace {

constexpr std::int64_t kMostGenerations = 1'000'000;  // a bound, should nobody stop it

class DurabilityTrack final : public QBTrack {
public:
    DurabilityTrack()
    {
        setAttribute(kNameKey, platform::Value("Killed Mid-Save"));
        setAttribute(kArtistKey, platform::Value("Durability"));
        setAttribute(kDurationKey, platform::Value(300.0));
    }
    platform::URL URL() const override { return {}; }
    void setURL(const platform::URL&) override {}
};

// Entries of every packing kind, each holding its generation: a torn or mixed file shows.
platform::ValueDictionary resultFor(std::int64_t generation)
{
    platform::ValueArray beats;
    for (int beat = 0; beat < 600; ++beat)
        beats.emplace_back(static_cast<float>(generation % 1000) + 0.5f * static_cast<float>(beat));
    platform::Data wave(std::vector<std::uint8_t>(8192, static_cast<std::uint8_t>(generation)));
    return {{"beatGridInfo", platform::ValueDictionary{{"bpm", static_cast<float>(60 + generation % 120)},
                                                       {"beats", beats},
                                                       {"generation", generation},
                                                       {"version", 4}}},
            {"keyInfo", platform::ValueDictionary{{"keyIndex", static_cast<int>(generation % 24)},
                                                  {"generation", generation},
                                                  {"version", 1}}},
            {"waveInfo", platform::ValueDictionary{{"lowRateWaveSamples", wave}, {"generation", generation}, {"version", 4}}}};
}

}  // namespace

int main()
{
    if (!killedhelper::start()) return 1;
    const auto track = platform::make<DurabilityTrack>();
    std::int64_t generation = 0;
    bool consistent = true;
    if (auto stored = DJProcessingDataManager::readProcessingResultForTrack(*track)) {
        const platform::ValueDictionary found = DJProcessingUtils::convertSavedProcessingResult(std::move(*stored));
        if (const auto entry = found.find("keyInfo"); entry != found.end())
            generation = entry->second["generation"].toInt64();
        consistent = found == resultFor(generation);
    }
    killedhelper::report("loaded " + std::to_string(generation) + (consistent ? " consistent" : " inconsistent"));
    char go;
    if (::read(STDIN_FILENO, &go, 1) != 1)
        return 0;
    for (std::int64_t next = generation + 1; next < generation + kMostGenerations; ++next) {
        DJProcessingDataManager::saveProcessingResult(resultFor(next), track.get());
        killedhelper::report("saved " + std::to_string(next));
    }
    return 0;
}
