/*
 * Checks how the featured group turns a folder tree into a list of videos. Files are written to a
 * temporary folder, the group is told to load it, and the main loop runs until the load has ended.
 * Only then are the resulting objects, and the sections the group's presentation derives from
 * their folders, compared with the tree.
 */
#include "Pellucor/sources/KWTVideosFeaturedVideosGroup.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Pellucor/model/KWCMediaGroupPresentationSection.h"
#include "Pellucor/sources/KWTBundledContentMediaObject.h"
#include "Pellucor/sources/KWTVideosFeaturedVideosGroupPresentation.h"
#include "Pellucor/sources/KWTVideosSource.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Both flags are tested, so a group that holds a list but is still loading does not count as
// finished.
bool featuredLoads(const KWTVideosFeaturedVideosGroup& group)
{
    return qbtest::MainLoopWaiter::runUntil([&] { return group.isLoaded() && !group.isLoading(); });
}

TEST(KWTVideosFeaturedVideosGroupTest, ListsTheMoviesBelowItsFolderFolderByFolder)
{
    const qbtest::TemporaryFolder folder;
    // The names are written out of order, so the sorted result below cannot come from creation
    // order. Four of the eight qualify; the song, the text file, the hidden movie and the movie in
    // a hidden folder must be left out.
    for (const char* name : {"Demo/B/4.mp4", "Demo/A/2.mov", "Demo/A/1.mp4", "Demo/A/3.m4v", "Demo/A/song.mp3", "Demo/.hidden.mp4",
                             "Demo/.Hidden/5.mp4", "Demo/notes.txt"})
        folder.writeFile(name, "movie");
    const auto source = make<qbtest::TestMediaSource>("videos");
    const auto group = make<KWTVideosFeaturedVideosGroup>(source);
    EXPECT_EQ(group->name(), "Featured");
    EXPECT_EQ(group->typeIdentifier(), KWTVideosFeaturedVideosGroupTypeIdentifier);
    EXPECT_EQ(group->identifier(), "");

    group->loadMediaObjectsFromRootFolderURL(URL::fileURL(folder.pathOf("Demo")));
    EXPECT_TRUE(group->isLoading());
    EXPECT_FALSE(group->mediaObjects());
    EXPECT_EQ(group->tasks().size(), 1U);  // asking while it loads starts nothing
    ASSERT_TRUE(featuredLoads(*group));
    std::vector<std::string> paths;
    for (const auto& object : *group->mediaObjects()) {
        EXPECT_NE(dynamic_cast<KWTBundledContentMediaObject*>(object.get()), nullptr);
        EXPECT_EQ(object->mediaSource(), source);
        // Cutting off the root's length leaves paths such as "/A/1.mp4", independent of where the
        // temporary folder lies.
        paths.push_back(object->URL().path().substr(folder.pathOf("Demo").size()));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/A/1.mp4", "/A/2.mov", "/A/3.m4v", "/B/4.mp4"}));

    const auto presentation = dynamicRefCast<KWTVideosFeaturedVideosGroupPresentation>(group->presentation());
    ASSERT_NE(presentation, nullptr);
    ASSERT_TRUE(presentation->sections());
    ASSERT_EQ(presentation->sections()->size(), 2U);
    EXPECT_EQ(presentation->sections()->at(0)->name(), "A");
    // A range is start and length: A covers rows 0 to 2, so B starts at 3.
    EXPECT_EQ(presentation->sections()->at(0)->range(), (KWCRange{0, 3}));
    EXPECT_EQ(presentation->sections()->at(1)->name(), "B");
    EXPECT_EQ(presentation->sections()->at(1)->range(), (KWCRange{3, 1}));
    EXPECT_EQ(presentation->userInterfaceStatusString(), "4 Videos");
}

TEST(KWTVideosFeaturedVideosGroupTest, WithoutFeaturedVideosInTheBundleTheListIsEmpty)
{
    // The tests' bundle ships no featured folder; on-demand resources do not exist here.
    const auto group = make<KWTVideosFeaturedVideosGroup>(make<qbtest::TestMediaSource>("videos"));
    ASSERT_TRUE(group->mediaObjects());
    EXPECT_TRUE(group->mediaObjects()->empty());
    EXPECT_TRUE(group->isLoaded());
    EXPECT_FALSE(group->isLoading());

    const auto missing = make<KWTVideosFeaturedVideosGroup>(make<qbtest::TestMediaSource>("videos"));
    // A folder that does not exist must still end the load, with an empty list rather than none.
    missing->loadMediaObjectsFromRootFolderURL(URL::fileURL("/nonexistent/featured"));
    ASSERT_TRUE(featuredLoads(*missing));
    EXPECT_TRUE(missing->mediaObjects()->empty());
}

}  // namespace
