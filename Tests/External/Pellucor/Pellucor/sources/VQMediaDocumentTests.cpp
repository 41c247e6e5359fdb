/*
 * Follows a document for one audio file through its life: reading tags, fetching a missing file,
 * noticing a rename or deletion, and being archived and decoded. The suite encodes one tagged
 * song, and each test gets a copy in its own folder. Documents do their reading and fetching on a
 * shared operation queue, so tests wait for a status on the main loop. Suspending that queue lets
 * a test look at a document before any work is done, and TearDown() resumes it for the next test.
 */
#include "Pellucor/sources/VQMediaDocument.h"

#include "Platform/Foundation/ArchiveReader.h"
#include "Platform/Foundation/ArchiveWriter.h"
#include "Platform/Foundation/FileBookmark.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Observation.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

using namespace platform;

namespace {

/// A tagged song with a cover, 2.9 s long, made with ffmpeg once for the suite; each test
/// works on its own copy.
class VQMediaDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        made = new qbtest::AudioFixtureFiles;
        // 127890 samples at 44100 a second are exactly 2.9 s, a length for which cutting gives 2
        // and rounding would give 3.
        const std::string wav = made->writeWav("tone.wav", {std::vector<float>(127890, 0.25f)});
        const std::string cover = made->folder().pathOf("cover.png");
        // One red frame of 40 by 40 pixels, the width the artwork check expects. The quotes keep a
        // path with spaces together as one shell argument.
        const std::string makeCover =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=40x40 -frames:v 1 '" + cover + "'";
        // The result is zero only if the shell found ffmpeg and it succeeded, so a machine without
        // it stops here.
        ASSERT_EQ(std::system(makeCover.c_str()), 0);
        // Sound comes from input 0, the tone, and the picture from input 1, the cover. The
        // attached_pic mark makes the picture cover art instead of a video track.
        original = made->encode(wav, "song.mp3",
                                "-i '" + cover + "' -map 0:a -map 1:v -c:a libmp3lame -c:v png -id3v2_version 3 "
                                "-disposition:v:0 attached_pic -metadata title=Sunrise -metadata artist=Ana");
    }
    static void TearDownTestSuite()
    {
        delete made;
        made = nullptr;
    }
    void SetUp() override
    {
        // A failed assertion in SetUpTestSuite() leaves this path empty, and the test then stops
        // here instead of trying to copy nothing.
        ASSERT_FALSE(original.empty());
        song = files.folder().pathOf("song.mp3");
        ASSERT_TRUE(FileManager::copy(original, song));
    }
    void TearDown() override
    {
        // Resuming has to come first: a test that ended early at an assertion may have left the
        // queue suspended, and waiting for queued operations would then never end.
        VQMediaDocument::sharedQueue()->setSuspended(false);
        VQMediaDocument::sharedQueue()->waitUntilAllOperationsAreFinished();
        // Lets the main loop run what the finished operations may have handed to it, while the
        // test's files still exist.
        qbtest::MainLoopWaiter::runUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    // Polls, so a status that lasts only briefly can be missed. Use it for a status the document
    // stays in, and an observer for those it passes through.
    static bool waitForStatus(const VQMediaDocument& document, std::int64_t status)
    {
        return qbtest::MainLoopWaiter::runUntil([&] { return document.status() == status; });
    }

    // The two static members belong to the suite and are set once. The other two are new for each
    // test, because GoogleTest builds a fixture object per test, so renaming or deleting song does
    // not touch the original.
    static inline qbtest::AudioFixtureFiles* made = nullptr;
    static inline std::string original;
    qbtest::AudioFixtureFiles files;
    std::string song;
};

TEST_F(VQMediaDocumentTest, AFileOnTheDeviceBecomesReadyWithItsTagsLengthAndSize)
{
    const auto document = make<VQMediaDocument>(URL::fileURL(song));
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusReady));
    EXPECT_EQ(document->name(), "Sunrise");
    EXPECT_EQ(document->artist(), "Ana");
    ASSERT_NE(document->artworkImage(), nullptr);
    EXPECT_EQ(document->artworkImage()->pixelWidth(), 40);
    EXPECT_EQ(document->smallArtworkImage(), document->artworkImage());
    EXPECT_EQ(document->duration(), 2);  // 2.9 s, whole seconds toward zero
    // Compared with the file itself, since the encoded size depends on the encoder.
    EXPECT_EQ(document->fileSize(), static_cast<std::int64_t>(FileManager::attributes(song)->sizeInBytes));
    EXPECT_EQ(document->downloadOperation(), nullptr);
}

TEST_F(VQMediaDocumentTest, AMissingFileIsNotDownloadedAndAFetchThatCannotReadItFails)
{
    const auto document = make<VQMediaDocument>(URL::fileURL(files.folder().pathOf("elsewhere.mp3")));
    EXPECT_EQ(document->status(), VQMediaDocumentStatusNotDownloaded);
    // Holds the first fetch in the queue while download() is called again. If the queue ran, the
    // first could already have finished, and a second operation would be no surprise.
    VQMediaDocument::sharedQueue()->setSuspended(true);
    document->download();
    const Ref<Operation> first = document->downloadOperation();
    document->download();
    EXPECT_EQ(document->downloadOperation(), first);  // queued once
    VQMediaDocument::sharedQueue()->setSuspended(false);
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusFailed));
    ASSERT_TRUE(document->error().has_value());
    EXPECT_NE(document->error()->description().find("elsewhere.mp3"), std::string::npos);
}

