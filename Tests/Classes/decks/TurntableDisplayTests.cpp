/*
 * Checks the texts, times and end warning a deck's display derives from the deck and its song.
 * Some tests load a song and change its time, tempo or error flag, so values travel from song to
 * deck to display; others set the display's duration and time directly. Loading goes through the
 * track, then the duration, then the success flag.
 */
#include "Classes/decks/TurntableDisplay.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "DeckTestTrack.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

class TurntableDisplayTest : public ::testing::Test {
protected:
    // Builds a track from the given attributes and loads it. The attributes and the URL are set
    // before the deck gets the track, because the display takes its texts from them.
    platform::Ref<Song> load(const platform::ValueDictionary& attributes, float duration)
    {
        auto track = platform::make<qbtest::DeckTestTrack>();
        for (const auto& [key, value] : attributes) track->setAttribute(key, value);
        track->setURL(platform::URL::fileURL("/music/Night Drive.mp3"));
        deck->setSongTrack(track);
        deck->song()->setDuration(duration);
        deck->song()->setLoadingSuccess(true);
        return deck->song();
    }

    platform::Ref<Turntable> deck = Turntable::turntableWithNumber(1);
    // Bound to the display owned by the deck, so it must be declared after deck, which is built
    // first and destroyed last.
    TurntableDisplay& display = *deck->display();
};

struct EndWarningCase {
    const char* label;
    float tempo;
    float time;
    // When false, the deck still plays first and is stopped afterwards, so the case tests that a
    // warning already given is withdrawn.
    bool playing;
    bool approaching;
};

class TurntableDisplayEndTest : public TurntableDisplayTest, public ::testing::WithParamInterface<EndWarningCase> {};

TEST_P(TurntableDisplayEndTest, WarnsThirtySecondsBeforeTheEndAtTheDeckSpeed)
{
    const EndWarningCase& c = GetParam();
    const platform::Ref<Song> song = load({}, 200.0f);
    deck->effect("tempo")->setMaxValue(1.5f);
    deck->effect("tempo")->setCurrentValue(c.tempo);
    // The deck has to be playing before the time is set, since the warning is judged for a moving
    // deck.
    deck->setIsPlaying(true);
    song->setCurrentTime(c.time);
    if (!c.playing) {
        deck->setIsPlaying(false);
        // Moves the time by a second after the stop, so the display judges a new time with the
        // deck standing still: 180 while playing, then 181 stopped.
        song->setCurrentTime(c.time + 1.0f);
    }
    EXPECT_EQ(display.isApproachingEndOfSong(), c.approaching);
}

// With 200 s at normal speed the limit is 200 - 30 = 170: 169 gives no warning and 170 itself
// already does.
INSTANTIATE_TEST_SUITE_P(Table, TurntableDisplayEndTest,
                         ::testing::Values(EndWarningCase{"beforeTheWarning", 1.0f, 169.0f, true, false},
                                           EndWarningCase{"atTheWarning", 1.0f, 170.0f, true, true},
                                           EndWarningCase{"fasterDeckWarnsEarlier", 1.25f, 130.0f, true, true},
                                           EndWarningCase{"stoppingClearsIt", 1.0f, 180.0f, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

struct TimeCase {
    const char* label;
    bool showTenth;
    float time;
    float duration;
    // Negative by convention: the time left is shown as a countdown to zero.
    float remaining;
    float progress;
};

class TurntableDisplayTimeTest : public TurntableDisplayTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TurntableDisplayTimeTest, ShowsRemainingTimeAndProgress)
{
    const TimeCase& c = GetParam();
    // Set before the duration and time so that the values derived from them already use the chosen
    // precision.
    display.setShowTenth(c.showTenth);
    display.setCurrentDuration(c.duration);
    display.setCurrentTime(c.time);
    EXPECT_FLOAT_EQ(display.currentRemainingTime(), c.remaining);
    EXPECT_FLOAT_EQ(display.songProgress(), c.progress);
    EXPECT_FLOAT_EQ(display.currentDisplayTime(), c.remaining);
    // Switches the shown time from the remaining to the elapsed one. The elapsed time is handed on
    // as it was set, so 10.7 stays 10.7 even without tenths.
    display.setShowElapsedTime(true);
    EXPECT_FLOAT_EQ(display.currentDisplayTime(), c.time);
}

// Remaining time is 10.7 - 100.2 = -89.5, shown as -90 in whole seconds. Progress has two
// decimals: 10.7 / 100.2 = 0.107 becomes 0.11, and 50 / 150 becomes 0.33. A zero duration gives
// zeros instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Table, TurntableDisplayTimeTest,
                         ::testing::Values(TimeCase{"wholeSeconds", false, 10.7f, 100.2f, -90.0f, 0.11f},
                                           TimeCase{"tenths", true, 10.7f, 100.2f, -89.5f, 0.11f},
                                           TimeCase{"third", false, 50.0f, 150.0f, -100.0f, 0.33f},
                                           TimeCase{"noDuration", false, 5.0f, 0.0f, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableDisplayTest, FollowsTheSongsTimeAndDuration)
{
    const platform::Ref<Song> song = load({}, 120.0f);
    song->setCurrentTime(42.0f);
    EXPECT_FLOAT_EQ(display.currentDuration(), 120.0f);
    EXPECT_FLOAT_EQ(display.currentTime(), 42.0f);
}

TEST_F(TurntableDisplayTest, NeedleTimeSharesOneField)
{
    display.setCurrentDuration(100.0f);
    // One needle position feeds both readings: 30 s elapsed, and 30 - 100 = -70 s remaining.
    deck->setNeedlePosition(30.0f);
    EXPECT_FLOAT_EQ(display.elapsedNeedleDraggedTime(), 30.0f);
    EXPECT_FLOAT_EQ(display.remainingNeedleDraggedTime(), -70.0f);
}

struct TitleCase {
    const char* label;
    const char* name;
    const char* artist;
    const char* title;
    const char* shownArtist;
};

class TurntableDisplayTitleTest : public TurntableDisplayTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TurntableDisplayTitleTest, ShowsTheTracksTexts)
{
    const TitleCase& c = GetParam();
    platform::ValueDictionary attributes;
    // An empty string in the table means the attribute is left out altogether, not stored as empty
    // text.
    if (*c.name) attributes["Name"] = Value(c.name);
    if (*c.artist) attributes["Artist"] = Value(c.artist);
    load(attributes, 100.0f);
    EXPECT_EQ(display.title(), c.title);
    EXPECT_EQ(display.artist(), c.shownArtist);
    EXPECT_EQ(display.album(), "");
    EXPECT_TRUE(display.showTimeDisplay());
}

// Without a name the title falls back to the file name from the URL, without its extension and in
// quotes. A missing artist leaves that line empty.
INSTANTIATE_TEST_SUITE_P(Table, TurntableDisplayTitleTest,
                         ::testing::Values(TitleCase{"nameAndArtist", "Song", "Band", "Song", "Band"},
                                           TitleCase{"nameOnly", "Song", "", "Song", ""},
                                           TitleCase{"neither", "", "", "\"Night Drive\"", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableDisplayTest, FailedLoadShowsTheFailureInTheTexts)
{
    const platform::LogCapture log;   // a missing strings table is logged
    const platform::Ref<Song> song = load({{"Name", Value("Song")}}, 100.0f);
    // The error arrives after load has already reported success. It has to replace the artist line
    // and leave the title, so the user still sees which track failed.
    song->setLoadingError(true);
    EXPECT_EQ(display.title(), "Song");
    EXPECT_EQ(display.artist(), "Cannot Load Track");
}

}  // namespace
