/*
 * Loads playlists and their tracks from a fake web API that records each request, and checks both
 * what was asked and what the groups then hold. Reading childGroups() or mediaObjects() starts a
 * load when one is needed. The fake normally answers before that read returns, so no run loop is
 * involved; with holding set, the answer waits for deliver() and a test can look at a load under
 * way. Signing in and out on the fake decides whether a group may ask at all. The last test checks
 * which JSON is accepted as a playlist, track or user.
 */
#include "Pellucor/streaming/KWCSpotifyPlaylistsGroup.h"

#include "Pellucor/streaming/KWCSpotifyMediaObject.h"
#include "Pellucor/streaming/KWCSpotifyPlaylistGroup.h"
#include "Pellucor/streaming/KWCSpotifySource.h"
#include "Pellucor/streaming/QBCSpotifyUser.h"
#include "Support/FakeSpotifyWebAPI.h"

#include <gtest/gtest.h>

namespace {

using platform::Ref;
using platform::Value;
using platform::ValueArray;
using qbtest::FakeSpotifyWebAPI;

constexpr const char* kPlaylistsPath = "/v1/users/dj/playlists";

// The starred list counts as the first, so the others are numbered from 1: playlists(60) ends with
// p59. A count of 0 would still give the starred list.
ValueArray playlists(int count)
{
    ValueArray items{FakeSpotifyWebAPI::playlist("starred", "Starred")};
    for (int index = 1; index < count; ++index) items.push_back(FakeSpotifyWebAPI::playlist("p" + std::to_string(index), "List " + std::to_string(index)));
    return items;
}

// Numbered from 0, so tracks(120) ends with t119.
ValueArray tracks(int count)
{
    ValueArray items;
    for (int index = 0; index < count; ++index) items.push_back(FakeSpotifyWebAPI::trackEntry("t" + std::to_string(index), "Song " + std::to_string(index)));
    return items;
}

class KWCSpotifyPlaylistsGroupTest : public ::testing::Test {
protected:
    // Declared before source, so the fake is in place when the source is made and is still there
    // when the source is destroyed.
    FakeSpotifyWebAPI api;
    const Ref<KWCSpotifySource> source = platform::make<KWCSpotifySource>();

    // The cast gives null if the source holds a group of another class under this identifier.
    Ref<KWCSpotifyPlaylistsGroup> playlistsGroup()
    {
        return platform::dynamicRefCast<KWCSpotifyPlaylistsGroup>(source->groups().at(std::string(KWCSpotifyPlaylistsGroupTypeIdentifier)));
    }
};

TEST_F(KWCSpotifyPlaylistsGroupTest, TheFirstReaderLoadsEveryPageOfTheUsersPlaylists)
{
    // Sixty lists exceed the page size of 50, so a full load takes two requests, for 50 and then
    // 10.
    api.setList(kPlaylistsPath, playlists(60));
    const Ref<KWCSpotifyPlaylistsGroup> group = playlistsGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->identifier(), "com.spotify.Playlists:com.spotify.Playlists");
    EXPECT_EQ(group->typeIdentifier(), "com.spotify.Playlists");

    const auto& children = group->childGroups();
    ASSERT_TRUE(children.has_value());
    ASSERT_EQ(children->size(), 60u);
    ASSERT_EQ(api.requests().size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(api.requests()[index].path, kPlaylistsPath);
        EXPECT_EQ(api.requests()[index].parameters.at("limit"), "50");
    }
    // The first page is asked for without an offset; the second starts at 50, just after the last
    // list of the first.
    EXPECT_EQ(api.requests()[0].parameters.count("offset"), 0u);
    EXPECT_EQ(api.requests()[1].parameters.at("offset"), "50");

    // The starred list gets a type of its own, although it arrives in the same answer as the
    // others.
    EXPECT_EQ((*children)[0]->typeIdentifier(), "com.spotify.StarredPlaylist");
    EXPECT_EQ((*children)[0]->name(), "Starred");
    EXPECT_EQ((*children)[59]->typeIdentifier(), "com.spotify.Playlist");
    // The identifier is the group's type, a colon and the playlist's URI.
    EXPECT_EQ((*children)[59]->identifier(), "com.spotify.Playlist:spotify:user:dj:playlist:p59");
    EXPECT_EQ((*children)[59]->name(), "List 59");
    EXPECT_EQ((*children)[59]->source(), source);
    EXPECT_TRUE(group->isLoaded());
    EXPECT_FALSE(group->isLoading());
    EXPECT_FALSE(group->error().has_value());
}

