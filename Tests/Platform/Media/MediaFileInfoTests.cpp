/*
 * Checks the reading of tags, length, sound rates and embedded pictures from media files that
 * ffmpeg makes on the spot. The suite's setup encodes one WAV in several ways and the tests share
 * those files, so they treat them as read-only and write damaged or false files under other names.
 * Good files are compared with the values they were encoded with. Bad ones must give an error, or
 * at least a result within the reader's limits.
 */
#include "Platform/Media/MediaFileInfo.h"

#include "Platform/UI/Image.h"
#include "Support/AudioFixtureFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace platform;

namespace {

/// One second of tone as WAV and as tagged encodings of it, made once for the suite.
class MediaFileInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held by a pointer so that the files live from the suite's setup to its teardown, where
        // they are deleted.
        files = new qbtest::AudioFixtureFiles;
        // 44100 equal samples make one second at the 44100 Hz that the tag test expects.
        wav = files->writeWav("tone.wav", {std::vector<float>(44100, 0.25f)});
        tagged = files->encode(wav, "tagged.mp3",
                               "-c:a libmp3lame -b:a 128k -metadata title='Über Song' -metadata artist=Ana -metadata album=Crates "
                               "-metadata genre=House -metadata comment=Warm");
        const std::string cover = files->folder().pathOf("cover.png");
        const std::string makeCover = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=32x32 -frames:v 1 '" +
                                      cover + "'";
        ASSERT_EQ(std::system(makeCover.c_str()), 0);
        // The WAV is input 0 and the picture input 1, so the maps take sound from the first and a
        // video stream from the second. The attached_pic mark is what makes that stream a cover
        // picture.
        withArtwork = files->encode(wav, "cover.mp3",
                                    "-i '" + cover + "' -map 0:a -map 1:v -c:a libmp3lame -c:v png -id3v2_version 3 "
                                    "-disposition:v:0 attached_pic");
        // Given no tags, so the title test can tell that the file's name is not used in place of a
        // missing title.
        untitled = files->encode(wav, "Track 01.m4a", "-c:a aac -b:a 96k");
        // 6000 one-byte characters, so that cutting the title cannot split a character and the
        // size can be compared exactly.
        longTitle = files->encode(wav, "long.mp3", "-c:a libmp3lame -metadata title=" + std::string(6000, 'x'));
    }
    static void TearDownTestSuite()
    {
        delete files;
        files = nullptr;
    }

    static inline qbtest::AudioFixtureFiles* files = nullptr;
    static inline std::string wav, tagged, withArtwork, untitled, longTitle;
};

TEST_F(MediaFileInfoTest, ReadsTheCommonTagsLengthAndSoundRates)
{
    const Result<MediaFileInfo> info = MediaFileInfo::read(tagged);
    ASSERT_TRUE(info) << info.error().description();
    EXPECT_EQ(info->title, "Über Song");
    EXPECT_EQ(info->artist, "Ana");
    EXPECT_EQ(info->album, "Crates");
    EXPECT_EQ(info->genre, "House");
    EXPECT_EQ(info->comment, "Warm");
    // The length is not exact, because MP3 holds whole frames: at 1152 samples each, 44100 samples
    // need at least 39 frames, which is about 1.019 seconds.
    EXPECT_NEAR(info->durationSeconds, 1.0, 0.1);
    EXPECT_EQ(info->sampleRate, 44100.0);
    ASSERT_TRUE(info->bitsPerSecond);
    EXPECT_NEAR(*info->bitsPerSecond, 128000.0, 1.0);
}

TEST_F(MediaFileInfoTest, AFileWithoutTagsHasNoneAndStillItsLength)
{
    const Result<MediaFileInfo> info = MediaFileInfo::read(untitled);
    ASSERT_TRUE(info) << info.error().description();
    EXPECT_FALSE(info->title);
    EXPECT_FALSE(info->artist);
    EXPECT_NEAR(info->durationSeconds, 1.0, 0.1);
    // No embedded picture counts as a failure of readArtwork, although the file itself is read
    // without error.
    EXPECT_FALSE(MediaFileInfo::readArtwork(untitled));
}

TEST_F(MediaFileInfoTest, ALongTagIsCut)
{
    const Result<MediaFileInfo> info = MediaFileInfo::read(longTitle);
    ASSERT_TRUE(info && info->title);
    EXPECT_EQ(info->title->size(), MediaFileInfo::kLongestTag);
}

TEST_F(MediaFileInfoTest, GivesTheEmbeddedPicture)
{
    const Result<Data> artwork = MediaFileInfo::readArtwork(withArtwork);
    ASSERT_TRUE(artwork) << artwork.error().description();
    // Decoding the bytes shows that they are the whole picture; its width matches the 32 by 32
    // cover made in the setup.
    const auto picture = Image::fromData(*artwork);
    ASSERT_TRUE(picture);
    EXPECT_EQ((*picture)->pixelWidth(), 32);
}

TEST_F(MediaFileInfoTest, FilesThatAreNoMediaGiveAnErrorNamingThem)
{
    const std::string text = files->folder().writeFile("notes.mp3", "not a song at all");
    // One file exists but holds plain text under a media name, and the other does not exist. Both
    // errors must contain the path, so that the user can tell which file failed.
    for (const std::string& path : {text, files->folder().pathOf("missing.mp3")}) {
        const auto info = MediaFileInfo::read(path);
        ASSERT_FALSE(info) << path;
        EXPECT_NE(info.error().description().find(path), std::string::npos);
        EXPECT_FALSE(MediaFileInfo::readArtwork(path));
    }
}

// Files come from the user's folders: damaged tags and pictures must fail cleanly.
TEST_F(MediaFileInfoTest, DamagedFilesNeverCrashTheReader)
{
    // The seed is fixed, so each run damages the same positions with the same values and a failure
    // can be repeated.
    std::mt19937 random(23);
    for (const std::string& source : {tagged, withArtwork}) {
        const std::vector<std::uint8_t> original = qbtest::AudioFixtureFiles::readBytes(source);
        ASSERT_GT(original.size(), 1000u);
        for (int round = 0; round < 60; ++round) {
            // Each round starts again from the intact bytes, so damage does not pile up over the
            // 60 rounds.
            std::vector<std::uint8_t> damaged = original;
            // Gives 1 to 24 replaced bytes; a position may be hit twice.
            const int flips = 1 + static_cast<int>(random() % 24);
            // Mostly the head of the file, where the tags and the picture live.
            for (int i = 0; i < flips; ++i) damaged[random() % std::min<std::size_t>(damaged.size(), 2048)] = static_cast<std::uint8_t>(random());
            const std::string path = files->writeBytes("damaged.mp3", damaged);
            // Both success and failure are accepted for a damaged file. What is checked is that
            // the call returns and that a title, if there is one, stays within its limit, here
            // with three bytes of leeway over the exact cut of the ASCII title above.
            if (const auto info = MediaFileInfo::read(path); info && info->title) {
                EXPECT_LE(info->title->size(), MediaFileInfo::kLongestTag + 3);
            }
            // The picture is read separately from the tags, so it is tried even when reading the
            // tags has failed.
            if (const auto artwork = MediaFileInfo::readArtwork(path)) {
                EXPECT_LE(artwork->length(), MediaFileInfo::kLargestArtwork);
            }
        }
    }
}

}  // namespace
