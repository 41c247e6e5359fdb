/*
 * Feeds mutated property lists through the track factory and back. The seed builder archives a
 * streaming track, adds hand-written dictionaries beside it and writes them as one binary list.
 * The fuzz body parses its input, turns each element into a track and archives again whatever
 * track came back. It compares nothing and returns no fault text, so a finding can only come from
 * those calls failing themselves.
 */
#include "Fuzz/Targets/TrackArchiveTargets.h"

#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJSpotifyMediaObjectTrack.h"
#include "Classes/tracks/QBTrackFactory.h"

#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/QBCSpotifyTrack.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/PropertyList.h"

namespace qbfuzz {
namespace {

// A list that cannot be written becomes an empty seed.
Bytes written(const platform::ValueArray& archives)
{
    auto data = platform::PropertyList::write(platform::Value(archives), platform::PropertyList::Format::binary);
    return data ? data->vector() : Bytes{};
}

std::vector<Bytes> trackArchiveSeeds()
{
    auto spotifyTrack = platform::make<QBCSpotifyTrack>();
    spotifyTrack->identifier = "1";
    spotifyTrack->uri = "spotify:track:1";
    spotifyTrack->name = "Intro";
    spotifyTrack->durationMilliseconds = 201260;
    const auto streaming = DJSpotifyMediaObjectTrack::trackWithMediaObject(
        platform::Value(platform::make<KWCSpotifyMediaObject>(spotifyTrack, nullptr)));
    platform::ValueArray archives;
    // Skipped when the factory call gave no track, because archivedTrack takes a reference.
    if (streaming) archives.emplace_back(QBTrackFactory::archivedTrack(*streaming));
    archives.emplace_back(platform::ValueDictionary{{"Persistent ID", platform::Value("1F2E")},
                                                    {"Name", platform::Value("Song")},
                                                    {"Duration", platform::Value(201.5)}});
    archives.emplace_back(platform::ValueDictionary{{"Persistent ID", platform::Value("videos:photos:AB-12")}});
    archives.emplace_back(platform::ValueDictionary{{"Persistent ID", platform::Value("file:file:///nowhere/a.mp3")},
                                                    {"URL Bookmark Data", platform::Value(platform::Data::fromString("x"))}});
    archives.emplace_back(platform::ValueDictionary{{"filename", platform::Value("Nothing.wav")}});
    return {written(archives)};
}

// Whatever comes back is a track that archives again.
std::string restoreTracks(std::span<const std::uint8_t> input)
{
    const auto list = platform::PropertyList::read(platform::Data(input.data(), input.size()));
    if (!list) return {};
    // A root that is not an array is wrapped as a single element, so a mutation that loses the
    // outer array still reaches the factory.
    const platform::ValueArray archives = list->isArray() ? list->asArray() : platform::ValueArray{*list};
    for (const platform::Value& archive : archives) {
        const platform::Ref<QBTrack> track = QBTrackFactory::trackForMediaObject(archive);
        if (track) (void)QBTrackFactory::archivedTrack(*track);
    }
    return {};
}

}  // namespace

std::vector<FuzzTarget> trackArchiveTargets()
{
    return {{"track-archive", trackArchiveSeeds, restoreTracks}};
}

}  // namespace qbfuzz