TEST_F(KWCSpotifyPlaylistsGroupTest, ALoadUnderWayIsNotStartedTwice)
{
    api.setList(kPlaylistsPath, playlists(3));
    // Keeps the answer back, so that the group stays in the middle of its load for the checks
    // below.
    api.holding = true;
    const Ref<KWCSpotifyPlaylistsGroup> group = playlistsGroup();
    EXPECT_FALSE(group->childGroups().has_value());
    EXPECT_TRUE(group->isLoading());
    // Neither this explicit load nor the read after it may send another request while the first is
    // open.
    group->loadChildGroups();
    EXPECT_FALSE(group->childGroups().has_value());
    EXPECT_EQ(api.requests().size(), 1u);
    // Counting starts after the load has begun, so the changes counted come with the answer. More
    // than one notice is accepted.
    int changes = 0;
    const platform::Observation observation =
        group->observe(KWCMediaGroup::kChildGroups.name(), platform::Observe::none, [&](const platform::Change&) { ++changes; });
    ASSERT_TRUE(api.deliver());
    EXPECT_GE(changes, 1);
    ASSERT_TRUE(group->childGroups().has_value());
    EXPECT_EQ(group->childGroups()->size(), 3u);
    EXPECT_FALSE(group->isLoading());
}

TEST_F(KWCSpotifyPlaylistsGroupTest, WithoutASessionNothingIsAskedAndSigningInLoadsOnTheNextRead)
{
    api.setList(kPlaylistsPath, playlists(2));
    api.signOut();
    const Ref<KWCSpotifyPlaylistsGroup> group = playlistsGroup();
    EXPECT_FALSE(group->childGroups().has_value());
    // Without a session the read must not reach the service at all, not even to be refused.
    EXPECT_TRUE(api.requests().empty());
    EXPECT_FALSE(group->isLoaded());

    api.signIn();
    // Signing in does not need to push anything to the group: since it is still not loaded, this
    // read starts the load.
    ASSERT_TRUE(group->childGroups().has_value());
    EXPECT_EQ(group->childGroups()->size(), 2u);

    // Another user's lists are not kept after signing out.
    api.signOut();
    EXPECT_FALSE(group->childGroups().has_value());
    EXPECT_FALSE(group->isLoaded());
    // The one request is from the read while signed in; the reads before and after it asked for
    // nothing.
    EXPECT_EQ(api.requests().size(), 1u);
}

TEST_F(KWCSpotifyPlaylistsGroupTest, AnAnswerForTheUserSignedOutMeanwhileIsDropped)
{
    api.setList(kPlaylistsPath, playlists(2));
    api.holding = true;
    const Ref<KWCSpotifyPlaylistsGroup> group = playlistsGroup();
    // Read for its side effect of starting the load; the answer is held back.
    group->childGroups();
    api.signOut();
    // Signing out ends the load straight away, without waiting for the answer still on its way.
    EXPECT_FALSE(group->isLoading());
    // The late answer does reach the group's side, as the true result shows. It belongs to a user
    // who has left, so accepting it would show that user's lists.
    ASSERT_TRUE(api.deliver());
    EXPECT_FALSE(group->childGroups().has_value());
    EXPECT_FALSE(group->isLoaded());
}

TEST_F(KWCSpotifyPlaylistsGroupTest, AFailedLoadKeepsItsErrorAndNoChildren)
{
    api.failPath(kPlaylistsPath);
    const Ref<KWCSpotifyPlaylistsGroup> group = playlistsGroup();
    EXPECT_FALSE(group->childGroups().has_value());
    // The error is what tells a failed load from one that never began, because both leave the
    // group neither loaded nor loading.
    ASSERT_TRUE(group->error().has_value());
    EXPECT_EQ(group->error()->code(), 500);
    EXPECT_FALSE(group->isLoaded());
    EXPECT_FALSE(group->isLoading());
}

TEST_F(KWCSpotifyPlaylistsGroupTest, APlaylistLoadsItsTracksInTheUsersMarket)
{
    struct Case {
        Value playlist;
        const char* path;
    };
    // Three shapes of path: an ordinary list by its ID, the starred list without one, and an owner
    // whose name must be percent-encoded. In "a/b c%" the slash becomes %2F, the space %20 and the
    // percent sign %25. Left as it is, the slash would split the name into two path segments.
    const Case cases[] = {
        {FakeSpotifyWebAPI::playlist("p1", "Peak"), "/v1/users/dj/playlists/p1/tracks"},
        {FakeSpotifyWebAPI::playlist("starred", "Starred"), "/v1/users/dj/starred/tracks"},
        {FakeSpotifyWebAPI::playlist("p2", "Odd owner", "a/b c%"), "/v1/users/a%2Fb%20c%25/playlists/p2/tracks"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.path);
        api.setList(one.path, tracks(120));
        // The fake keeps the requests of earlier cases, so this case's requests are found relative
        // to the count so far.
        const std::size_t asked = api.requests().size();
        const auto group = platform::make<KWCSpotifyPlaylistGroup>(QBCSpotifyPlaylist::playlistWithDictionary(one.playlist), source);
        int loadedNotices = 0;
        // Set up before the first read, because that read loads everything before it returns and a
        // later observer would miss the notice.
        const platform::Observation observation =
            group->observe(KWCMediaGroup::kLoaded.name(), platform::Observe::none, [&](const platform::Change&) { ++loadedNotices; });
        const auto& objects = group->mediaObjects();
        ASSERT_TRUE(objects.has_value());
        ASSERT_EQ(objects->size(), 120u);
        // Two pages are fetched but loaded changes once, so observers are not told of a
        // half-filled list.
        EXPECT_EQ(loadedNotices, 1);
        EXPECT_TRUE(group->isLoaded());
        // At 100 tracks a page, 120 tracks take two requests, the second from offset 100.
        ASSERT_EQ(api.requests().size(), asked + 2);
        const auto& first = api.requests()[asked];
        EXPECT_EQ(first.path, one.path);
        EXPECT_EQ(first.parameters.at("limit"), "100");
        EXPECT_EQ(first.parameters.at("market"), "DE");
        EXPECT_EQ(api.requests()[asked + 1].parameters.at("offset"), "100");
        // Track 119 is the last one and comes from the second page, so this also shows that the
        // pages were joined in order.
        const auto* object = dynamic_cast<KWCSpotifyMediaObject*>((*objects)[119].get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->identifier(), "spotify:track:t119");
        EXPECT_EQ(object->name(), "Song 119");
        // Several artists are joined into one text with a comma and a space.
        EXPECT_EQ(object->spotifyTrack()->consolidatedArtists, "Band, Guest");
        EXPECT_EQ(object->spotifyTrack()->albumName, "Record");
        EXPECT_EQ(object->spotifyTrack()->durationMilliseconds, 201300);
        EXPECT_EQ(object->mediaSource(), source);
    }
}

