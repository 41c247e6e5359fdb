/*
 * Runs media query groups against a real indexed library and checks what they publish, then checks
 * the media objects built from library items and the text made from durations. One library of four
 * files is indexed once and shared by the group tests; makeGroup() attaches it to a new group.
 * Reading mediaObjects() starts the query and returns nothing yet, so a test then runs the main
 * loop through loads() before it looks at the result. The library-change test puts the main loop
 * on a manual clock and steps through the waiting time itself. The object and duration tests need
 * no library.
 */
#include "Pellucor/sources/KWTiTunesQueryGroup.h"

#include "Pellucor/sources/KWCiTunesSource.h"
#include "Pellucor/sources/KWTiTunesMediaObject.h"
#include "Pellucor/sources/VQMediaItemExtensions.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Platform/Foundation/UniformType.h"
#include "Platform/Media/MediaLibrary.h"
#include "Support/IndexedMediaLibrary.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

/// A music folder of three songs and a clip, indexed once for the binary.
const Ref<MediaLibrary>& sharedLibrary()
{
    // The title is left empty here and filled in by titled(), so the four files differ in title
    // alone. A predicate on the artist therefore matches all of them or none.
    static const qbtest::TaggedAudioFiles::Tags tags{"", "Ana", "Crates", "House", "", 2000, 1};
    const auto titled = [](const char* title) {
        qbtest::TaggedAudioFiles::Tags named = tags;
        named.title = title;
        return named;
    };
    // The index stays for the binary's life.
    static const auto* indexed = new qbtest::IndexedMediaLibrary({{"Music/b.mp3", titled("Beta")},
                                                                  {"Music/a.flac", titled("Alpha")},
                                                                  {"Music/c.ogg", titled("Gamma")},
                                                                  {"Music/Clips/clip.mp4", titled("Clip")}});
    return indexed->library();
}

// Leaving out the predicates means no filter. No query runs yet when the group is returned; the
// first read of its objects starts one.
Ref<KWTiTunesQueryGroup> makeGroup(const Ref<KWCMediaSource>& source, KWTiTunesQueryGroup::Predicates predicates = std::nullopt)
{
    auto group = make<KWTiTunesQueryGroup>(0, std::move(predicates), source);
    group->setMediaLibrary(sharedLibrary());
    return group;
}

// Both flags are needed: a group that has loaded once can be running a newer query, and isLoaded()
// alone would then end the wait on the old result. Returns false when the wait runs out, so
// callers assert on it.
bool loads(KWTiTunesQueryGroup& group)
{
    return qbtest::MainLoopWaiter::runUntil([&] { return group.isLoaded() && !group.isLoading(); });
}

// Keeps the order of the objects, so comparing the names also checks how the group sorted them.
std::vector<std::string> namesOf(const KWCMediaObjectArray& objects)
{
    std::vector<std::string> names;
    for (const auto& object : objects) names.push_back(object->name());
    return names;
}

TEST(KWTiTunesQueryGroupTest, TwoRequestsStartOneQueryThatPublishesTheItems)
{
    const auto source = make<KWCiTunesSource>();
    const auto group = makeGroup(source);
    // This read returns nothing but starts the query, which is why queryOperation() below already
    // has an operation to give.
    EXPECT_FALSE(group->mediaObjects());
    const Ref<Operation> first = group->queryOperation();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(group->mediaObjects());
    // Compares identity: the second read above must join the running query, not replace it.
    EXPECT_EQ(group->queryOperation(), first);
    ASSERT_TRUE(loads(*group));
    ASSERT_TRUE(group->mediaObjects());
    // The files were written as Beta, Alpha, Gamma, Clip, so this order shows a sort by title and
    // not the order of writing.
    EXPECT_EQ(namesOf(*group->mediaObjects()), (std::vector<std::string>{"Alpha", "Beta", "Clip", "Gamma"}));
    const auto* object = dynamic_cast<KWTiTunesMediaObject*>(group->mediaObjects()->front().get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mediaSource(), source);
    // rfind() with position 0 can match only at the start, which makes this a prefix test. The
    // item's number, which follows the prefix, is not fixed by the test.
    EXPECT_EQ(object->pellucorURI().absoluteString().rfind("com.apple.iTunes:itunes:", 0), 0U);
    EXPECT_TRUE(object->isAvailable());
    EXPECT_TRUE(group->tasks().empty());
}

