/*
 * Runs the iTunes videos group against a real indexed library of two songs and one music video.
 * The group builds filter predicates from its media type and the hiding setting, queries the
 * library with them and publishes the matches when the main loop runs. The tests follow a change
 * of the setting before and after the first load, then look a video up through the videos source.
 * The library has to be set on the group before its media objects are first asked for.
 */
#include "Pellucor/sources/KWTVideosiTunesVideosGroup.h"

#include "Pellucor/sources/KWCiTunesSource.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Pellucor/sources/KWTVideosiTunesVideosGroupPresentation.h"
#include "Pellucor/sources/VQMediaQueryDataSource.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Media/MediaItem.h"
#include "Platform/Media/MediaQuery.h"
#include "Support/IndexedMediaLibrary.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

/// Two songs and a music video, indexed once for the binary.
const Ref<MediaLibrary>& musicVideoLibrary()
{
    const auto titled = [](const char* title) { return qbtest::TaggedAudioFiles::Tags{title, "Ana", "Crates", "House", "", 2000, 1}; };
    // The index stays for the binary's life.
    static const auto* indexed = new qbtest::IndexedMediaLibrary(
        {{"Music/song.mp3", titled("Song")}, {"Music/tune.flac", titled("Tune")}, {"Music/Clips/clip.mp4", titled("Clip")}});
    return indexed->library();
}

class KWTVideosiTunesVideosGroupTest : public ::testing::Test {
protected:
    // The setting lives in the standard defaults, so it is cleared before a test as well as after:
    // a value left from elsewhere would change the number of predicates.
    void SetUp() override { Defaults::standard().removeObjectForKey(VQMediaHideiTunesMatchItemsKey); }
    void TearDown() override { Defaults::standard().removeObjectForKey(VQMediaHideiTunesMatchItemsKey); }

    // Missing predicates count as zero, so a failed expectation reports a number instead of
    // dereferencing nothing.
    static std::size_t predicateCount(const KWTVideosiTunesVideosGroup& group)
    {
        return group.filterPredicates() ? group.filterPredicates()->size() : 0;
    }
};

TEST_F(KWTVideosiTunesVideosGroupTest, QueriesTheLibrarysVideosAndReRunsAtOnceWhenTheHidingSettingTurns)
{
    const auto source = make<KWCiTunesSource>();
    const auto group = make<KWTVideosiTunesVideosGroup>(source);
    group->setMediaLibrary(musicVideoLibrary());
    EXPECT_EQ(group->identifier(), "com.apple.itunes.videos");
    EXPECT_EQ(group->typeIdentifier(), KWTVideosiTunesVideosGroupTypeIdentifier);
    EXPECT_EQ(group->name(), "iTunes");
    EXPECT_EQ(group->groupingType(), 0);
    ASSERT_EQ(predicateCount(*group), 1U);
    EXPECT_EQ(group->filterPredicates()->front(),
              MediaPropertyPredicate::equal(MediaItem::kPropertyMediaType.name(), Value(MediaItem::kMediaTypeAnyVideo)));
    // Before the first load the setting only changes the predicates.
    Defaults::standard().setBoolForKey(true, VQMediaHideiTunesMatchItemsKey);
    // Hiding adds a second predicate behind the media type, which is why the checks use front()
    // for the type and back() for the cloud flag.
    ASSERT_EQ(predicateCount(*group), 2U);
    EXPECT_EQ(group->filterPredicates()->back(), MediaPropertyPredicate::equal(MediaItem::kPropertyIsCloudItem.name(), Value(false)));
    EXPECT_EQ(group->queryOperation(), nullptr);

    // Asking for the objects starts the first load, so nothing is there yet and the wait below has
    // something to wait for.
    EXPECT_FALSE(group->mediaObjects());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return group->isLoaded() && !group->isLoading(); }));
    // The media type predicate removes both songs. The clip is a local file and so passes the
    // cloud predicate too.
    ASSERT_EQ(group->mediaObjects()->size(), 1U);
    EXPECT_EQ(group->mediaObjects()->front()->name(), "Clip");
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(group->mediaObjects()->front()->identifier().rfind("itunes:", 0), 0U);

    // Holding the old operation keeps it alive, so a new one cannot get the same address and the
    // comparison below is meaningful.
    const Ref<Operation> loaded = group->queryOperation();
    Defaults::standard().setBoolForKey(false, VQMediaHideiTunesMatchItemsKey);
    EXPECT_EQ(predicateCount(*group), 1U);
    EXPECT_NE(group->queryOperation(), loaded);
    // The query was restarted inside the setting's change, before the main loop has run again.
    EXPECT_TRUE(group->isLoading());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !group->isLoading(); }));
    EXPECT_EQ(group->mediaObjects()->size(), 1U);
    const auto presentation = dynamicRefCast<KWTVideosiTunesVideosGroupPresentation>(group->presentation());
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->userInterfaceStatusString(), "1 Video");
}

TEST_F(KWTVideosiTunesVideosGroupTest, TheVideosSourceFindsAStoredMusicVideoOnceItsGroupHasLoaded)
{
    const auto videos = make<KWTVideosSource>();
    // The raw pointer stays usable because the source keeps its groups, and videos lives to the
    // end of the test.
    auto* itunes = dynamic_cast<KWTVideosiTunesVideosGroup*>(videos->groups().at(std::string(KWTVideosiTunesVideosGroupTypeIdentifier)).get());
    ASSERT_NE(itunes, nullptr);
    itunes->setMediaLibrary(musicVideoLibrary());
    // The persistent ID is not known in advance, so a separate query on the same library supplies
    // it for the identifier.
    const auto query = make<MediaQuery>(std::vector{MediaPropertyPredicate::equal("mediaType", Value(MediaItem::kMediaTypeAnyVideo))},
                                        musicVideoLibrary());
    ASSERT_EQ(query->items().size(), 1U);
    const std::string uri = "videos:itunes:" + std::to_string(query->items().front()->persistentID());
    EXPECT_EQ(videos->mediaObjectForIdentifier(uri), nullptr);  // not loaded yet: the asking starts it
    EXPECT_TRUE(itunes->isLoading());
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return itunes->isLoaded() && !itunes->isLoading(); }));
    // The same identifier that missed before now matches, because the source strips "videos:" and
    // the loaded objects carry the "itunes:" form.
    const auto found = videos->mediaObjectForIdentifier(uri);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name(), "Clip");
    EXPECT_EQ(found->mediaSource(), videos);
}

}  // namespace
