/*
 * Runs MusicLibraryScanner over small trees of generated audio files and checks the summary it
 * returns as well as what reaches the index. SetUp starts a writer on a new index and hands it to
 * the scanner; scan then goes through one root and waits for the writer, so that indexedPaths and
 * the readers opened directly see finished writes. Most checks depend on that wait. Several tests
 * scan again after changing the tree, with the same scanner and writer throughout.
 */
#include "Platform/Media/MusicLibraryScanner.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Media/MusicLibraryIndexReader.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"
#include "Platform/Media/MediaFileInfo.h"
#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <unistd.h>

using namespace platform;
using qbtest::TaggedAudioFiles;

namespace {

class MusicLibraryScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        music = folder.makeFolder("Music");
        indexPath = folder.pathOf("index.sqlite");
        auto started = MusicLibraryIndexWriter::start(indexPath);
        ASSERT_TRUE(started) << started.error().description();
        writer = std::move(*started);
        scanner = std::make_unique<MusicLibraryScanner>(indexPath, *writer);
    }
    MusicLibraryScanner::Summary scan(MusicLibraryRoot kind = MusicLibraryRoot::music)
    {
        // Stays false, so each scan runs to its end.
        const std::atomic<bool> cancelled{false};
        Result<MusicLibraryScanner::Summary> summary = scanner->scan({kind, kind == MusicLibraryRoot::music ? music : folder.pathOf("Docs")}, cancelled);
        EXPECT_TRUE(summary) << summary.error().description();
        writer->waitUntilWritten();
        // A failed scan yields an empty summary, so the caller's checks go on without
        // dereferencing an error.
        return summary ? *summary : MusicLibraryScanner::Summary{};
    }
    std::vector<std::string> indexedPaths(MusicLibraryRoot kind = MusicLibraryRoot::music)
    {
        std::vector<std::string> paths;
        const Result<std::vector<MusicLibraryRecord>> records = MusicLibraryIndexReader::open(indexPath)->records(kind);
        EXPECT_TRUE(records);
        if (records)
            for (const MusicLibraryRecord& record : *records) paths.push_back(record.relativePath);
        // Byte order puts capitals first, so "Sub/b.mp3" comes before "a.mp3" in expected lists.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    void tagged(const std::string& relative, const std::string& title)
    {
        ASSERT_TRUE(TaggedAudioFiles::write(music + "/" + relative, {title, "Ana", "Crates", "House", "", 2020, 1}));
    }

    // Members are destroyed in reverse order: the scanner goes before the writer it was given, and
    // the folder goes last, once nothing uses the index in it.
    qbtest::TemporaryFolder folder;
    std::string music;
    std::string indexPath;
    std::unique_ptr<MusicLibraryIndexWriter> writer;
    std::unique_ptr<MusicLibraryScanner> scanner;
};

TEST_F(MusicLibraryScannerTest, IndexesTheTreeAndFollowsChanges)
{
    tagged("Ana/one.mp3", "One");
    tagged("Ana/Live/two.flac", "Two");
    tagged(".hidden/three.ogg", "Three");
    folder.writeFile("Music/cover.jpg", "not media");
    MusicLibraryScanner::Summary first = scan();
    // Two of four files count: the one under the hidden folder and the picture are passed over.
    EXPECT_EQ(first.written, 2U);
    EXPECT_EQ(indexedPaths(), (std::vector<std::string>{"Ana/Live/two.flac", "Ana/one.mp3"}));
    const auto record = MusicLibraryIndexReader::open(indexPath)->record(MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "Ana/one.mp3"));
    ASSERT_TRUE(record && *record);
    EXPECT_EQ((*record)->tags.title, "One");
    EXPECT_EQ((*record)->mediaType, MusicLibraryRecord::kMediaTypeMusic);
    const double added = (*record)->addedDate;
    EXPECT_GT(added, 0.0);

    const MusicLibraryScanner::Summary again = scan();
    EXPECT_EQ(again.written, 0U);
    EXPECT_EQ(again.unchanged, 2U);

    tagged("Ana/one.mp3", "One (Edit)");
    // Moves the time 5 seconds ahead, so the rewritten file cannot share its earlier modification
    // time however quickly the test runs.
    std::filesystem::last_write_time(music + "/Ana/one.mp3", std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    std::filesystem::remove(music + "/Ana/Live/two.flac");
    const MusicLibraryScanner::Summary changed = scan();
    EXPECT_EQ(changed.written, 1U);
    EXPECT_EQ(changed.removed, 1U);
    const auto edited = MusicLibraryIndexReader::open(indexPath)->record(MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "Ana/one.mp3"));
    ASSERT_TRUE(edited && *edited);
    EXPECT_EQ((*edited)->tags.title, "One (Edit)");
    // An edit keeps the date the file was first added.
    EXPECT_DOUBLE_EQ((*edited)->addedDate, added);
}

