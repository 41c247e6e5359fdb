#include "Platform/Foundation/URL.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(URL::fromString("files:///tmp/a.mp3").isFileURL());
}

}  // namespace
