/*
 * Checks how the videos source routes an identifier to a video. The source's own prefixes are
 * stripped, what remains selects a group type, and the video is then looked up by the stripped
 * identifier in the group registered under that type. The routing is tested as a table on static
 * functions, the lookup with hand-made groups, and the default groups with their classes and
 * presentations.
 */
#include "Pellucor/sources/KWTVideosSource.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Pellucor/sources/KWTVideosFeaturedVideosGroup.h"
#include "Pellucor/sources/KWTVideosFeaturedVideosGroupPresentation.h"
#include "Pellucor/sources/KWTVideosPhotosVideosGroup.h"
#include "Pellucor/sources/KWTVideosPhotosVideosGroupPresentation.h"
#include "Pellucor/sources/KWTVideosiTunesVideosGroup.h"
#include "Pellucor/sources/KWTVideosiTunesVideosGroupPresentation.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An empty group means that no group type matches, which is a valid outcome and not an error.
struct RouteCase {
    const char* identifier;
    const char* stripped;
    std::string_view group;
};

class KWTVideosSourceRouteTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(KWTVideosSourceRouteTest, TakesOffItsOwnPrefixesAndPicksTheGroupByWhatRemains)
{
    // The stripped text, not the original identifier, is passed on to pick the group, in the same
    // two steps as the test's name describes.
    const std::string stripped = KWTVideosSource::strippedIdentifier(GetParam().identifier);
    EXPECT_EQ(stripped, GetParam().stripped);
    EXPECT_EQ(KWTVideosSource::groupTypeForIdentifier(stripped), GetParam().group);
}

// Stripping repeats, so "videos:videos:itunes:42" loses both prefixes, but it works only at the
// front: "file:videos:itunes:1" stays whole and matches no group. An unknown scheme such as
// "spotify:" is still stripped of "videos:" but gets no group either.
INSTANTIATE_TEST_SUITE_P(
    Table, KWTVideosSourceRouteTest,
    ::testing::Values(RouteCase{"videos:itunes:42", "itunes:42", KWTVideosiTunesVideosGroupTypeIdentifier},
                      RouteCase{"itunes:42", "itunes:42", KWTVideosiTunesVideosGroupTypeIdentifier},
                      RouteCase{"videos:videos:itunes:42", "itunes:42", KWTVideosiTunesVideosGroupTypeIdentifier},
                      RouteCase{"videos:bundle:/Demo/a.mov", "bundle:/Demo/a.mov", KWTVideosFeaturedVideosGroupTypeIdentifier},
                      RouteCase{"videos:photos:AB/L0/001", "photos:AB/L0/001", KWTVideosPhotosVideosGroupTypeIdentifier},
                      RouteCase{"videos:spotify:track:1", "spotify:track:1", {}},
                      RouteCase{"file:videos:itunes:1", "file:videos:itunes:1", {}}));

TEST(KWTVideosSourceTest, FindsTheVideoInTheGroupItsIdentifierNames)
{
    const auto source = make<KWTVideosSource>();
    EXPECT_EQ(source->identifier(), "videos");
    // Replaces the source's groups with none, so the next lookup has a type but no group to
    // search.
    source->setGroups({});
    EXPECT_EQ(source->mediaObjectForIdentifier("videos:itunes:42"), nullptr);  // no group of that kind

    const auto itunes = qbtest::makeGroup("com.apple.itunes.videos", std::string(KWTVideosiTunesVideosGroupTypeIdentifier));
    const auto wanted = qbtest::makeObject("itunes:42");
    // The wanted object is second, so returning just the first entry of the right group would
    // fail.
    itunes->setMediaObjects(KWCMediaObjectArray{qbtest::makeObject("itunes:41"), wanted});
    source->setGroups({{std::string(KWTVideosiTunesVideosGroupTypeIdentifier), itunes}});
    for (const char* identifier : {"videos:itunes:42", "itunes:42", "videos:videos:itunes:42"})
        EXPECT_EQ(source->mediaObjectForIdentifier(identifier), wanted) << identifier;
    // Two different misses: here the group exists but holds no such video, while the next
    // identifier names a type that has no group.
    EXPECT_EQ(source->mediaObjectForIdentifier("videos:itunes:43"), nullptr);
    EXPECT_EQ(source->mediaObjectForIdentifier("videos:photos:42"), nullptr);
}

TEST(KWTVideosSourceTest, MakesItsThreeGroupsOnceEachWithItsPresentation)
{
    const auto source = make<KWTVideosSource>();
    // Classes are held by reference to their class info and compared by address below, so a group
    // of a derived class would not pass.
    const struct {
        std::string_view type;
        const ClassInfo& group;
        const char* name;
        const ClassInfo& presentation;
    } expected[] = {
        {KWTVideosFeaturedVideosGroupTypeIdentifier, KWTVideosFeaturedVideosGroup::staticClassInfo(), "Featured",
         KWTVideosFeaturedVideosGroupPresentation::staticClassInfo()},
        {KWTVideosiTunesVideosGroupTypeIdentifier, KWTVideosiTunesVideosGroup::staticClassInfo(), "iTunes",
         KWTVideosiTunesVideosGroupPresentation::staticClassInfo()},
        {KWTVideosPhotosVideosGroupTypeIdentifier, KWTVideosPhotosVideosGroup::staticClassInfo(), "My Videos",
         KWTVideosPhotosVideosGroupPresentation::staticClassInfo()},
    };
    const auto groups = source->groups();
    ASSERT_EQ(groups.size(), 3U);
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.type);
        // Looked up by type rather than by position, so the test does not depend on the order of
        // the groups.
        const auto found = groups.find(entry.type);
        ASSERT_NE(found, groups.end());
        EXPECT_EQ(&found->second->classInfo(), &entry.group);
        EXPECT_EQ(found->second->typeIdentifier(), entry.type);
        EXPECT_EQ(found->second->name(), entry.name);
        EXPECT_EQ(found->second->source(), source);
        // The presentation class is read through the mutable group type, hence the cast, and a
        // failed cast must stop the test before the pointer is used.
        const auto* mutableGroup = dynamic_cast<const KWCMutableMediaGroup*>(found->second.get());
        ASSERT_NE(mutableGroup, nullptr);
        EXPECT_EQ(mutableGroup->presentationClass(), &entry.presentation);
    }
    // Asking a second time must give the very same group object, since a newly made one would have
    // lost its loaded list.
    EXPECT_EQ(source->groups().at(std::string(KWTVideosPhotosVideosGroupTypeIdentifier)), groups.at(std::string(KWTVideosPhotosVideosGroupTypeIdentifier)));
}

}  // namespace
