/*
 * Checks how the three videos presentations turn a media group into rows, sections, status text
 * and sort orders. Small groups are built in memory from literal rows and handed to a
 * presentation, whose output is flattened into plain vectors for comparison. The sorting tests
 * share a fixture that installs a key data source before the presentation receives its group.
 * Nothing here waits on the main loop, so each result has to be ready when the call returns.
 */
#include "Pellucor/sources/KWTVideosFeaturedVideosGroupPresentation.h"
#include "Pellucor/sources/KWTVideosPhotosVideosGroupPresentation.h"
#include "Pellucor/sources/KWTVideosiTunesVideosGroupPresentation.h"

#include "External/Pellucor/PellucorTestObjects.h"
#include "Pellucor/model/KWCMediaGroupPresentationSection.h"
#include "Pellucor/model/KWCMediaGroupPresentationSortOption.h"
#include "Pellucor/model/VQMediaObjectExtendedInfoDataSource.h"
#include "Platform/Foundation/Defaults.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

/// Videos named by identifier, each in a folder, with a duration, tempo and key tag.
struct VideoRow {
    // The id doubles as the object's identifier, and expected orders are written as lists of these
    // ids.
    const char* id;
    const char* path;
    const char* title;
    double duration;
    double bpm;
    int key;
};

// The rows' order becomes the group's own order, which is what an unsorted presentation shows. The
// artist is derived from the title ("Artist Beta"), so sorting by artist must give the same order
// as sorting by name.
Ref<KWCMutableMediaGroup> videoGroup(std::initializer_list<VideoRow> rows)
{
    KWCMediaObjectArray objects;
    for (const VideoRow& row : rows) {
        auto object = qbtest::makeObject(row.id);
        object->setName(row.title);
        object->setURL(URL::fileURL(row.path));
        object->setAttributes(ValueDictionary{{"duration", Value(row.duration)}, {"bpm", Value(row.bpm)}, {"key", Value(row.key)},
                                              {"artist", Value(std::string("Artist ") + row.title)}});
        objects.push_back(object);
    }
    auto group = qbtest::makeGroup("videos");
    group->setMediaObjects(std::move(objects));
    return group;
}

// Absent content and an empty list both come back as an empty vector, so a test that cares about
// the difference has to ask content() itself. The cast is to a reference and throws if a row is
// not a media object.
std::vector<std::string> rowsOf(const KWCMediaGroupPresentation& presentation)
{
    std::vector<std::string> ids;
    if (presentation.content())
        for (const auto& row : *presentation.content()) ids.push_back(dynamic_cast<KWCMediaObject&>(*row).identifier());
    return ids;
}

// Pairs a section's name with its range, so that a whole list of sections can be compared in one
// expectation.
struct SectionRow {
    std::string name;
    KWCRange range;
    friend bool operator==(const SectionRow&, const SectionRow&) = default;
};

std::vector<SectionRow> sectionsOf(const KWCMediaGroupPresentation& presentation)
{
    std::vector<SectionRow> rows;
    if (presentation.sections())
        for (const auto& section : *presentation.sections()) rows.push_back({section->name(), section->range()});
    return rows;
}

