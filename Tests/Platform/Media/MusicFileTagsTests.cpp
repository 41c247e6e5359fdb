/*
 * Generates real audio files in a temporary folder, reads them back through MusicFileTags::read
 * and compares the result with what was written. The parameterised suite runs one round trip per
 * container format; the plain tests cover an oversized tag, input that is not media, and the
 * extension checks. Each test that touches files makes its own folder, so no state passes between
 * tests.
 */
#include "Platform/Media/MusicFileTags.h"

#include "Support/TaggedAudioFiles.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using namespace platform;
using qbtest::TaggedAudioFiles;

namespace {

class MusicFileTagsFormatTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicFileTagsFormatTest, ReadsWhatTagLibWrote)
{
    const qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf(std::string("song.") + GetParam());
    ASSERT_TRUE(TaggedAudioFiles::write(path, {"Déjà Vu", "Zoë", "Crates", "House", "Warm", 2019, 7}));
    const Result<MusicFileTags> tags = MusicFileTags::read(path);
    // ASSERT ends the test here on failure, because the lines below dereference the result.
    ASSERT_TRUE(tags) << tags.error().description();
    EXPECT_EQ(tags->title, "Déjà Vu");
    EXPECT_EQ(tags->artist, "Zoë");
    EXPECT_EQ(tags->albumTitle, "Crates");
    EXPECT_EQ(tags->genre, "House");
    EXPECT_EQ(tags->comments, "Warm");
    EXPECT_EQ(tags->year, 2019);
    EXPECT_EQ(tags->trackNumber, 7);
    // The length is checked as a range, so padding or rounding in one codec does not fail the
    // test.
    EXPECT_GT(tags->durationSeconds, 0.1);
    EXPECT_LT(tags->durationSeconds, 0.5);
    EXPECT_EQ(tags->sampleRate, 44100);
    EXPECT_TRUE(tags->warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, MusicFileTagsFormatTest, ::testing::Values("mp3", "flac", "m4a", "ogg"));

TEST(MusicFileTagsTest, CutsAHugeTagAndSaysSo)
{
    const qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("huge.flac");
    // The title is 100,002 bytes in UTF-8, as the é takes two, and has to come back at exactly
    // kLongestTag bytes.
    ASSERT_TRUE(TaggedAudioFiles::write(path, {std::string(100000, 'a') + "é", "Ana", "", "", "", 0, 0}));
    const Result<MusicFileTags> tags = MusicFileTags::read(path);
    ASSERT_TRUE(tags) << tags.error().description();
    ASSERT_TRUE(tags->title);
    EXPECT_EQ(tags->title->size(), MusicFileTags::kLongestTag);
    EXPECT_EQ(tags->artist, "Ana");
    EXPECT_FALSE(tags->albumTitle);  // an empty tag is no tag
    ASSERT_EQ(tags->warnings.size(), 1U);
    EXPECT_NE(tags->warnings[0].find("title"), std::string::npos);
}

TEST(MusicFileTagsTest, RefusesFilesThatAreNoMedia)
{
    const qbtest::TemporaryFolder folder;
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::string whole = [] {
        const qbtest::TemporaryFolder scratch;
        const std::string path = scratch.pathOf("whole.mp3");
        TaggedAudioFiles::write(path, {"T", "A", "", "", "", 0, 0});
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Also catches a failed write in the lambda above, and makes the 120-byte prefix below a real
    // truncation.
    ASSERT_GT(whole.size(), 200U);
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"empty.mp3", ""},
        {"noise.flac", noise},
        {"noise.m4a", noise},
        {"noise.ogg", noise},
        {"truncated.mp3", whole.substr(0, 120)},
        {"text.wav", "RIFF but not really"},
    };
    for (const auto& entry : cases) {
        const Result<MusicFileTags> tags = MusicFileTags::read(folder.writeFile(entry.name, entry.contents));
        ASSERT_FALSE(tags) << entry.name;
        // The error has to name the file, so that a log line made from it can be traced.
        EXPECT_NE(tags.error().description().find(entry.name), std::string::npos) << tags.error().description();
    }
    EXPECT_FALSE(MusicFileTags::read(folder.pathOf("missing.mp3")));
}

TEST(MusicFileTagsTest, KnowsMediaAndVideoExtensions)
{
    // Upper case has to match too.
    EXPECT_TRUE(MusicFileTags::isMediaExtension("MP3"));
    EXPECT_TRUE(MusicFileTags::isMediaExtension("flac"));
    EXPECT_TRUE(MusicFileTags::isMediaExtension("m4v"));
    EXPECT_FALSE(MusicFileTags::isMediaExtension("m3u"));
    EXPECT_FALSE(MusicFileTags::isMediaExtension("jpg"));
    EXPECT_TRUE(MusicFileTags::isVideoExtension("MOV"));
    EXPECT_FALSE(MusicFileTags::isVideoExtension("m4a"));
}

}  // namespace
