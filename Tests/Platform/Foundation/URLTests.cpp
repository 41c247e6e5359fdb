/*
 * Checks how URLs are parsed from text and built from file paths, and that converting between the
 * two loses nothing. The file cases go from a path to percent-encoded text and back, comparing
 * bytes rather than characters, and also pass through the way ApplicationHost turns command line
 * arguments into URLs.
 */
#include "Platform/Foundation/URL.h"

#include "Platform/UI/ApplicationHost.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::URL;

namespace {

struct SchemeCase {
    const char* text;
    const char* scheme;
    const char* absolute;
};

class URLSchemeTest : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(URLSchemeTest, KeepsTheSchemeAsWrittenAndEveryColonAfterIt)
{
    const URL url = URL::fromString(GetParam().text);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), GetParam().scheme);
    EXPECT_EQ(url.absoluteString(), GetParam().absolute);
}

// The scheme ends at the first colon and later colons belong to the rest, so
// "videos:videos:itunes:42" has the scheme "videos". Nothing is normalised: "HTTPS" keeps its
// capitals and %20 stays encoded.
INSTANTIATE_TEST_SUITE_P(
    Table, URLSchemeTest,
    ::testing::Values(SchemeCase{"com.apple.iTunes:1234", "com.apple.iTunes", "com.apple.iTunes:1234"},
                      SchemeCase{"videos:photos:AB-12/L0/001", "videos", "videos:photos:AB-12/L0/001"},
                      SchemeCase{"videos:videos:itunes:42", "videos", "videos:videos:itunes:42"},
                      SchemeCase{"spotify:track:6rqhFgbbKwnb9MLmUQDhG6", "spotify", "spotify:track:6rqhFgbbKwnb9MLmUQDhG6"},
                      SchemeCase{"videos:bundle:/Demo%20Content/a.mov", "videos", "videos:bundle:/Demo%20Content/a.mov"},
                      SchemeCase{"HTTPS://example.org/A", "HTTPS", "HTTPS://example.org/A"}));

TEST(URLTest, TextThatIsNoURLGivesAnInvalidOne)
{
    EXPECT_FALSE(URL::fromString("no scheme at all").isValid());
    EXPECT_FALSE(URL::fromString("videos:with space").isValid());
    EXPECT_FALSE(URL::fromString("").isValid());
    EXPECT_EQ(URL().scheme(), "");
}

TEST(URLTest, FileURLsAreRecognisedInAnyCase)
{
    EXPECT_TRUE(URL::fileURL("/tmp/a b.mp3").isFileURL());
    EXPECT_EQ(URL::fileURL("/tmp/a b.mp3").path(), "/tmp/a b.mp3");
    EXPECT_TRUE(URL::fromString("FILE:///tmp/a.mp3").isFileURL());
    // The whole scheme has to match, so "files" is not taken for "file".
    EXPECT_FALSE(URL::fromString("files:///tmp/a.mp3").isFileURL());
}

// A path is bytes: a file whose name is not UTF-8 (an old Latin-1 name, say) keeps its bytes
// through its URL, from the command line's argument and from a URL text a desktop sends.
TEST(URLTest, AFileURLKeepsThePathsBytesEvenWhenTheyAreNotUtf8)
{
    const qbtest::TemporaryFolder folder;
    // 0xE9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence; followed by "t" it is
    // ill-formed, so treating the path as UTF-8 text would damage it.
    const std::string path = folder.pathOf("latin1-\xe9t\xe9.wav");
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before it is used below.
    std::ofstream(path) << "RIFF";
    const URL url = URL::fileURL(path);
    EXPECT_TRUE(url.absoluteString().ends_with("/latin1-%E9t%E9.wav")) << url.absoluteString();
    EXPECT_EQ(url.path(), path);
    EXPECT_EQ(url.lastPathComponent(), "latin1-\xe9t\xe9.wav");
    EXPECT_EQ(url.pathExtension(), "wav");
    EXPECT_EQ(URL::fromString(url.absoluteString()).path(), path);
    EXPECT_EQ(url.deletingLastPathComponent().appendingPathComponent("latin1-\xe9t\xe9.wav"), url);

    // The first argument is the program's name and gives no URL, hence one result from two
    // arguments.
    const std::vector<URL> fromArguments = platform::ApplicationHost::urlsFromArguments({"quib", path});
    ASSERT_EQ(fromArguments.size(), 1u);
    EXPECT_TRUE(platform::ApplicationHost::isOpenableFileURL(fromArguments.front()));
    EXPECT_TRUE(platform::ApplicationHost::isOpenableFileURL(URL::fromString(url.absoluteString())));
}

// UTF-8 names and the characters a URL must encode come out as they always did.
TEST(URLTest, AFileURLOfAUtf8PathIsWrittenAsBefore)
{
    // A raw # or ? would start a fragment or a query and a raw % an escape, so they become %23,
    // %3F and %25, while the square brackets stay as they are.
    EXPECT_EQ(URL::fileURL("/Music/Caf\xc3\xa9 #1 [live] 100%?.mp3").absoluteString(),
              "file:///Music/Caf%C3%A9%20%231%20[live]%20100%25%3F.mp3");
    EXPECT_EQ(URL::fileURL("/a/b c.mp3").path(), "/a/b c.mp3");
    EXPECT_EQ(URL::fromString("file:///Music/Caf%C3%A9.mp3").path(), "/Music/Caf\xc3\xa9.mp3");
}

}  // namespace
