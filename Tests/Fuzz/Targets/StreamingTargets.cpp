#include "Fuzz/Targets/StreamingTargets.h"

#include "Pellucor/streaming/QBCSpotifyPlaylist.h"
#include "Pellucor/streaming/QBCSpotifySession.h"
#include "Pellucor/streaming/QBCSpotifySessionManager.h"
#include "Pellucor/streaming/QBCSpotifyUser.h"
#include "Platform/Foundation/PropertyList.h"

namespace qbfuzz {
namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

Bytes written(const Value& page)
{
    auto data = platform::PropertyList::write(page, platform::PropertyList::Format::binary);
    return data ? data->vector() : Bytes{};
}

std::vector<Bytes> streamingSeeds()
{
    const Value owner(ValueDictionary{{"id", Value("dj")}});
    const Value playlist(ValueDictionary{{"id", Value("p1")}, {"uri", Value("spotify:user:dj:playlist:p1")}, {"name", Value("Peak")}, {"owner", owner}});
    const Value track(ValueDictionary{{"id", Value("t1")},
                                      {"uri", Value("spotify:track:t1")},
                                      {"name", Value("One")},
                                      {"artists", Value(ValueArray{Value(ValueDictionary{{"name", Value("Band")}})})},
                                      {"album", Value(ValueDictionary{{"name", Value("Record")}})},
                                      {"duration_ms", Value(std::int64_t{201300})}});
    // The offset is fixed at 0, so the page claims to be the first however often it is asked for.
    const auto page = [](ValueArray items, std::int64_t total) {
        return Value(ValueDictionary{{"items", Value(std::move(items))}, {"offset", Value(0)}, {"limit", Value(50)}, {"total", Value(total)}});
    };
    // The first page mixes a playlist with a track entry, giving each load one item of its own
    // shape, and its total matches. The second holds one item but claims 3, which invites requests
    // for more.
    return {written(page({playlist, Value(ValueDictionary{{"track", track}})}, 2)), written(page({playlist}, 3))};
}

// Both loads end, with a list or an error, and the same page never keeps one going.
std::string loadPages(std::span<const std::uint8_t> input)
{
    const auto page = platform::PropertyList::read(platform::Data(input.data(), input.size()));
    // Input that is no property list has no page to serve, so the run ends before it touches the
    // shared manager.
    if (!page) return {};
    const platform::Ref<QBCSpotifySessionManager> manager = QBCSpotifySessionManager::sharedManager();
    int requests = 0;
    manager->setTransport([&](const std::string&, const std::string&, const QBCSpotifySessionManager::Parameters&,
                              QBCSpotifySessionManager::Completion completion) {
        // Request 1001 gets an error instead of the page, which gives an endless load a way to
        // stop.
        if (++requests > 1000) return completion(platform::Error("fuzz", 1, "the load did not end"));
        completion(*page);
    });
    const auto user = platform::make<QBCSpotifyUser>("dj", "spotify:user:dj", "DJ", "DE");
    manager->setSession(platform::make<QBCSpotifySession>("access", "refresh", user));
    std::string fault;
    int finished = 0;
    // The transport completes inside the request, so the counts can be read right after the two
    // calls without waiting.
    user->playlists([&](platform::Result<QBCSpotifyUser::Playlists>) { ++finished; });
    platform::make<QBCSpotifyPlaylist>("p1", "spotify:user:dj:playlist:p1", "Peak", "dj")->tracks([&](platform::Result<QBCSpotifyPlaylist::Tracks>) { ++finished; });
    // The request count comes first: a load stopped by the error may still have finished, so the
    // second test alone would miss it.
    if (requests > 1000) fault = "a load asked the same page again and again";
    else if (finished != 2) fault = "a load never ended";
    manager->setSession(nullptr);
    // The transport refers to local variables of this run and must not stay in the manager after
    // they are gone.
    manager->setTransport(nullptr);
    return fault;
}

}  // namespace

std::vector<FuzzTarget> streamingTargets()
{
    return {{"streaming-pages", streamingSeeds, loadPages}};
}

}  // namespace qbfuzz
