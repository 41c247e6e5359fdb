/*
 * Tests bookmarks that turn a file's path and identity into data and later lead back to the file.
 * The data is a property list, which read decodes without needing the file, while resolve also
 * requires that a file is still there. The tests go from a plain round trip through missing files
 * and foreign property lists to randomly damaged bytes.
 */
#include "Platform/Foundation/FileBookmark.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;

namespace {

class FileBookmarkTest : public ::testing::Test {
protected:
    qbtest::TemporaryFolder folder;
};

TEST_F(FileBookmarkTest, FindsTheFileAgainAndKeepsItsIdentity)
{
    // The space and the non-ASCII letter check that the path comes back unchanged. The five
    // characters of content are the size expected at the end.
    const std::string song = folder.writeFile("Crates/song ü.mp3", "12345");
    const Result<Data> bookmark = FileBookmark::make(song);
    ASSERT_TRUE(bookmark) << bookmark.error().description();
    const Result<std::string> found = FileBookmark::resolve(*bookmark);
    ASSERT_TRUE(found) << found.error().description();
    EXPECT_EQ(*found, song);
    const auto contents = FileBookmark::read(*bookmark);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->inode, FileManager::attributes(song)->inode);
    EXPECT_EQ(contents->sizeInBytes, 5u);
}

TEST_F(FileBookmarkTest, AFileGoneOrTurnedIntoAFolderDoesNotResolveAndTheErrorNamesThePath)
{
    const std::string song = folder.writeFile("gone.mp3", "x");
    // Made while the file still exists, because make refuses a path without a file, as checked
    // further down.
    const Data bookmark = *FileBookmark::make(song);
    ASSERT_TRUE(FileManager::remove(song));
    const auto missing = FileBookmark::resolve(bookmark);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().description().find(song), std::string::npos);
    EXPECT_EQ(FileBookmark::read(bookmark)->path, song);  // still readable for the log line
    // The path exists again, but as a folder, so finding something there is not enough to resolve.
    folder.makeFolder("gone.mp3");
    EXPECT_FALSE(FileBookmark::resolve(bookmark));
    EXPECT_FALSE(FileBookmark::make(folder.pathOf("never.mp3")));
    EXPECT_FALSE(FileBookmark::make("relative.mp3"));
}

// A property list that is well formed but isn't a bookmark. The test writes it in binary form
// first, so the refusal is about its content and not its encoding.
struct ForeignCase {
    const char* name;
    Value list;
};
class FileBookmarkForeignTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(FileBookmarkForeignTest, DataThatIsNoBookmarkOfOursIsRefused)
{
    const Result<Data> data = PropertyList::write(GetParam().list, PropertyList::Format::binary);
    ASSERT_TRUE(data);
    EXPECT_FALSE(FileBookmark::read(*data));
    EXPECT_FALSE(FileBookmark::resolve(*data));
}

// An accepted list is a dictionary with Version 1 and an absolute Path given as text. Each row
// departs from that in one way, for instance Version 2 or the path "tmp".
INSTANTIATE_TEST_SUITE_P(
    Table, FileBookmarkForeignTest,
    ::testing::Values(ForeignCase{"AnArray", Value(ValueArray{Value("/tmp")})},
                      ForeignCase{"NoVersion", Value(ValueDictionary{{"Path", Value("/tmp")}})},
                      ForeignCase{"NewerVersion", Value(ValueDictionary{{"Version", Value(std::int64_t(2))}, {"Path", Value("/tmp")}})},
                      ForeignCase{"RelativePath", Value(ValueDictionary{{"Version", Value(std::int64_t(1))}, {"Path", Value("tmp")}})},
                      ForeignCase{"PathNotText", Value(ValueDictionary{{"Version", Value(std::int64_t(1))}, {"Path", Value(7)}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Bookmarks come back from files on disk: damaged ones must fail cleanly.
TEST_F(FileBookmarkTest, MutatedBookmarksResolveOrFailButNeverCrash)
{
    const std::string song = folder.writeFile("song.mp3", "x");
    const std::vector<std::uint8_t> original = FileBookmark::make(song)->vector();
    // The fixed seed gives the same random sequence on each run, which helps to repeat a failure.
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> damaged = original;
        // Gives 1 to 8 writes. Two may hit the same byte, or write the value already there, so
        // some rounds can leave the data intact.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        // About one round in four also cuts the data short. The remainder is smaller than the
        // size, so at least one byte goes and possibly all of them.
        if (random() % 4 == 0) damaged.resize(random() % damaged.size());
        const Data data(std::move(damaged));
        // Damage may leave a list that still reads as a bookmark. Even then the path must be
        // absolute, and so not empty.
        if (const auto contents = FileBookmark::read(data)) {
            EXPECT_EQ(contents->path.front(), '/');
        }
        // The outcome is ignored, since either is allowed; the call just has to return.
        FileBookmark::resolve(data);
    }
}

}  // namespace
