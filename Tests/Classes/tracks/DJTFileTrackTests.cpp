/*
 * Makes tracks straight from file URLs and compares what they report with files written for each
 * test. An untagged WAV shows the fallbacks, where the name and identifier come from the file
 * itself; an MP3 with tags and a cover shows that metadata in the file takes their place. Bytes
 * that are no media give no track, only a log line.
 */
#include "Classes/tracks/DJTFileTrack.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Media/FileAsset.h"
#include "Support/AudioFixtureFiles.h"

#include <gtest/gtest.h>

using platform::Value;

namespace {

class DJTFileTrackTest : public ::testing::Test {
protected:
    qbtest::AudioFixtureFiles files;
};

TEST_F(DJTFileTrackTest, IsNamedByItsFileAndDuration)
{
    // 201.26 s of mono audio at 8 kHz, without tags.
    const std::string song = files.writeWav("Song.wav", {std::vector<float>(1610080, 0.1f)}, 8000);
    const auto track = DJTFileTrack::trackWithURL(platform::URL::fileURL(song));
    ASSERT_TRUE(track);
    // The identifier is the file name without its extension plus the duration to one decimal:
    // 1610080 / 8000 = 201.26, written as 201.3.
    EXPECT_EQ(track->persistentID(), Value("Song-201.3"));
    EXPECT_EQ(track->name(), "Song");
    EXPECT_EQ(track->artist(), "");
    EXPECT_NEAR(track->duration(), 201.26f, 1e-3f);
    EXPECT_EQ(track->URL(), platform::URL::fileURL(song));
    EXPECT_EQ(track->mediaType(), 0xFFu);
    EXPECT_TRUE(track->asset());
    EXPECT_FALSE(track->artworkImage());
    EXPECT_FALSE(track->urlBookmarkData().empty());
    // A stored name wins over the file's.
    track->setObjectForKey(Value("Copied Track"), "Name");
    EXPECT_EQ(track->name(), "Copied Track");
}

TEST_F(DJTFileTrackTest, ReadsTheFilesTagsAndArtwork)
{
    const std::string wav = files.writeWav("tone.wav", {std::vector<float>(44100, 0.25f)});
    const std::string cover = files.folder().pathOf("cover.png");
    const std::string makeCover =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=40x40 -frames:v 1 '" + cover + "'";
    // The command needs ffmpeg on the search path; a failure stops the test before the encoder is
    // given a cover that does not exist.
    ASSERT_EQ(std::system(makeCover.c_str()), 0);
    // Sound comes from input 0 and the picture from input 1; attached_pic marks that picture as a
    // cover instead of a moving video stream.
    const std::string song = files.encode(wav, "tagged.mp3",
                                          "-i '" + cover + "' -map 0:a -map 1:v -c:a libmp3lame -c:v png -id3v2_version 3 "
                                          "-disposition:v:0 attached_pic -metadata title=Sunrise -metadata artist=Ana "
                                          "-metadata album=Roads");
    const auto track = DJTFileTrack::trackWithURL(platform::URL::fileURL(song));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->name(), "Sunrise");
    EXPECT_EQ(track->artist(), "Ana");
    EXPECT_EQ(track->album(), "Roads");
    EXPECT_EQ(track->mediaType(), 0xFFu);  // the cover is no video track
    EXPECT_TRUE(track->artworkImage());
    const auto copy = track->copy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*track));
    // Equal tracks must also hash alike, or a hashed container would miss the copy.
    EXPECT_EQ(copy->hash(), track->hash());
}

TEST_F(DJTFileTrackTest, RefusesAFileThatIsNoMedia)
{
    const std::string junk = files.writeBytes("junk.mp3", {1, 2, 3, 4});
    const platform::LogCapture log;
    EXPECT_FALSE(DJTFileTrack::trackWithURL(platform::URL::fileURL(junk)));
    EXPECT_EQ(log.count("Error: unable to create asset from "), 1u);
}

}  // namespace