TEST_F(MusicLibraryScannerTest, SkipsEachBadFileWithOneLogLineAndGoesOn)
{
    std::mt19937 random(11);
    std::string noise(3000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    tagged("good.mp3", "Good");
    folder.writeFile("Music/empty.mp3", "");
    folder.writeFile("Music/noise.flac", noise);
    folder.writeFile("Music/truncated.m4a", "\0\0\0\x20" "ftypM4A ");
    const std::string locked = folder.writeFile("Music/locked.ogg", "x");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const bool root = ::geteuid() == 0;  // root reads it anyway, and it is still no media file
    ASSERT_TRUE(TaggedAudioFiles::write(music + "/huge.flac", {std::string(50000, 't'), "Ana", "", "", "", 0, 0}));

    LogCapture captured;
    const MusicLibraryScanner::Summary summary = scan();
    // Four files are skipped but five lines are logged: huge.flac is indexed with its title cut,
    // and the cut has its own line.
    EXPECT_EQ(summary.skipped, 4U);
    EXPECT_EQ(indexedPaths(), (std::vector<std::string>{"good.mp3", "huge.flac"}));
    for (const char* name : {"empty.mp3", "noise.flac", "truncated.m4a", "locked.ogg", "huge.flac"})
        EXPECT_EQ(captured.count(name), 1U) << name << (root ? " (as root)" : "");
    EXPECT_EQ(captured.lines().size(), 5U);

    // The same bad files are not reported again.
    captured.clear();
    // Nothing on disk has changed, so a second pass over the same files has to stay silent.
    scan();
    EXPECT_TRUE(captured.lines().empty());
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

/// Puts a picture of `bytes` bytes into the tags of the FLAC, M4A or MP3 file at `path` (a
/// FLAC picture block holds at most 16 MiB).
bool addPicture(const std::string& path, std::size_t bytes)
{
    const TagLib::ByteVector data(static_cast<unsigned int>(bytes), '\xff');
    if (path.ends_with(".flac")) {
        TagLib::FLAC::File file(path.c_str());
        auto* picture = new TagLib::FLAC::Picture;
        picture->setMimeType("image/jpeg");
        picture->setData(data);
        // The file takes ownership of the picture, so it is not deleted here.
        file.addPicture(picture);
        return file.save();
    }
    if (path.ends_with(".m4a")) {
        TagLib::MP4::File file(path.c_str());
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, data));
        // Sets the whole cover list under the "covr" atom, replacing any that was there.
        file.tag()->setItem("covr", covers);
        return file.save();
    }
    // Every other extension is treated as MP3.
    TagLib::MPEG::File file(path.c_str());
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/jpeg");
    frame->setPicture(data);
    // The argument true creates an ID3v2 tag if the file has none, so the pointer can be used at
    // once. The tag then owns the frame.
    file.ID3v2Tag(true)->addFrame(frame);
    return file.save();
}