TEST(KWTVideosFeaturedVideosGroupPresentationTest, EachRunOfVideosInFoldersOfOneNameIsASection)
{
    const auto presentation = make<KWTVideosFeaturedVideosGroupPresentation>();
    // The folder names read A, A, A, B, A. A section ends where the name changes, giving rows 0 to
    // 2, row 3 and row 4; the last A does not join the first because B lies between them.
    presentation->initWithMediaGroup(videoGroup({{"1", "/demo/A/1.mp4", "one", 1, 0, 0},
                                                 {"2", "/demo/A/2.mp4", "two", 1, 0, 0},
                                                 {"3", "/demo/A/3.mp4", "three", 1, 0, 0},
                                                 {"4", "/demo/B.localized/4.mp4", "four", 1, 0, 0},
                                                 {"5", "/other/A/5.mp4", "five", 1, 0, 0}}));
    // A folder of the same name elsewhere continues the run; ".localized" is not shown.
    EXPECT_EQ(sectionsOf(*presentation), (std::vector<SectionRow>{{"A", {0, 3}}, {"B", {3, 1}}, {"A", {4, 1}}}));
    EXPECT_EQ(rowsOf(*presentation), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    presentation->initWithMediaGroup(videoGroup({{"1", "/demo/Solo/1.mp4", "one", 1, 0, 0}}));
    EXPECT_EQ(sectionsOf(*presentation), (std::vector<SectionRow>{{"Solo", {0, 1}}}));
    // A loaded but empty group has a section list with nothing in it, whereas the group below,
    // which was never given objects, has neither sections nor content.
    presentation->initWithMediaGroup(videoGroup({}));
    ASSERT_TRUE(presentation->sections());
    EXPECT_TRUE(presentation->sections()->empty());
    presentation->initWithMediaGroup(qbtest::makeGroup("not loaded"));
    EXPECT_FALSE(presentation->sections());
    EXPECT_FALSE(presentation->content());
}

TEST(KWTVideosGroupPresentationTest, EveryVideosPresentationCountsItsVideosAndAsksForTheStatusText)
{
    // Held through the common base type, so the same expectations run against all three classes.
    const Ref<KWTVideosGroupPresentation> presentations[] = {make<KWTVideosFeaturedVideosGroupPresentation>(),
                                                             make<KWTVideosiTunesVideosGroupPresentation>(),
                                                             make<KWTVideosPhotosVideosGroupPresentation>()};
    for (const auto& presentation : presentations) {
        // The three classes share the lines below, so a failure needs the class name to be told
        // apart.
        SCOPED_TRACE(presentation->classInfo().name());
        EXPECT_EQ(presentation->enabledUserInterfaceOptions(), (std::vector<std::int64_t>{0, 1, 2}));
        presentation->initWithMediaGroup(videoGroup({}));
        // No videos gives an empty text, not "0 Videos"; one video takes the singular. Each new
        // group replaces the last, so the count must not add up across calls.
        EXPECT_EQ(presentation->userInterfaceStatusString(), "");
        presentation->initWithMediaGroup(videoGroup({{"1", "/v/1.mp4", "one", 1, 0, 0}}));
        EXPECT_EQ(presentation->userInterfaceStatusString(), "1 Video");
        presentation->initWithMediaGroup(
            videoGroup({{"1", "/v/1.mp4", "one", 1, 0, 0}, {"2", "/v/2.mp4", "two", 1, 0, 0}, {"3", "/v/3.mp4", "three", 1, 0, 0}}));
        EXPECT_EQ(presentation->userInterfaceStatusString(), "3 Videos");
    }
}

class KWTVideosiTunesVideosGroupPresentationTest : public ::testing::Test {
protected:
    // The members are built before this runs, but the group is handed over only after the data
    // source is installed, so the presentation never sees the videos without their keys.
    void SetUp() override
    {
        // Keys come from the analysis, never from the tags.
        const auto analysis = make<qbtest::TestExtendedInfoDataSource>();
        analysis->keys = {{"a", Value(3)}, {"b", Value(8)}, {"c", Value(1)}};
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(analysis);
        presentation->initWithMediaGroup(group);
    }
    // Both the shared data source and the standard defaults outlive the fixture, so they are
    // cleared to keep one test from affecting the next.
    void TearDown() override
    {
        VQMediaObjectExtendedInfoDataSource::setSharedDataSource(nullptr);
        Defaults::standard().removeObjectForKey("DJSortKeysInCircleOfFifth");
    }

    Ref<KWCMediaGroupPresentationSortOption> option(const std::string& attribute, bool ascending)
    {
        return qbtest::sortOptionFor(*presentation, attribute, ascending);
    }

    // The values are chosen so that the attributes disagree: by duration the order is b, c, a, by
    // name and tempo b, a, c, and by key c, a, b. A sort on the wrong attribute therefore usually
    // shows.
    Ref<KWCMutableMediaGroup> group = videoGroup({{"a", "/v/a.mp4", "Beta", 300, 120, 3},
                                                  {"b", "/v/b.mp4", "Alpha", 100, 90, 8},
                                                  {"c", "/v/c.mp4", "Gamma", 200, 128, 1}});
    Ref<KWTVideosiTunesVideosGroupPresentation> presentation = make<KWTVideosiTunesVideosGroupPresentation>();
};

TEST_F(KWTVideosiTunesVideosGroupPresentationTest, OffersFiveSortOptionsStartingDescending)
{
    const auto options = presentation->availableSortOptions();
    std::vector<std::string> attributes;
    for (const auto& option : options) {
        attributes.push_back(option->mediaObjectAttributeName());
        EXPECT_FALSE(option->ascending());
    }
    EXPECT_EQ(attributes, (std::vector<std::string>{"bpm", "name", "artist", "duration", "key"}));
    EXPECT_EQ(options.front()->name(), "BPM");
    EXPECT_EQ(presentation->availableSortOptions().front(), options.front());  // made once
}

TEST_F(KWTVideosiTunesVideosGroupPresentationTest, SortsAtOnceByEachOptionAndItsDirection)
{
    // Each order follows from the fixture's rows. For duration, b has 100, c 200 and a 300, so
    // ascending is b, c, a and descending is its reverse.
    const struct {
        const char* attribute;
        bool ascending;
        std::vector<std::string> order;
    } cases[] = {
        {"duration", true, {"b", "c", "a"}}, {"duration", false, {"a", "c", "b"}}, {"name", true, {"b", "a", "c"}},
        {"name", false, {"c", "a", "b"}},    {"artist", true, {"b", "a", "c"}},    {"bpm", true, {"b", "a", "c"}},
        {"bpm", false, {"c", "a", "b"}},     {"key", true, {"c", "a", "b"}},       {"key", false, {"b", "a", "c"}},
    };
    for (const auto& entry : cases) {
        presentation->setSortOption(option(entry.attribute, entry.ascending));
        // No sort may still be pending once the option is set, which is why the rows can be read
        // on the next line without waiting.
        EXPECT_FALSE(presentation->isSorting());
        EXPECT_EQ(rowsOf(*presentation), entry.order) << entry.attribute << (entry.ascending ? " up" : " down");
    }
}

TEST_F(KWTVideosiTunesVideosGroupPresentationTest, FollowsTheDirectionTheGroupAndItsLoading)
{
    const auto time = option("duration", true);
    presentation->setSortOption(time);
    EXPECT_EQ(rowsOf(*presentation), (std::vector<std::string>{"b", "c", "a"}));
    // Only the option object is changed, without setting it again, so the presentation must
    // observe the option it was given.
    time->setAscending(false);
    EXPECT_EQ(rowsOf(*presentation), (std::vector<std::string>{"a", "c", "b"}));

    // The group's new list is sorted too; the loading is the group's.
    auto shortest = qbtest::makeObject("d");
    // With 50 this is the smallest duration, so under the descending sort it belongs last, after a
    // (300), c (200) and b (100).
    shortest->setAttributes(ValueDictionary{{"duration", Value(50.0)}});
    group->addMediaObject(shortest);
    EXPECT_EQ(rowsOf(*presentation), (std::vector<std::string>{"a", "c", "b", "d"}));
    EXPECT_FALSE(presentation->isLoading());
    // The returned identifier is what ends this task again, and the presentation reports loading
    // although it started nothing itself.
    const std::string task = group->startTask();
    EXPECT_TRUE(presentation->isLoading());
    group->finishTask(task);

    // Without an option the rows fall back to the group's order, where the added d comes last.
    presentation->setSortOption(nullptr);
    EXPECT_EQ(rowsOf(*presentation), (std::vector<std::string>{"a", "b", "c", "d"}));
    time->setAscending(true);  // no longer followed
    EXPECT_EQ(rowsOf(*presentation), (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
