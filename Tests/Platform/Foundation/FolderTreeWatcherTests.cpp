/*
 * Checks FolderTreeWatcher against a real temporary folder: which changes reach its callback, how
 * many folders it holds, and when it goes quiet. The fixture's callback only adds to a counter;
 * the tests change the disk, turn the main loop and look at that counter. A step that expects news
 * waits for the counter to grow, while a check that nothing came needs a fixed wait first.
 */
#include "Platform/Foundation/FolderTreeWatcher.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/FileWatcher.h"
#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace platform;

namespace {

class FolderTreeWatcherTest : public ::testing::Test {
protected:
    std::unique_ptr<FolderTreeWatcher> watch()
    {
        // The callback holds the fixture's address, so a watcher must end before the fixture does;
        // the tests keep it in a local variable.
        auto watcher = FolderTreeWatcher::watch(folder.path(), [this] { ++changes; });
        EXPECT_TRUE(watcher) << watcher.error().description();
        return watcher ? std::move(*watcher) : nullptr;
    }
    /// Turns the main loop until a change arrives; false when none came.
    bool changeArrives()
    {
        // Read at the call, so changes already counted do not satisfy the wait, but a late notice
        // of an earlier step would.
        const int before = changes;
        return qbtest::MainLoopWaiter::runUntil([&] { return changes > before; }, std::chrono::milliseconds(5000));
    }
    // The condition is never true, so this turns the loop for the whole 100 ms and takes in late
    // notices.
    static void settle() { qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100)); }

    qbtest::TemporaryFolder folder;
    int changes = 0;
};

TEST_F(FolderTreeWatcherTest, HearsFilesAnywhereInTheTreeAndInFoldersMadeLater)
{
    folder.makeFolder("Crates/House");
    const auto watcher = watch();
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->isComplete());
    // The root, Crates and Crates/House.
    EXPECT_EQ(watcher->watchedFolderCount(), 3U);

    folder.writeFile("Crates/House/one.mp3", "x");
    ASSERT_TRUE(changeArrives());
    folder.makeFolder("New");
    ASSERT_TRUE(changeArrives());
    // Takes in what may be left of New's own notices, so that they do not answer the next wait.
    settle();
    folder.writeFile("New/two.mp3", "y");
    ASSERT_TRUE(changeArrives());
    ASSERT_EQ(std::rename(folder.pathOf("New/two.mp3").c_str(), folder.pathOf("Crates/two.mp3").c_str()), 0);
    ASSERT_TRUE(changeArrives());
    ASSERT_TRUE(FileManager::remove(folder.pathOf("Crates/House")));
    ASSERT_TRUE(changeArrives());
    settle();
    EXPECT_EQ(watcher->watchedFolderCount(), 3U);  // the root, Crates and New
}

TEST_F(FolderTreeWatcherTest, LeavesHiddenEntriesOutAndStopsWhenDropped)
{
    folder.makeFolder(".hidden");
    auto watcher = watch();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->watchedFolderCount(), 1U);
    folder.writeFile(".hidden/inside.mp3", "x");
    folder.writeFile(".partial.mp3", "x");
    settle();
    EXPECT_EQ(changes, 0);
    watcher.reset();
    // A visible file this time: a watcher still running would report it.
    folder.writeFile("after.mp3", "x");
    settle();
    EXPECT_EQ(changes, 0);
}

TEST_F(FolderTreeWatcherTest, SharesAFolderWithAFileWatcher)
{
    const std::string song = folder.writeFile("song.mp3", "x");
    int deletions = 0;
    auto file = FileWatcher::watch(song, {[&] { ++deletions; }, {}});
    ASSERT_TRUE(file);
    {
        const auto tree = watch();
        ASSERT_NE(tree, nullptr);
        folder.writeFile("other.mp3", "y");
        ASSERT_TRUE(changeArrives());
    }
    // The tree watcher's end leaves the file watcher's events in place.
    ASSERT_TRUE(FileManager::remove(song));
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return deletions == 1; }));
}

TEST_F(FolderTreeWatcherTest, RefusesARootThatIsNoFolder)
{
    EXPECT_FALSE(FolderTreeWatcher::watch(folder.pathOf("missing"), [] {}));
}

}  // namespace