TEST(KWTiTunesQueryGroupTest, FiltersByPredicatesAndPublishesAnEmptyAnswerAsAList)
{
    // Of the four files only clip.mp4 is a video. The group works without a source, so none is
    // passed.
    const auto videos = makeGroup(nullptr, std::vector{MediaPropertyPredicate::equal("mediaType", Value(MediaItem::kMediaTypeAnyVideo))});
    videos->mediaObjects();
    ASSERT_TRUE(loads(*videos));
    EXPECT_EQ(namesOf(*videos->mediaObjects()), std::vector<std::string>{"Clip"});
    EXPECT_EQ(videos->mediaObjects()->front()->contentType(), UniformType::kVideo);

    const auto none = makeGroup(nullptr, std::vector{MediaPropertyPredicate::equal("artist", Value("Nobody"))});
    none->mediaObjects();
    ASSERT_TRUE(loads(*none));
    // No value means not loaded yet, while an empty list means loaded with no match. Mixing up the
    // two would make each read of an empty group query again.
    ASSERT_TRUE(none->mediaObjects());
    EXPECT_TRUE(none->mediaObjects()->empty());
    none->mediaObjects();
    EXPECT_FALSE(none->isLoading());  // an empty list starts no other query
}

TEST(KWTiTunesQueryGroupTest, OnlyTheNewestQueryPublishes)
{
    const auto group = makeGroup(nullptr);
    int published = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(KWCMediaGroupMediaObjectsDidChangeNotification, group.get(),
                                                                       [&](const Notification&) { ++published; });
    // The second call comes before the main loop has run, so the first query is superseded before
    // it can publish.
    group->executeQuery();
    group->executeQuery();
    ASSERT_TRUE(loads(*group));
    // The condition is never true, so this simply runs the loop for 100 ms. A late result of the
    // first query gets time to arrive; without the wait, the count could be read too early to
    // notice it.
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(group->tasks().empty());
    EXPECT_EQ(group->mediaObjects()->size(), 4U);
}

TEST(KWTiTunesQueryGroupTest, LibraryChangesAreGatheredIntoOneQueryFiveSecondsAfterTheLast)
{
    const auto group = makeGroup(nullptr);
    const auto post = [] { NotificationCenter::defaultCenter().post(MediaLibrary::kDidChangeNotification); };
    // Time on the main loop now moves only as the driver moves it, so the seconds below are exact
    // steps.
    RunLoopDriver driver(RunLoop::main(), std::make_shared<ManualClock>());
    post();  // before the first load: nothing
    driver.runFor(std::chrono::seconds(6));
    // Six seconds is past the five-second delay, so a change did not start a query on a group
    // nobody has read.
    EXPECT_EQ(group->queryOperation(), nullptr);

    // The same condition as loads(), but run through the driver, because the main loop now follows
    // its manual clock.
    const auto loadsUnderDriver = [&] {
        return qbtest::MainLoopWaiter::runUntil(driver, [&] { return group->isLoaded() && !group->isLoading(); });
    };
    group->mediaObjects();
    ASSERT_TRUE(loadsUnderDriver());
    const Ref<Operation> loaded = group->queryOperation();
    post();
    driver.runFor(std::chrono::seconds(2));
    post();
    driver.runFor(std::chrono::seconds(2));
    post();
    // The posts come at 0, 2 and 4 s, and each restarts the five-second wait, so the query is due
    // at 9 s. This step ends at 8.9 s with the old operation still in place; the next 0.2 s reach
    // 9.1 s. Counting from the first post would have started it at 5 s.
    driver.runFor(std::chrono::milliseconds(4900));
    EXPECT_EQ(group->queryOperation(), loaded);
    driver.runFor(std::chrono::milliseconds(200));
    const Ref<Operation> again = group->queryOperation();
    // The old operation is still held by loaded, so a new one cannot have the same address and the
    // comparison is reliable.
    EXPECT_NE(again, loaded);
    driver.runFor(std::chrono::seconds(20));
    EXPECT_EQ(group->queryOperation(), again);  // one query only
    ASSERT_TRUE(loadsUnderDriver());
}

