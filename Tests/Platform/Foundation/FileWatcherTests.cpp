/*
 * Checks that a watcher on one file reports a rename within its folder as a move, and its loss as
 * a deletion. Tests change the disk, then run the main loop until the fixture's counter or list
 * shows that a callback came. The callbacks capture the fixture, so the watchers, which are locals
 * of the tests, must not outlive it.
 */
#include "Platform/Foundation/FileWatcher.h"

#include "Platform/Foundation/FileManager.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace platform;

namespace {

class FileWatcherTest : public ::testing::Test {
protected:
    /// Watches `path`, counting what it hears.
    std::unique_ptr<FileWatcher> watch(const std::string& path)
    {
        auto watcher = FileWatcher::watch(path, {[this] { ++deletions; }, [this](const std::string& to) { moves.push_back(to); }});
        EXPECT_TRUE(watcher) << watcher.error().description();
        // A failed watch is recorded above and comes back as null, since EXPECT does not stop the
        // helper.
        return watcher ? std::move(*watcher) : nullptr;
    }
    // The condition never holds, so the loop runs for the full 100 milliseconds, giving unwanted
    // events time to arrive.
    static void settle() { qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100)); }

    qbtest::TemporaryFolder folder;
    int deletions = 0;
    std::vector<std::string> moves;
};

TEST_F(FileWatcherTest, FollowsARenameInItsFolderThenHearsTheDeletion)
{
    const std::string song = folder.writeFile("Crate/song.mp3", "x");
    folder.writeFile("Crate/other.mp3", "y");
    const auto watcher = watch(song);
    ASSERT_NE(watcher, nullptr);
    ASSERT_EQ(std::rename(song.c_str(), folder.pathOf("Crate/renamed.mp3").c_str()), 0);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !moves.empty(); }));
    EXPECT_EQ(moves, std::vector<std::string>{folder.pathOf("Crate/renamed.mp3")});
    // The watcher takes on the new path, which is why the later deletion under that name is heard.
    EXPECT_EQ(watcher->path(), folder.pathOf("Crate/renamed.mp3"));
    ASSERT_TRUE(FileManager::remove(folder.pathOf("Crate/other.mp3")));  // another file: nothing
    settle();
    EXPECT_EQ(deletions, 0);
    ASSERT_TRUE(FileManager::remove(folder.pathOf("Crate/renamed.mp3")));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return deletions == 1; }));
}

TEST_F(FileWatcherTest, AMoveOutOfTheFolderOrTheFoldersRemovalIsADeletion)
{
    const std::string leaving = folder.writeFile("A/leaving.mp3", "x");
    const std::string staying = folder.writeFile("B/staying.mp3", "y");
    folder.makeFolder("C");
    const auto first = watch(leaving), second = watch(staying);
    ASSERT_EQ(std::rename(leaving.c_str(), folder.pathOf("C/leaving.mp3").c_str()), 0);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return deletions == 1; }));
    ASSERT_TRUE(FileManager::remove(folder.pathOf("B")));
    // Both watchers share one counter, so the folder's removal has to raise it from 1.
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return deletions >= 2; }));
    EXPECT_TRUE(moves.empty());
}

TEST_F(FileWatcherTest, ADroppedWatcherHearsNothingAndAMissingFolderIsAnError)
{
    const std::string song = folder.writeFile("song.mp3", "x");
    // Destroys the watcher at once, before the file is removed.
    watch(song).reset();
    ASSERT_TRUE(FileManager::remove(song));
    settle();
    EXPECT_EQ(deletions, 0);
    EXPECT_FALSE(FileWatcher::watch(folder.pathOf("none/song.mp3"), {}));
}

}  // namespace
