// Paths an index names outside the folder it indexes: a damaged or foreign index cannot make
// the library list, play or show a file elsewhere; the records are left out with one line.
#include "Platform/Foundation/Log.h"
#include "Platform/Media/MediaLibrary.h"
#include "Platform/Media/MusicLibraryIndexWriter.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

TEST(MediaLibraryContainmentTest, APathStaysInsideItsFolderOnlyWithoutAbsoluteOrDotComponents)
{
    // The check works on whole components. "..song.mp3" passes because its only component is
    // longer than two dots, while "a/.." fails although it would lead back to the folder itself. A
    // doubled or trailing slash fails as well, since it leaves an empty component.
    const std::pair<const char*, bool> cases[] = {
        {"song.mp3", true},   {"Artist/Album/song.mp3", true}, {"..song.mp3", true},       {"", false},
        {"/etc/passwd", false}, {"../song.mp3", false},        {"a/../../song.mp3", false}, {"a/./song.mp3", false},
        {"a//song.mp3", false}, {"a/..", false},               {"a/", false}};
    for (const auto& [path, inside] : cases) EXPECT_EQ(MediaLibrary::staysInsideFolder(path), inside) << path;
}

TEST(MediaLibraryContainmentTest, RecordsOfPathsOutsideTheFolderAreLeftOutWithOneLine)
{
    qbtest::TemporaryFolder folder;
    const std::string index = folder.pathOf("index.sqlite");
    {
        Result<std::unique_ptr<MusicLibraryIndexWriter>> writer = MusicLibraryIndexWriter::start(index);
        ASSERT_TRUE(writer);
        // Two of the five may be listed. "Videos/../../up.mp3" starts inside the folder and leaves
        // it only at its third component, so looking at the beginning of a path would not be
        // enough.
        for (const char* path : {"kept.mp3", "../escaped.m4v", "/home/someone/elsewhere.mp3", "Videos/kept.m4v", "Videos/../../up.mp3"}) {
            MusicLibraryRecord record;
            record.relativePath = path;
            record.persistentID = MusicLibraryRecord::persistentIDFor(record.root, record.relativePath);
            record.tags.title = path;
            (*writer)->write(std::move(record));
        }
        (*writer)->waitUntilWritten();
    }
    // Capturing starts before the library does, so a line logged while it starts or reads the
    // index is counted.
    LogCapture log;
    const auto library = make<MediaLibrary>(MediaLibrary::Configuration{"", "", index});
    ASSERT_TRUE(library->start());
    const auto contents = library->contents();
    ASSERT_TRUE(contents);
    std::vector<std::string> titles;
    for (const Ref<MediaItem>& item : contents->items) titles.push_back(item->title());
    // Sorted here so that the comparison doesn't depend on the library's order; in byte order the
    // capital V comes before k.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Videos/kept.m4v", "kept.mp3"}));
    EXPECT_EQ(log.count("lie outside their folder"), 1u);
    // The search answers none of them either, again with one line.
    const auto kept = library->search("kept", {MusicLibraryRoot::music});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 2u);
    // The count stays at one because "kept" matches no outside record. The search for "escaped"
    // does match one, drops it and logs again, which makes two.
    EXPECT_EQ(log.count("lie outside their folder"), 1u);
    const auto escaped = library->search("escaped", {MusicLibraryRoot::music});
    ASSERT_TRUE(escaped);
    EXPECT_TRUE(escaped->empty());
    EXPECT_EQ(log.count("lie outside their folder"), 2u);
    library->stop();
}

}  // namespace