TEST_F(KWCSpotifyPlaylistsGroupTest, APlaylistWithoutASessionKeepsWhatItHoldsAndAFailureIsReported)
{
    api.setList("/v1/users/dj/playlists/p1/tracks", tracks(2));
    const auto group = platform::make<KWCSpotifyPlaylistGroup>(QBCSpotifyPlaylist::playlistWithDictionary(FakeSpotifyWebAPI::playlist("p1", "Peak")), source);
    ASSERT_EQ(group->mediaObjects()->size(), 2u);
    api.signOut();
    // With no session the call returns without asking and keeps the two tracks. The group of all
    // playlists differs here: it drops its children on signing out.
    group->loadMediaObjects();
    EXPECT_EQ(group->mediaObjects()->size(), 2u);
    EXPECT_EQ(api.requests().size(), 1u);

    api.signIn();
    api.failPath("/v1/users/dj/playlists/p1/tracks");
    // An explicit load asks again even though the group already holds tracks, and its failure
    // turns loaded back to false.
    group->loadMediaObjects();
    ASSERT_TRUE(group->error().has_value());
    EXPECT_EQ(group->error()->code(), 500);
    EXPECT_FALSE(group->isLoaded());
    EXPECT_FALSE(group->isLoading());
}

TEST(QBCSpotifyObjectsTest, ObjectsOfTheServiceNeedTheirIdentity)
{
    using platform::ValueDictionary;
    const Value owner(ValueDictionary{{"id", Value("dj")}});
    struct Case {
        const char* name;
        Value json;
        bool made;
    };
    // After the whole playlist, the cases leave out one required part at a time: ID, URI and
    // owner. A numeric ID is refused and not turned into text, and so is a value that is no
    // dictionary.
    const Case playlistCases[] = {
        {"whole", FakeSpotifyWebAPI::playlist("p1", "Peak"), true},
        {"no id", Value(ValueDictionary{{"uri", Value("spotify:user:dj:playlist:p1")}, {"owner", owner}}), false},
        {"no uri", Value(ValueDictionary{{"id", Value("p1")}, {"owner", owner}}), false},
        {"no owner", Value(ValueDictionary{{"id", Value("p1")}, {"uri", Value("spotify:user:dj:playlist:p1")}}), false},
        {"id of another kind", Value(ValueDictionary{{"id", Value(12)}, {"uri", Value("spotify:user:dj:playlist:p1")}, {"owner", owner}}), false},
        {"no object", Value("p1"), false},
    };
    for (const Case& one : playlistCases) EXPECT_EQ(static_cast<bool>(QBCSpotifyPlaylist::playlistWithDictionary(one.json)), one.made) << one.name;

    // A track entry wraps the track itself, hence the lookup of "track". Having a URI is not
    // enough: one that names a local file is refused.
    const Case trackCases[] = {
        {"whole", FakeSpotifyWebAPI::trackEntry("t1", "Song")["track"], true},
        {"a local file's URI", Value(ValueDictionary{{"uri", Value("file:///a.mp3")}}), false},
        {"null", Value::null(), false},
    };
    for (const Case& one : trackCases) EXPECT_EQ(static_cast<bool>(QBCSpotifyTrack::trackWithDictionary(one.json)), one.made) << one.name;

    const Ref<QBCSpotifyUser> user = QBCSpotifyUser::userWithDictionary(Value(ValueDictionary{{"id", Value("dj")}}));
    ASSERT_TRUE(user);
    // The dictionary has no display name, so the ID takes its place. The reverse does not work: a
    // display name without an ID makes no user.
    EXPECT_EQ(user->displayName(), "dj");
    EXPECT_FALSE(QBCSpotifyUser::userWithDictionary(Value(ValueDictionary{{"display_name", Value("DJ")}})));
}

}  // namespace
