/*
 * Checks the list of recently used documents: newest first, at most ten, none of them twice, and
 * kept in a property list file. A changed list is dirty until it is written, which happens on
 * save, by itself while the main loop runs, or when the application is about to terminate. The
 * documents are real sound files, because the list also drops an entry whose file is deleted.
 * Reading the file directly, or opening a second list over the same path, shows what was stored.
 */
#include "Classes/model/QBMediaDocumentsMostRecentDataSource.h"

#include "Classes/tracks/DJTMediaDocumentTrack.h"

#include "Pellucor/sources/VQMediaDocument.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/ApplicationNotifications.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::Ref;

/// A list of its own over a file of the test's folder, with document tracks over song files.
class QBMediaDocumentsMostRecentDataSourceTest : public ::testing::Test {
protected:
    ~QBMediaDocumentsMostRecentDataSourceTest() override
    {
        // The list is released first, then the main loop runs for 10 ms, so that work it left
        // queued is done while the test's folder still exists. The condition is never true, so the
        // wait lasts its full time.
        list = nullptr;
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    Ref<DJTMediaDocumentTrack> document(const std::string& name)
    {
        const std::string path = files.writeWav(name + ".wav", {std::vector<float>(4410, 0.25f)});
        // The path is kept by name so that a test can delete the file later.
        paths[name] = path;
        return DJTMediaDocumentTrack::trackWithMediaDocument(platform::make<VQMediaDocument>(platform::URL::fileURL(path)));
    }
    std::vector<std::string> names(QBMediaDocumentsMostRecentDataSource& source)
    {
        std::vector<std::string> found;
        for (const Ref<QBTrack>& track : source.trackObjects()) {
            const auto* documentTrack = dynamic_cast<const DJTMediaDocumentTrack*>(track.get());
            // A track of another kind shows up as "?" and fails the comparison instead of crashing
            // the test.
            found.push_back(documentTrack ? documentTrack->URL().lastPathComponent() : "?");
        }
        return found;
    }
    /// The number of archives in the file, or -1 when it holds no array.
    long storedCount() const
    {
        const auto read = platform::PropertyList::readFile(path);
        // An empty array gives 0 and a missing or unreadable file -1, so a stored empty list can
        // be told from no list.
        return read && read->isArray() ? static_cast<long>(read->asArray().size()) : -1;
    }

    // Declared first, since the path and the list below are built from its folder; it is also
    // destroyed last.
    qbtest::AudioFixtureFiles files;
    std::map<std::string, std::string> paths;
    std::string path = files.folder().pathOf("MostRecentMediaDocuments.plist");
    Ref<QBMediaDocumentsMostRecentDataSource> list = platform::make<QBMediaDocumentsMostRecentDataSource>(path);
};

TEST_F(QBMediaDocumentsMostRecentDataSourceTest, AnEleventhDocumentDropsTheOldestAndPickingAgainMovesToTheTop)
{
    // Each document goes in at the top, so d10 ends up first. The eleventh pushes out d0 and
    // leaves d1 at the bottom.
    for (int i = 0; i < 11; ++i) list->insertObjectInTracksAtIndex(*document("d" + std::to_string(i)), 0);
    ASSERT_EQ(list->countOfTracks(), 10u);
    EXPECT_EQ(names(*list).front(), "d10.wav");
    EXPECT_EQ(names(*list).back(), "d1.wav");
    // This is a new track object for the same path, so the duplicate has to be recognised by its
    // document. The old entry moves up, which is why the count stays at ten and d1 is not pushed
    // out.
    list->insertObjectInTracksAtIndex(*document("d4"), 0);
    ASSERT_EQ(list->countOfTracks(), 10u);
    EXPECT_EQ(names(*list).front(), "d4.wav");
    EXPECT_EQ(names(*list).back(), "d1.wav");
    EXPECT_TRUE(list->isDirty());
}

TEST_F(QBMediaDocumentsMostRecentDataSourceTest, TheListComesBackFromItsFileInOrder)
{
    for (const char* name : {"old", "middle", "new"}) list->insertObjectInTracksAtIndex(*document(name), 0);
    ASSERT_TRUE(list->save());
    EXPECT_FALSE(list->isDirty());
    const auto again = platform::make<QBMediaDocumentsMostRecentDataSource>(path);
    EXPECT_EQ(names(*again), (std::vector<std::string>{"new.wav", "middle.wav", "old.wav"}));
    // The tracks of the second list are other objects, so they are compared by content.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(again->trackObjects()[i]->isEqual(*list->trackObjects()[i]));
    // Reading the file is not a change and must not cause another write.
    EXPECT_FALSE(again->isDirty());
}

TEST_F(QBMediaDocumentsMostRecentDataSourceTest, ADeletedDocumentLeavesTheListAndTheShorterListIsWrittenSoonAfter)
{
    list->insertObjectInTracksAtIndex(*document("kept"), 0);
    list->insertObjectInTracksAtIndex(*document("deleted"), 0);
    // Both entries have to be in the file first; otherwise a count of 1 further down could come
    // from an earlier write.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return storedCount() == 2; }));
    ASSERT_TRUE(platform::FileManager::remove(paths["deleted"]));
    // The test does not touch the list here: the entry has to go because its file is gone.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return list->countOfTracks() == 1; }));
    EXPECT_EQ(names(*list), (std::vector<std::string>{"kept.wav"}));
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return storedCount() == 1; }));
    EXPECT_FALSE(list->isDirty());
}

TEST_F(QBMediaDocumentsMostRecentDataSourceTest, TracksAddedAsAListCanBeDeletedOneByOneAndQuittingWritesTheEmptyList)
{
    list->addTrackList({document("a"), document("b"), document("c")});
    ASSERT_EQ(list->countOfTracks(), 3u);
    while (list->countOfTracks() > 0) list->removeObjectFromTracksAtIndex(0);
    // The main loop does not run between this notice and the check, so the list must be written
    // before post returns.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);
    // The file must hold an empty array, since -1 would mean that nothing usable was written.
    EXPECT_EQ(storedCount(), 0);
    EXPECT_FALSE(list->isDirty());
}

TEST_F(QBMediaDocumentsMostRecentDataSourceTest, AnUnreadableFileOrForeignElementsGiveWhatCanBeRead)
{
    list->insertObjectInTracksAtIndex(*document("good"), 0);
    ASSERT_TRUE(list->save());
    auto stored = platform::PropertyList::readFile(path);
    ASSERT_TRUE(stored && stored->isArray());
    platform::ValueArray mixed = stored->asArray();
    // One foreign element goes before the good entry and a broken archive after it, so reading has
    // to skip both and carry on.
    mixed.insert(mixed.begin(), platform::Value(std::string("not an archive")));
    mixed.emplace_back(platform::ValueDictionary{{"Archived Object", platform::Value(std::string("broken"))}});
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::Value(mixed), path, platform::PropertyList::Format::binary).ok());
    EXPECT_EQ(names(*platform::make<QBMediaDocumentsMostRecentDataSource>(path)), (std::vector<std::string>{"good.wav"}));

    // This file is not a property list at all, so the list starts empty instead of failing.
    ASSERT_TRUE(platform::FileManager::writeAtomically(platform::Data::fromString("garbage"), path).ok());
    EXPECT_EQ(platform::make<QBMediaDocumentsMostRecentDataSource>(path)->countOfTracks(), 0u);
}

}  // namespace
