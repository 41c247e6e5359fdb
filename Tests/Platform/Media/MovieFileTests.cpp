/*
 * Checks reading single pictures out of movie files, and whether a movie has sound, on small
 * movies made with ffmpeg. The movies are made at first use and shared by all tests here, which
 * therefore only read them; damaged variants are written as separate files. Results carry either a
 * value or an error, so each test checks for the value before looking at the picture.
 */
#include "Platform/Media/MovieFile.h"

#include "Platform/UI/Image.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/MovieFixtureFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using platform::MovieFile;

namespace {

// Colours after a lossy codec: near enough to the pure ones.
bool isRed(std::uint32_t argb) { return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 60 && (argb & 0xFF) < 60; }
bool isBlue(std::uint32_t argb) { return ((argb >> 16) & 0xFF) < 60 && ((argb >> 8) & 0xFF) < 60 && (argb & 0xFF) > 200; }

// Making a movie takes ffmpeg about a second, so the binary makes each one once; the
// folder goes when the process ends.
struct Movies {
    // Must stay the first member: the paths below are initialised by calling it, and members are
    // initialised in order of declaration.
    qbtest::MovieFixtureFiles files;
    // The movie made with the final true is the one with sound; the test picture has none. The
    // sound test relies on that difference.
    std::string colours = files.redThenBlue("colours.mp4", 320, 240, true);
    std::string picture = files.testPicture("picture.mp4", 320, 240, 6);
};

const Movies& movies()
{
    // Built on the first call and kept until the process ends, so a run that selects none of these
    // tests never starts ffmpeg.
    static const Movies made;
    return made;
}

class MovieFileTest : public ::testing::Test {
protected:
    const std::string& colours = movies().colours;
    const std::string& picture = movies().picture;
};

TEST_F(MovieFileTest, DecodesThePictureShownAtTheAskedTime)
{
    ASSERT_FALSE(colours.empty());
    // Zero for both bounds asks for the movie's own size. One second in lies in the red part, five
    // seconds in the blue part.
    const auto early = MovieFile::frameAt(colours, 1.0, 0, 0);
    const auto late = MovieFile::frameAt(colours, 5.0, 0, 0);
    ASSERT_TRUE(early) << early.error().description();
    ASSERT_TRUE(late) << late.error().description();
    EXPECT_TRUE(isRed((*early)->pixelAt(160, 120)));
    EXPECT_TRUE(isBlue((*late)->pixelAt(160, 120)));
    EXPECT_EQ((*late)->pixelWidth(), 320);
    EXPECT_EQ((*late)->pixelHeight(), 240);
}

TEST_F(MovieFileTest, AMovieShorterThanTheTimeGivesItsLastPicture)
{
    // A time past the end is no error: the last picture, which is blue, is given instead.
    const auto frame = MovieFile::frameAt(colours, 60.0, 0, 0);
    ASSERT_TRUE(frame) << frame.error().description();
    EXPECT_TRUE(isBlue((*frame)->pixelAt(160, 120)));
}

// The bounds asked for and the size expected from the 320 by 240 movie. A bound of zero means no
// limit.
struct FitCase {
    int maxWidth;
    int maxHeight;
    int width;
    int height;
};

class MovieFileFitTest : public MovieFileTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(MovieFileFitTest, FitsInsideTheBoundsKeepingTheAspectNeverEnlarging)
{
    const auto frame = MovieFile::frameAt(picture, 5.0, GetParam().maxWidth, GetParam().maxHeight);
    ASSERT_TRUE(frame) << frame.error().description();
    EXPECT_EQ((*frame)->pixelWidth(), GetParam().width);
    EXPECT_EQ((*frame)->pixelHeight(), GetParam().height);
    EXPECT_EQ((*frame)->scale(), 1.0);
}

// The smaller ratio decides: for 340 by 200 it is 200/240, so the width becomes 320 × 200/240 =
// 266.7, rounded to 267. For 160 by 1000 it is one half, giving 160 by 120. Bounds of 1000 would
// allow more than the original size, so it stays.
INSTANTIATE_TEST_SUITE_P(Table, MovieFileFitTest,
                         ::testing::Values(FitCase{340, 200, 267, 200}, FitCase{160, 1000, 160, 120},
                                           FitCase{1000, 1000, 320, 240}, FitCase{0, 0, 320, 240}));

TEST_F(MovieFileTest, TellsWhetherAMovieHasSound)
{
    const auto withSound = MovieFile::hasAudioStream(colours);
    const auto silent = MovieFile::hasAudioStream(picture);
    // Tells whether both files could be read at all; the answers themselves are read through the
    // stars below.
    ASSERT_TRUE(withSound && silent);
    EXPECT_TRUE(*withSound);
    EXPECT_FALSE(*silent);
}

TEST_F(MovieFileTest, FilesThatAreNoMovieGiveAnErrorNamingThem)
{
    const std::string cut = movies().files.truncatedCopy(picture, "cut.mp4", 2000);
    const std::string text = movies().files.folder().writeFile("notes.mov", "not a movie at all");
    const qbtest::AudioFixtureFiles audio;
    const std::string sound = audio.writeWav("tone.wav", {std::vector<float>(4410, 0.25f)});
    // The sound file is intact but has no picture, so it fails just like the cut, the false and
    // the absent one.
    for (const std::string& path : {cut, text, sound, movies().files.folder().pathOf("missing.mov")}) {
        const auto frame = MovieFile::frameAt(path, 5.0, 340, 200);
        ASSERT_FALSE(frame) << path;
        EXPECT_NE(frame.error().description().find(path), std::string::npos);
    }
    // This is the error case, a file that can't be read, and not the answer "no sound".
    EXPECT_FALSE(MovieFile::hasAudioStream(text));
}

TEST_F(MovieFileTest, DamagedMoviesNeverCrashTheReader)
{
    std::ifstream in(picture, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also protects the remainder below, which would divide by zero for an empty file.
    ASSERT_GT(original.size(), 1000u);
    // The fixed seed gives the same numbers on every run, so a round that fails can be repeated.
    std::mt19937 random(16);
    int pictures = 0;
    for (int round = 0; round < 40; ++round) {
        std::string damaged = original;
        const int flips = 1 + static_cast<int>(random() % 32);
        for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] = static_cast<char>(random());
        const std::string path = movies().files.folder().writeFile("damaged.mp4", damaged);
        const auto frame = MovieFile::frameAt(path, 5.0, 340, 200);
        // Either outcome is allowed, as some damage leaves the picture readable. A picture that
        // does come back must still keep to the bounds.
        if (frame) {
            ++pictures;
            EXPECT_LE((*frame)->pixelWidth(), 340);
            EXPECT_LE((*frame)->pixelHeight(), 200);
        }
        // The answer doesn't matter here; the call only has to return.
        MovieFile::hasAudioStream(path);
    }
    RecordProperty("pictures", pictures);
}

}  // namespace