TEST_F(VQMediaDocumentTest, AFetchOfAFileThatArrivedMakesItReady)
{
    const std::string later = files.folder().pathOf("later.mp3");
    const auto document = make<VQMediaDocument>(URL::fileURL(later));
    ASSERT_EQ(document->status(), VQMediaDocumentStatusNotDownloaded);
    // The status changes on the document's worker, which tells its observers there.
    std::mutex seenLock;
    // Filled on the worker and read on the main thread, so both sides take seenLock. Recording
    // each change catches the downloading status, which polling could miss.
    std::vector<std::int64_t> seen;
    const Observation observation = document->observe(VQMediaDocument::kStatus.name(), Observe::none, [&](const Change&) {
        const std::lock_guard guard(seenLock);
        seen.push_back(document->status());
    });
    // The file is put in place after the document was made, so the document has already settled on
    // not downloaded and becomes ready through the fetch.
    ASSERT_TRUE(FileManager::copy(song, later));
    document->download();
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusReady));
    {
        const std::lock_guard guard(seenLock);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), VQMediaDocumentStatusDownloading);
    }
    EXPECT_EQ(document->name(), "Sunrise");
}

TEST_F(VQMediaDocumentTest, FollowsARenameAndFailsWhenTheFileIsDeleted)
{
    const auto document = make<VQMediaDocument>(URL::fileURL(song));
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusReady));
    const std::string renamed = files.folder().pathOf("renamed.mp3");
    // The rename goes past the document, which has to notice it without being told. That takes
    // time, hence the wait for the new URL below.
    ASSERT_EQ(std::rename(song.c_str(), renamed.c_str()), 0);
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return document->URL() == URL::fileURL(renamed); }));
    EXPECT_EQ(document->status(), VQMediaDocumentStatusReady);
    // Deleting under the new name also shows that the document still watches the file after the
    // rename.
    ASSERT_TRUE(FileManager::remove(renamed));
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusFailed));
}

TEST_F(VQMediaDocumentTest, AnArchivedDocumentComesBackWithItsTagsBeforeAnyRead)
{
    const auto document = make<VQMediaDocument>(URL::fileURL(song));
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusReady));
    const Result<Data> archive = ArchiveWriter::archive(*document);
    ASSERT_TRUE(archive) << archive.error().description();
    VQMediaDocument::sharedQueue()->setSuspended(true);  // no read of the file yet
    const auto decoded = ArchiveReader::unarchiveObject(*archive, {"VQMediaDocument"});
    ASSERT_TRUE(decoded) << decoded.error().description();
    const auto again = dynamicRefCast<VQMediaDocument>(*decoded);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "Sunrise");
    EXPECT_EQ(again->artist(), "Ana");
    EXPECT_EQ(again->duration(), 2);
    EXPECT_EQ(again->fileSize(), document->fileSize());
    // The status is not taken from the archive. With the queue suspended it stays unknown, so the
    // tags and length checked above can only have come from the archive.
    EXPECT_EQ(again->status(), VQMediaDocumentStatusUnknown);
    // Equal objects must have equal hashes, so both are checked, here between a document that has
    // read its file and one that has not.
    EXPECT_TRUE(again->isEqual(*document));
    EXPECT_EQ(again->hash(), document->hash());
}

TEST_F(VQMediaDocumentTest, WithoutABookmarkTheArchiveHoldsNothingAndDecodesToNone)
{
    const auto document = make<VQMediaDocument>(URL::fileURL(song));
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusReady));
    ASSERT_TRUE(FileManager::remove(song));
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusFailed));
    // Counts lines logged by this thread alone; a message from the document's worker would
    // otherwise upset the expected count of one.
    const LogCapture log(LogCapture::Threads::callingOnly);
    const Result<Data> archive = ArchiveWriter::archive(*document);
    // Archiving a document whose file is gone still succeeds as a whole. The loss shows in the
    // logged line and when decoding finds no document.
    ASSERT_TRUE(archive);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(ArchiveReader::unarchiveObject(*archive, {"VQMediaDocument"}));
    EXPECT_EQ(VQMediaDocument::documentWithURLBookmarkData(Data::fromString("junk")), nullptr);
}

// Archives come back from the recent-documents file: damaged ones decode or fail, never crash.
TEST_F(VQMediaDocumentTest, MutatedArchivesDecodeOrFailCleanly)
{
    const auto document = make<VQMediaDocument>(URL::fileURL(song));
    ASSERT_TRUE(waitForStatus(*document, VQMediaDocumentStatusReady));
    const std::vector<std::uint8_t> original = ArchiveWriter::archive(*document)->vector();
    // The fixed seed gives the same damage in each run, so a failing round can be repeated.
    std::mt19937 random(29);
    const LogCapture quiet;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = original;
        // The remainder is 0 to 7, so one to eight bytes are written.
        const int flips = 1 + static_cast<int>(random() % 8);
        // The right side is evaluated first, so the new byte is drawn before its position;
        // splitting this line the other way round would change the sequence. A position may be hit
        // twice or get its old value back, so fewer bytes may differ than were written.
        for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        const auto decoded = ArchiveReader::unarchiveObject(Data(std::move(damaged)), {"VQMediaDocument"});
        // Failing to decode is as good an answer as succeeding. What must not happen is a success
        // that yields an object of another class.
        if (decoded) {
            EXPECT_NE(dynamicRefCast<VQMediaDocument>(*decoded), nullptr);
        }
    }
}

}  // namespace