TEST_F(MusicLibraryScannerTest, ArtworkOverTheCapIsIgnoredWithOneLogLineAndTheFileIsIndexed)
{
    // Just 1024 bytes over the cap. Only the M4A and MP3 files get this picture; the FLAC file
    // gets a small one and has to cause no log line.
    const std::size_t huge = MediaFileInfo::kLargestArtwork + 1024;
    for (const char* name : {"cover.m4a", "cover.mp3"}) {
        tagged(name, "Covered");
        ASSERT_TRUE(addPicture(music + "/" + name, huge)) << name;
    }
    tagged("small.flac", "Small");
    ASSERT_TRUE(addPicture(music + "/small.flac", 1024));

    // Captures only the thread that calls scan, so lines from other threads cannot upset the exact
    // count below.
    LogCapture captured(LogCapture::Threads::callingOnly);
    const MusicLibraryScanner::Summary summary = scan();
    // Too large a picture costs the file its artwork, not its place in the index.
    EXPECT_EQ(summary.skipped, 0U);
    EXPECT_EQ(indexedPaths(), (std::vector<std::string>{"cover.m4a", "cover.mp3", "small.flac"}));
    for (const char* name : {"cover.m4a", "cover.mp3"}) {
        EXPECT_EQ(captured.count(name), 1U) << name;
        EXPECT_FALSE(MediaFileInfo::readArtwork(music + "/" + name)) << name;  // not shown either
    }
    EXPECT_EQ(captured.count("artwork"), 2U);
    EXPECT_EQ(captured.lines().size(), 2U) << ::testing::PrintToString(captured.lines());
}

TEST_F(MusicLibraryScannerTest, KeepsPlaylistEntriesInsideTheMusicFolderOnly)
{
    tagged("a.mp3", "A");
    tagged("Sub/b.mp3", "B");
    // A real, tagged file, so its entries are refused for where it lies and not because it cannot
    // be read.
    const std::string outside = folder.pathOf("outside.mp3");
    ASSERT_TRUE(TaggedAudioFiles::write(outside, {"Out", "", "", "", "", 0, 0}));
    std::filesystem::create_symlink(outside, music + "/Sub/link.mp3");
    folder.writeFile("Music/Lists/Friday.m3u",
                     "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,B\r\n../Sub/b.mp3\r\n" + outside + "\n../../outside.mp3\n../Sub/link.mp3\nfile://" + music +
                         "/a.mp3\nmissing.mp3\n");
    const MusicLibraryScanner::Summary summary = scan();
    EXPECT_EQ(summary.playlists, 1U);
    const auto playlists = MusicLibraryIndexReader::open(indexPath)->playlists();
    ASSERT_TRUE(playlists);
    ASSERT_EQ(playlists->size(), 1U);
    EXPECT_EQ(playlists->front().name, "Friday");
    // b stands before a, as in the list, although sorting by name would swap them.
    EXPECT_EQ(playlists->front().items, (std::vector<std::uint64_t>{MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "Sub/b.mp3"),
                                                                     MusicLibraryRecord::persistentIDFor(MusicLibraryRoot::music, "a.mp3")}));
    // The link leads out of the folder, so neither it nor the file it leads to is an item.
    EXPECT_EQ(indexedPaths(), (std::vector<std::string>{"Sub/b.mp3", "a.mp3"}));

    std::filesystem::remove(music + "/Lists/Friday.m3u");
    // With its file gone, the playlist has to leave the index on the next scan.
    scan();
    EXPECT_TRUE(MusicLibraryIndexReader::open(indexPath)->playlists()->empty());
}

TEST_F(MusicLibraryScannerTest, AMissingRootEmptiesItsPartOnly)
{
    tagged("a.mp3", "A");
    ASSERT_TRUE(TaggedAudioFiles::write(folder.pathOf("Docs/doc.mp3"), {"Doc", "", "", "", "", 0, 0}));
    scan();
    scan(MusicLibraryRoot::documents);
    std::filesystem::remove_all(music);
    // A root that no longer exists is no error: the scan succeeds and counts its one record as
    // removed.
    EXPECT_EQ(scan().removed, 1U);
    EXPECT_TRUE(indexedPaths().empty());
    EXPECT_EQ(indexedPaths(MusicLibraryRoot::documents), std::vector<std::string>{"doc.mp3"});
}

}  // namespace
