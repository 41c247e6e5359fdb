#include "Platform/Foundation/CoalescedFileWriter.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"

#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using platform::CoalescedFileWriter;
using platform::FileContents;

namespace {

/// A store of one text, safe from any thread, that counts how often its contents were taken.
class TextStore {
public:
    explicit TextStore(std::string path) : _path(std::move(path)) {}

    void set(std::string text)
    {
        {
            std::lock_guard guard(_lock);
            _text = std::move(text);
        }
    }
    platform::Result<std::vector<FileContents>> contents()
    {
        ++taken;
        takenOnMain = platform::DispatchQueue::main().isCurrent();
        std::lock_guard guard(_lock);
        return std::vector<FileContents>{{_path, platform::Data::fromString(_text)}};
    }

    std::atomic<int> taken{0};
    std::atomic<bool> takenOnMain{false};

private:
    const std::string _path;
    std::mutex _lock;
    std::string _text;
};

std::string onDisk(const std::string& path)
{
    const auto read = platform::FileManager::readFile(path);
    return read ? std::string(reinterpret_cast<const char*>(read->bytes()), read->length()) : std::string();
}

/// Waits, on a generous bound, for `done`; nothing here measures time.
bool eventually(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class CoalescedFileWriterTest : public ::testing::Test {
protected:
    qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("store/list.plist");
    TextStore store{path};
};

TEST_F(CoalescedFileWriterTest, AChangeReachesItsFileWithoutAFlushAndABurstIsWrittenOnce)
{
    CoalescedFileWriter writer("the list", CoalescedFileWriter::ContentsThread::writer, [this] { return store.contents(); });
    EXPECT_FALSE(writer.hasPendingChanges());
    for (int i = 0; i < 1000; ++i) {
        store.set("version " + std::to_string(i));
        writer.noteChange();
    }
    EXPECT_TRUE(writer.hasPendingChanges());
    ASSERT_TRUE(eventually([&] { return onDisk(path) == "version 999"; }));   // its folder made on the way
    EXPECT_TRUE(eventually([&] { return !writer.hasPendingChanges(); }));
    // The burst went out in one write (two at most, should the thread wake in its middle).
    EXPECT_LE(store.taken.load(), 2);
    EXPECT_FALSE(store.takenOnMain.load());
    EXPECT_TRUE(platform::FileManager::contentsOfFolder(folder.pathOf("store"))->size() == 1u);   // no temporary file left
}

TEST_F(CoalescedFileWriterTest, AModelStoresContentsAreTakenOnTheMainThread)
{
    CoalescedFileWriter writer("the list", CoalescedFileWriter::ContentsThread::main, [this] { return store.contents(); });
    store.set("from the main thread");
    writer.noteChange();
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return onDisk(path) == "from the main thread"; }));
    EXPECT_TRUE(store.takenOnMain.load());
}

TEST_F(CoalescedFileWriterTest, FlushWritesAtOnceAndOnlyWhatIsPending)
{
    CoalescedFileWriter writer("the list", CoalescedFileWriter::ContentsThread::main, [this] { return store.contents(); });
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(store.taken.load(), 0);
    EXPECT_FALSE(platform::FileManager::exists(path));
    store.set("now");
    writer.noteChange();
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(onDisk(path), "now");
    EXPECT_FALSE(writer.hasPendingChanges());
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(store.taken.load(), 1);
}

// What is pending when the writer goes, or what was discarded, is never written: not even by a
// request for the contents that was already on its way to the main thread.
TEST_F(CoalescedFileWriterTest, NeitherADiscardedChangeNorOnePendingWhenTheWriterGoesIsWritten)
{
    {
        CoalescedFileWriter writer("the list", CoalescedFileWriter::ContentsThread::main, [this] { return store.contents(); });
        store.set("kept");
        writer.noteChange();
        EXPECT_TRUE(writer.flush());
        store.set("dropped");
        writer.noteChange();
        writer.discardPendingChanges();
        EXPECT_FALSE(writer.hasPendingChanges());
        store.set("pending when it goes");
        writer.noteChange();
        // Long enough for the writer thread to ask the main thread, which does not turn here.
        std::this_thread::sleep_for(CoalescedFileWriter::kDelay * 2);
    }
    qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(onDisk(path), "kept");
    EXPECT_EQ(store.taken.load(), 1);
}

TEST_F(CoalescedFileWriterTest, AFailedWriteIsSaidOnceKeptAndDoneOnceTheFileCanBeWritten)
{
    // The store's folder is a plain file, so no write can succeed until it goes.
    const std::string blocker = folder.writeFile("store", "not a folder");
    CoalescedFileWriter writer("the list", CoalescedFileWriter::ContentsThread::main, [this] { return store.contents(); });
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    store.set("first");
    writer.noteChange();
    EXPECT_FALSE(writer.flush());
    store.set("second");
    writer.noteChange();
    EXPECT_FALSE(writer.flush());
    EXPECT_TRUE(writer.hasPendingChanges());
    EXPECT_EQ(log.count("Error: could not write the list: "), 1u);
    EXPECT_EQ(log.count(path), 1u);   // the line names the file

    ASSERT_TRUE(platform::FileManager::remove(blocker));
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(onDisk(path), "second");
    EXPECT_EQ(log.count("The list written to " + path + " again"), 1u);
}

}  // namespace
