/*
 * Checks which media sources a new library registers and what they answer with nothing loaded.
 * Sources are looked up by identifier and then cast to see which class stands behind it. The
 * streaming source is also searched, to pin down how its empty result is reported.
 */
#include "Pellucor/model/VQTPellucor.h"

#include "Pellucor/model/KWCMediaObjectSearchResultsGroup.h"
#include "Pellucor/model/KWCMediaSource.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Pellucor/streaming/KWCSpotifySource.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(VQTPellucorTest, RegistersTheStreamingAndTheVideosSourcesOnly)
{
    const auto library = make<VQTPellucor>();
    ASSERT_EQ(library->mediaSources().size(), 2u);
    const auto videos = library->mediaSourceForIdentifier("videos");
    ASSERT_NE(dynamic_cast<KWTVideosSource*>(videos.get()), nullptr);
    EXPECT_EQ(library->mediaSourceForIdentifier("videos"), videos);  // the same object every time
    EXPECT_NE(dynamic_cast<KWCSpotifySource*>(library->mediaSourceForIdentifier("spotify").get()), nullptr);
    // The last two addresses begin with the identifiers of registered sources, and they too find
    // no object.
    for (const char* uri : {"file:///music/a.mp3", "com.apple.iTunes:1234", "spotify:track:1", "videos:itunes:42"})
        EXPECT_EQ(library->mediaObjectForURI(URL::fromString(uri)), nullptr) << uri;
}

TEST(VQTPellucorTest, TheStreamingSourceReportsItsEmptyResultsOnceUnfinished)
{
    const auto library = make<VQTPellucor>();
    const auto spotify = library->mediaSourceForIdentifier(KWCMediaSourceSpotifyIdentifier);
    EXPECT_EQ(spotify->identifier(), "spotify");
    const auto groups = spotify->groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.begin()->first, KWCSpotifyPlaylistsGroupTypeIdentifier);
    EXPECT_EQ(spotify->mediaGroupForIdentifier("playlists"), nullptr);
    // Read as soon as the search returns, so the callback has to run exactly once within the call,
    // not later from the main loop.
    int calls = 0;
    spotify->searchMediaObjects("blue monday", [&](const std::string& query, bool finished,
                                                   const std::optional<Error>& error, const Ref<KWCMediaGroup>& results) {
        ++calls;
        EXPECT_EQ(query, "blue monday");
        // The only report says the search is not finished, although no other follows before the
        // call returns.
        EXPECT_FALSE(finished);
        EXPECT_FALSE(error.has_value());
        ASSERT_NE(dynamic_cast<KWCMediaObjectSearchResultsGroup*>(results.get()), nullptr);
        // Accepts both a group without a list and one whose list is empty.
        EXPECT_FALSE(results->mediaObjects().has_value() && !results->mediaObjects()->empty());
        EXPECT_EQ(results->source(), spotify);
    });
    EXPECT_EQ(calls, 1);
}

}  // namespace