TEST(KWTiTunesMediaObjectTest, TakesItsFactsFromTheItem)
{
    // Builds an item straight from a record, with no index and no file on disk. The album is left
    // unset, which the attribute checks below rely on.
    const auto itemWith = [](std::uint64_t id, std::uint64_t mediaType, double duration) {
        MusicLibraryRecord record;
        record.persistentID = id;
        record.mediaType = mediaType;
        record.relativePath = "x.mp3";
        record.tags.durationSeconds = duration;
        record.tags.artist = "Ana";
        return make<MediaItem>(record, "/music/x.mp3");
    };
    // ~0ULL is 2^64 - 1, which a signed conversion would print as -1. Type 0x0101 includes the bit
    // that alone gives audio further down, so the video answer shows that video wins when both are
    // set.
    const auto largest = make<KWTiTunesMediaObject>(itemWith(~0ULL, 0x0101, 0.0), nullptr);
    EXPECT_EQ(largest->identifier(), "itunes:18446744073709551615");
    EXPECT_EQ(largest->contentType(), UniformType::kVideo);
    const auto attributes = largest->attributes();
    ASSERT_TRUE(attributes);
    // Compares the kind and not the number, since a floating 0.0 would also equal 0.
    EXPECT_EQ(attributes->at("duration").kind(), Value(0).kind());  // a zero duration is the integer 0
    EXPECT_EQ(attributes->at("artist").asString(), "Ana");
    // The record has no album, yet the key is present with an empty string.
    EXPECT_EQ(attributes->at("album").asString(), "");
    EXPECT_EQ(largest->URL(), URL::fileURL("/music/x.mp3"));

    EXPECT_EQ(make<KWTiTunesMediaObject>(itemWith(7, 0, 1.0), nullptr)->contentType(), "");
    EXPECT_EQ(make<KWTiTunesMediaObject>(itemWith(7, 1, 1.5), nullptr)->attributes()->at("duration").toDouble(), 1.5);
    EXPECT_EQ(make<KWTiTunesMediaObject>(itemWith(7, 1, 1.5), nullptr)->contentType(), UniformType::kAudio);

    // An object without an item still answers: it counts as number 0, and has neither a valid URL
    // nor attributes.
    const auto empty = make<KWTiTunesMediaObject>();
    EXPECT_EQ(empty->identifier(), "itunes:0");
    EXPECT_EQ(empty->name(), "");
    EXPECT_FALSE(empty->URL().isValid());
    EXPECT_FALSE(empty->isAvailable());
    EXPECT_FALSE(empty->attributes());
}

TEST(VQMediaItemExtensionsTest, WritesDurationsAsTheListsShowThem)
{
    // Fractions are cut, not rounded: 59.9 gives 00:59. Hours appear from 3600 s on, so 754 is 12
    // * 60 + 34 and 3725 is 3600 + 2 * 60 + 5. Negative lengths are shown as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{59.9, "00:59"}, {754.0, "12:34"}, {3600.0, "01:00:00"}, {3725.0, "01:02:05"}, {0.0, "00:00"}, {-3.0, "00:00"}};
    for (const auto& entry : cases) EXPECT_EQ(VQMediaItemExtensions::durationText(entry.seconds), entry.text) << entry.seconds;
}

}  // namespace
