/*
 * Checks what a Song derives from its track, its manual settings and the results held by its named
 * processors. The tests store results in those processors as an analysis would, then look at the
 * song's getters and count what its observers are told. Tempo, key and display name each come from
 * the first usable source in a fixed order, and the beat grid is rebuilt when its inputs change.
 * The region tests set the duration first, since the song and loop limits are checked against it.
 */
#include "Classes/decks/Song.h"

#include "Classes/decks/SongProcessor.h"
#include "DeckTestTrack.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

platform::Ref<qbtest::DeckTestTrack> trackWith(const ValueDictionary& attributes)
{
    auto track = platform::make<qbtest::DeckTestTrack>();
    for (const auto& [key, value] : attributes) track->setAttribute(key, value);
    return track;
}

// Each time is a product rather than a running sum, so rounding does not build up. 17 beats at
// 0.25 end at 4.0.
ValueArray beatsEvery(double spacing, int count)
{
    ValueArray beats;
    for (int i = 0; i < count; ++i) beats.emplace_back(spacing * i);
    return beats;
}

// The analysis result of 17 beats 0.25 s apart, 120 BPM, first downbeat 3, four-four.
ValueDictionary fourFourResult()
{
    return {{"beats", Value(beatsEvery(0.25, 17))},
            {"bpm", Value(120.0)},
            {"firstDownBeatIndex", Value(3)},
            {"timeSignatureIndex", Value(4)}};
}

// Counts the announcements for a path during the action. The observation is declared after the
// counter that its callback refers to, so it is destroyed first and cannot write to a dead
// variable.
int countChanges(platform::Object& object, const platform::KeyPath& path, const std::function<void()>& action)
{
    int changes = 0;
    const platform::Observation observation =
        object.observe(path, platform::Observe::newValue, [&](const platform::Change&) { ++changes; });
    action();
    return changes;
}

TEST(SongTest, EmptySongHasNoMedia)
{
    const auto song = Song::songWithTrack();
    EXPECT_FALSE(song->URL().isValid());
    // Without a track the address is invalid but the audio does not count as empty; that flag
    // needs a track that has no audio, as in the next test.
    EXPECT_FALSE(song->isAudioEmpty());
    EXPECT_FALSE(song->canAddVideo());
    EXPECT_EQ(song->nameRepresentation(), "");
    EXPECT_FALSE(song->loadingSuccess());
    EXPECT_EQ(song->keyIndex(), -1);
    // With no tempo known, a beat lasts as long as at 120 BPM: 60 / 120 = 0.5 s.
    EXPECT_FLOAT_EQ(song->durationOfBeat(), 0.5f);
    EXPECT_EQ(song->cuePoints().size(), 8u);
    EXPECT_TRUE(song->isObserving());
}

TEST(SongTest, TrackWithoutAudioGetsTheZeroAudioAddress)
{
    // The track has no URL, so the song supplies the placeholder address. Audio can then be added,
    // but there is none to change.
    const auto song = Song::songWithTrack(trackWith({{"mediaType", Value(0x100)}}));
    EXPECT_EQ(song->URL().absoluteString(), Song::kZeroAudioURL);
    EXPECT_TRUE(song->isAudioEmpty());
    EXPECT_TRUE(song->canAddAudio());
    EXPECT_FALSE(song->canChangeAudio());
}

TEST(SongTest, AudioTrackGivesItsURL)
{
    auto track = trackWith({{"mediaTypeRequested", Value(0xFF)}});  // audio only
    track->setURL(platform::URL::fileURL("/music/Track 01.mp3"));
    const auto song = Song::songWithTrack(track);
    // The space in the file name comes back as a plain space, not in the escaped form of a URL.
    EXPECT_EQ(song->path(), "/music/Track 01.mp3");
    EXPECT_TRUE(song->canAddVideo());
    EXPECT_FALSE(song->canChangeAudio());
}

struct NameCase {
    const char* label;
    const char* artist;
    const char* name;
    const char* path;
    const char* expected;
};

class SongNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SongNameTest, BuildsTheDisplayName)
{
    const NameCase& c = GetParam();
    ValueDictionary attributes;
    // An attribute is set only when its field has text, so the other rows test a track that lacks
    // the attribute, not one that holds an empty string.
    if (*c.artist) attributes["Artist"] = Value(c.artist);
    if (*c.name) attributes["Name"] = Value(c.name);
    auto track = trackWith(attributes);
    if (*c.path) track->setURL(platform::URL::fileURL(c.path));
    EXPECT_EQ(Song::songWithTrack(track)->nameRepresentation(), c.expected);
}

// A name is quoted when it follows an artist but stands bare when alone, whereas a file name is
// quoted in both cases and loses its extension.
INSTANTIATE_TEST_SUITE_P(Table, SongNameTest,
                         ::testing::Values(NameCase{"artistAndName", "A", "B", "", "A - \"B\""},
                                           NameCase{"artistOnly", "A", "", "", "A"},
                                           NameCase{"nameOnly", "", "B", "", "B"},
                                           NameCase{"fileName", "", "", "/music/Track 01.m4a", "\"Track 01\""},
                                           NameCase{"artistAndFileName", "A", "", "/x/Song.mp3", "A - \"Song\""},
                                           NameCase{"nothing", "", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

// A missing track counts as not protected, the same as a flag of false.
TEST(SongTest, ProtectionComesFromTheTrackFlag)
{
    EXPECT_TRUE(Song::songWithTrack(trackWith({{"Protected", Value(true)}}))->isProtected());
    EXPECT_FALSE(Song::songWithTrack(trackWith({{"Protected", Value(false)}}))->isProtected());
    EXPECT_FALSE(Song::songWithTrack()->isProtected());
}

TEST(SongTest, CuePointsArePaddedToEight)
{
    const auto song = Song::songWithTrack();
    // Cue points are numbered from 1, so number 3 is the third value given. Numbers 4 to 8 are
    // filled with 0, which marks them as unset and keeps them out of the view.
    song->setCuePoints({Value(1.0f), Value(2.0f), Value(3.0f)});
    ASSERT_EQ(song->cuePoints().size(), 8u);
    EXPECT_FLOAT_EQ(song->cuePoint(3), 3.0f);
    EXPECT_FLOAT_EQ(song->cuePoint(8), 0.0f);
    EXPECT_TRUE(song->showCuePointInView(2));
    EXPECT_FALSE(song->showCuePointInView(4));
    EXPECT_FLOAT_EQ(song->valueForKey("cuePoint2").toFloat(), 2.0f);
}

TEST(SongTest, BadCuePointNumberLogsAndReadsUnset)
{
    const auto song = Song::songWithTrack();
    const platform::LogCapture log;
    // Valid numbers run from 1 to 8, so this tries one past each end. Both must read as unset
    // instead of reaching outside the list.
    EXPECT_FALSE(song->showCuePointInView(9));
    EXPECT_FALSE(song->showCuePointInView(0));
    EXPECT_EQ(log.count("Warning: invalid cue point 9"), 1u);
}

TEST(SongTest, SettingOneCuePointTellsItsObservers)
{
    const auto song = Song::songWithTrack();
    int changes = 0;
    // The observed key is not the one being set: showCuePoint5InView depends on cuePoint5 and must
    // be announced along with it. The count matters because the check inside the callback would
    // pass unnoticed if it never ran.
    const platform::Observation observation =
        song->observe("showCuePoint5InView", platform::Observe::newValue, [&](const platform::Change& change) {
            ++changes;
            EXPECT_TRUE(change.newValue.toBool());
        });
    song->setValueForKey(Value(12.5f), "cuePoint5");
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(song->cuePoint(5), 12.5f);
}

// A Value() in estimate or trackBpm means that the entry is left out of the result or the track,
// not stored as an empty value.
struct BpmCase {
    const char* label;
    float manualBpm;
    Value estimate;     // "manualBpmEstimate" of the result
    bool analysed;      // the result holds "bpm" 125
    Value trackBpm;
    float expected;
};

class SongBpmTest : public ::testing::TestWithParam<BpmCase> {};

TEST_P(SongBpmTest, TakesTheFirstSourceThatHasATempo)
{
    const BpmCase& c = GetParam();
    ValueDictionary attributes;
    if (!c.trackBpm.isNone()) attributes["BPM"] = c.trackBpm;
    const auto song = Song::songWithTrack(trackWith(attributes));
    ValueDictionary result;
    if (c.analysed) result["bpm"] = Value(125.0);
    if (!c.estimate.isNone()) result["manualBpmEstimate"] = c.estimate;
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(result);
    song->setManualBpm(c.manualBpm);
    EXPECT_FLOAT_EQ(song->bpm(), c.expected);
}

// A manual tempo comes first, then the analysed one, then the track's attribute, and otherwise 0.
// The exception is a manual tempo equal to manualBpmEstimate: 126 against 126 gives way to the
// analysed 125.
INSTANTIATE_TEST_SUITE_P(Table, SongBpmTest,
                         ::testing::Values(BpmCase{"analysed", 0.0f, Value(), true, Value(124), 125.0f},
                                           BpmCase{"trackAttribute", 0.0f, Value(), false, Value(124), 124.0f},
                                           BpmCase{"manualEqualsEstimate", 126.0f, Value(126.0), true, Value(124), 125.0f},
                                           BpmCase{"manual", 126.0f, Value(), true, Value(124), 126.0f},
                                           BpmCase{"nothing", 0.0f, Value(), false, Value(), 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SongTest, RunningEstimateIsTheLastResort)
{
    const auto song = Song::songWithTrack();
    const auto beatGrid = song->processor(Song::kBeatGridInfo);
    const int changes = countChanges(*song, Song::kBpm.name(), [&] {
        // An estimate of 0 means no tempo yet, so telling the observers would only make them read
        // 0 again.
        beatGrid->setTemporaryProcessedAnalyzeInfo({{"bpmEstimate", Value(0.0)}});
    });
    EXPECT_EQ(changes, 0);  // an estimate of 0 announces nothing
    EXPECT_FLOAT_EQ(song->bpmEstimate(), 0.0f);
    const int later = countChanges(*song, Song::kBpm.name(), [&] {
        beatGrid->setTemporaryProcessedAnalyzeInfo({{"bpmEstimate", Value(98.5)}});
    });
    EXPECT_EQ(later, 1);
    // This song has no manual tempo, no result and no track, so the running estimate is all that
    // is left to show.
    EXPECT_FLOAT_EQ(song->bpm(), 98.5f);
}

TEST(SongTest, AResultWithoutATempoEndsTheRunningEstimate)
{
    const auto song = Song::songWithTrack();
    const auto beatGrid = song->processor(Song::kBeatGridInfo);
    beatGrid->setTemporaryProcessedAnalyzeInfo({{"bpmEstimate", Value(121.0)}});
    ASSERT_FLOAT_EQ(song->bpm(), 121.0f);
    // A final result ends the partial one even if it found no tempo. Otherwise the song would go
    // on showing 121 after the analysis had ended.
    beatGrid->setProcessedAnalyzeInfo({{"bpm", Value(0.0)}, {"onsets", Value(ValueArray{Value(0.5)})}});
    EXPECT_FLOAT_EQ(song->bpmEstimate(), 0.0f);
    EXPECT_FLOAT_EQ(song->bpm(), 0.0f);
}

TEST(SongTest, NewBeatGridResultResetsTheShiftAndBuildsTheGrid)
{
    const auto song = Song::songWithTrack();
    // This shift belongs to the grid before the result. If it were kept, it would move beats it
    // was never chosen for.
    song->setNrOfBeatShift(7);
    int bpmChanges = 0;
    const platform::Observation observation =
        song->observe(Song::kBpm.name(), platform::Observe::newValue, [&](const platform::Change&) { ++bpmChanges; });
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(fourFourResult());
    EXPECT_EQ(song->nrOfBeatShift(), 0);
    // One result may announce the tempo more than once, so only the minimum is fixed.
    EXPECT_GE(bpmChanges, 1);
    // Beats 0.25 s apart are twice as dense as 120 BPM, so every second one is kept from index 3
    // mod 2 = 1: 0.25, 0.75 and on to 3.75, eight in all. The downbeat at 0.75 becomes index 1.
    ASSERT_EQ(song->normalizedBeats().size(), 8u);
    EXPECT_DOUBLE_EQ(song->normalizedBeats().front().toDouble(), 0.25);
    EXPECT_EQ(song->normalizedFirstDownBeatIndex(), 1);
    EXPECT_EQ(song->normalizedTimeSignatureIndex(), 4);
}

TEST(SongTest, HalfTempoManualBpmRebuildsTheGrid)
{
    const auto song = Song::songWithTrack();
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(fourFourResult());
    song->setManualBpm(60.0f);
    // At 60 BPM every fourth beat is kept, from index 3: 0.75, 1.75, 2.75 and 3.75. The first of
    // them is the downbeat, hence index 0.
    ASSERT_EQ(song->normalizedBeats().size(), 4u);
    EXPECT_DOUBLE_EQ(song->normalizedBeats().front().toDouble(), 0.75);
    EXPECT_EQ(song->normalizedFirstDownBeatIndex(), 0);
    // A manual tempo of 0 means none is set, so the grid returns to the analysed 120 BPM and its
    // eight beats.
    song->setManualBpm(0.0f);
    EXPECT_EQ(song->normalizedBeats().size(), 8u);
}

TEST(SongTest, ShiftCountsNegativeBeats)
{
    const auto song = Song::songWithTrack();
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(fourFourResult());
    // The shift moves the grid 1.2 s earlier, so 0.25 and 0.75 fall below 0 and are dropped,
    // leaving six of eight. The downbeat index 1 - 2 = -1 is raised by one bar of four to 3.
    song->setNrOfBeatShift(-400);
    EXPECT_EQ(song->nrOfNegativeBeats(), 2);
    EXPECT_EQ(song->normalizedBeats().size(), 6u);
    EXPECT_EQ(song->normalizedFirstDownBeatIndex(), 3);
    EXPECT_EQ(song->beatGrid()->firstDownBeatIndex(), 3);
}

TEST(SongTest, WithoutBeatsTheGridKeepsItsContent)
{
    const auto song = Song::songWithTrack();
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(fourFourResult());
    const auto before = song->beatGrid();
    // A result that has no "beats" entry must not replace the grid, so the song still hands out
    // the one it had.
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo({{"bpm", Value(120.0)}});
    EXPECT_EQ(song->beatGrid(), before);
}

TEST(SongTest, StraightGridNeedsStraightBeats)
{
    const auto song = Song::songWithTrack();
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(fourFourResult());
    {
        const platform::LogCapture log;
        // The result has no alternateBeats, so the request is refused: the song logs a warning and
        // the setting stays false.
        song->setUseStraightBeatInfo(true);
        EXPECT_TRUE(log.contains("warning: straight grid not available"));
        EXPECT_FALSE(song->useStraightBeatInfo());
    }
    ValueDictionary result = fourFourResult();
    result["alternateBeats"] = Value(beatsEvery(0.5, 9));
    result["alternateBpm"] = Value(60.0);
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(result);
    // The refused request is not remembered; the setting has to be made again once straight beats
    // exist.
    song->setUseStraightBeatInfo(true);
    EXPECT_TRUE(song->useStraightBeatInfo());
    EXPECT_FLOAT_EQ(song->autoBPMValue(), 60.0f);
    // Straight beats 0.5 s apart are twice as dense as 60 BPM, so 0, 1, 2, 3 and 4 s remain.
    EXPECT_EQ(song->normalizedBeats().size(), 5u);  // every second of 9 from the straight downbeat 0
}

// One thread reads grids while this one keeps replacing them. A reader must see either the old
// grid or the new one complete, never a mixture.
TEST(SongTest, ReadersKeepAWholeGridWhileItIsRebuilt)
{
    const auto song = Song::songWithTrack();
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(fourFourResult());
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load(std::memory_order_acquire)) {
            // The grid is fetched once and held for the whole pass. Calling beatGrid() again for
            // each beat could compare times from two different grids.
            const auto grid = song->beatGrid();
            const std::size_t size = grid->beats().size();
            // every grid of this test has 8 (no shift) or 7 (one beat before 0) beats
            if (size != 8 && size != 7) torn.fetch_add(1);
            // Times must rise strictly. A grid of the right size but filled from two shifts could
            // break that order, which the size check would miss.
            for (std::size_t i = 1; i < size; ++i)
                if (grid->beats()[i] <= grid->beats()[i - 1]) torn.fetch_add(1);
        }
    });
    // A shift of -100 moves the grid 0.3 s earlier, so 0.25 drops out and seven beats remain; a
    // shift of 0 brings back eight.
    for (int i = 0; i < 2000; ++i) song->setNrOfBeatShift(i % 2 == 0 ? -100 : 0);
    stop.store(true, std::memory_order_release);
    // The thread refers to local variables of this test, so it must end before they go, and before
    // the count is read.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// A key of -1 means unknown, while Value() means that the track or the result has no such entry.
struct KeyCase {
    const char* label;
    std::int32_t manual;
    Value trackKey;
    Value analysedKey;
    std::int32_t expected;
};

class SongKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SongKeyTest, TakesTheFirstKnownKey)
{
    const KeyCase& c = GetParam();
    ValueDictionary attributes;
    if (!c.trackKey.isNone()) attributes["Key"] = c.trackKey;
    const auto song = Song::songWithTrack(trackWith(attributes));
    if (!c.analysedKey.isNone()) song->processor(Song::kKeyInfo)->setProcessedAnalyzeInfo({{"keyIndex", c.analysedKey}});
    song->setManualKeyIndex(c.manual);
    EXPECT_EQ(song->keyIndex(), c.expected);
}

// The manual key wins over the track's, and the track's over the analysed one. A track key of -1
// is skipped like a missing one, so the analysed 7 is used.
INSTANTIATE_TEST_SUITE_P(Table, SongKeyTest,
                         ::testing::Values(KeyCase{"none", -1, Value(), Value(), -1},
                                           KeyCase{"analysed", -1, Value(), Value(7), 7},
                                           KeyCase{"trackUnknownFallsThrough", -1, Value(-1), Value(7), 7},
                                           KeyCase{"track", -1, Value(3), Value(7), 3},
                                           KeyCase{"manual", 11, Value(3), Value(7), 11}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SongTest, KeyResultAnnouncesTheKey)
{
    const auto song = Song::songWithTrack();
    // One key result must give exactly one announcement, so observers do not update twice for it.
    const int changes = countChanges(*song, Song::kKeyIndex.name(), [&] {
        song->processor(Song::kKeyInfo)->setProcessedAnalyzeInfo({{"keyIndex", Value(4)}});
    });
    EXPECT_EQ(changes, 1);
}

struct WaveCase {
    const char* processorName;
    const char* processorClass;
    const char* resultKey;
};
class SongWaveResultTest : public ::testing::TestWithParam<WaveCase> {};

// Checks that each wave processor is of the expected class and that its result can be reached
// under the song's own key. The song passes the dictionary on unchanged, so any entries will do
// here.
TEST_P(SongWaveResultTest, HolderOfItsClassAnnouncesAndGivesTheResult)
{
    const WaveCase& c = GetParam();
    const auto song = Song::songWithTrack();
    const auto processor = song->processor(c.processorName);
    ASSERT_TRUE(processor);
    EXPECT_EQ(processor->className(), c.processorClass);
    const ValueDictionary result{{"lowRateWaveSamples", Value(ValueArray{Value(0.25), Value(0.5)})},
                                 {"waveSamplesPerSecond", Value(50.0)}};
    const int changes = countChanges(*song, platform::KeyPath(c.resultKey),
                                     [&] { processor->setProcessedAnalyzeInfo(result); });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(song->valueForKey(c.resultKey).asDictionary(), result);
    // The same result must also be reachable step by step, from the song's processors through the
    // named one to a single entry of its result.
    const platform::KeyPath entry(std::string("processors.") + c.processorName + ".processedAnalyzeInfo.lowRateWaveSamples");
    EXPECT_EQ(song->valueForKeyPath(entry).asArray().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, SongWaveResultTest,
                         ::testing::Values(WaveCase{"waveInfo", "SongWaveProcessor", "waveInfo"},
                                           WaveCase{"waveColorsInfo", "SongWaveColorsProcessor", "waveColorsInfo"}),
                         [](const auto& info) { return std::string(info.param.processorName); });

TEST(SongTest, WaveSamplesComeFromTheWaveResult)
{
    const auto song = Song::songWithTrack();
    // Before any result the value is none rather than an empty array, so callers can tell "not
    // analysed" from "no samples".
    EXPECT_TRUE(song->waveSamples().isNone());
    song->processor(Song::kWaveInfo)->setProcessedAnalyzeInfo(
        {{"waveSamples", Value(ValueArray{Value(0.1)})}, {"waveSamplesPerSecond", Value(200.0)}});
    EXPECT_EQ(song->waveSamples().asArray().size(), 1u);
    EXPECT_DOUBLE_EQ(song->valueForKey("waveSamplesPerSecond").toDouble(), 200.0);
}

TEST(SongTest, DurationSetsTheSongRegionFromTheTrack)
{
    // The attribute is in milliseconds, so 1500 becomes a start of 1.5 s.
    const auto song = Song::songWithTrack(trackWith({{"Start Time", Value(1500)}}));
    song->setDuration(200.0f);
    EXPECT_FLOAT_EQ(song->songStart(), 1.5f);
    // The track gives no end, so one is derived at 95 % of the duration: 200 s gives 190 s. That
    // is why the end still counts as automatic while the start, taken from the track, does not.
    EXPECT_FLOAT_EQ(song->songEnd(), 190.0f);
    EXPECT_FALSE(song->autoSetStartPoint());
    EXPECT_TRUE(song->autoSetEndPoint());
    EXPECT_FALSE(song->isLoopRegionSet());
    EXPECT_FALSE(song->showLoopRegionLiveUpdateInView());
}

TEST(SongTest, SongEndBeyondTheDurationIsIgnored)
{
    const auto song = Song::songWithTrack();
    song->setDuration(100.0f);
    // The end is refused outright, not trimmed to 100, so the derived 95 s stays. A loop end is
    // treated differently, as the next test shows.
    song->setSongEnd(120.0f);
    EXPECT_FLOAT_EQ(song->songEnd(), 95.0f);
}

TEST(SongTest, LoopEndBeyondTheDurationIsTrimmed)
{
    const auto song = Song::songWithTrack();
    song->setDuration(200.0f);
    const platform::LogCapture log;
    song->setLoopEnd(250.0f);
    // The value is still used after trimming to the duration, so the log line is the only sign
    // that 250 was not accepted as given.
    EXPECT_TRUE(log.contains("invalid loop end beyond bounds, trimming."));
    EXPECT_FLOAT_EQ(song->loopEnd(), 200.0f);
}

TEST(SongTest, LoopStartStartsTheLiveDisplayAndLoopEndEndsIt)
{
    const auto song = Song::songWithTrack();
    song->setDuration(200.0f);
    // A start without an end is a loop still being set, which the live display shows until the end
    // arrives.
    song->setLoopStart(10.0f);
    EXPECT_TRUE(song->showLoopRegionLiveUpdateInView());
    song->setLoopEnd(12.0f);
    EXPECT_FALSE(song->showLoopRegionLiveUpdateInView());
    EXPECT_TRUE(song->isLoopRegionSet());
    // While looping in this mode, both the finished region and the combined live or looping
    // display are hidden, even though the region is still set.
    song->setNonTransparentLoopingMode(true);
    song->setLooping(true);
    EXPECT_FALSE(song->showLoopRegionInView());
    EXPECT_FALSE(song->showLoopRegionLiveUpdateOrLoopingInView());
}

TEST(SongTest, LoopRegionIsTakenAsACopyAndTrimmed)
{
    const auto song = Song::songWithTrack();
    song->setDuration(100.0f);
    const ValueDictionary given{{"loopStart", Value(-2.0f)}, {"loopEnd", Value(140.0f)}};
    int changes = 0;
    const platform::Observation observation =
        song->observe(Song::kLoopStart.name(), platform::Observe::newValue, [&](const platform::Change&) { ++changes; });
    // Both ends are out of range and are trimmed to 0 and 100 before observers hear of them, so
    // the start is announced once, not once as given and again as trimmed.
    song->setLoopRegion(given);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(song->loopStart(), 0.0f);
    EXPECT_FLOAT_EQ(song->loopEnd(), 100.0f);
    EXPECT_FLOAT_EQ(given.at("loopStart").toFloat(), -2.0f);  // the caller's dictionary is untouched
    EXPECT_FLOAT_EQ(song->loopRegion().at("loopEnd").toFloat(), 100.0f);
}

TEST(SongTest, AutomaticStartIsTakenOnceWhenTheSettingAllows)
{
    // This setting is shared by the whole process, so it is removed at the end to keep it from
    // affecting later tests. The checks in between are EXPECTs, which let the test run on to that
    // line after a failure.
    platform::Defaults::standard().setBoolForKey(true, "DJAutoStartEndPointEnabled");
    const auto song = Song::songWithTrack();
    song->setDuration(100.0f);
    song->setSongStartAuto(2.0f);
    EXPECT_FLOAT_EQ(song->songStart(), 2.0f);
    EXPECT_FALSE(song->autoSetStartPoint());
    // The first automatic start cleared autoSetStartPoint, so this one is stored as songStartAuto
    // but no longer moves the song start.
    song->setSongStartAuto(3.0f);
    EXPECT_FLOAT_EQ(song->songStart(), 2.0f);
    EXPECT_FLOAT_EQ(song->songStartAuto(), 3.0f);
    platform::Defaults::standard().removeObjectForKey("DJAutoStartEndPointEnabled");
}

TEST(SongTest, ShowBPMValueFollowsTheBeatGridAnalysis)
{
    const auto song = Song::songWithTrack();
    EXPECT_TRUE(song->showBPMValue());
    const int changes = countChanges(*song, Song::kShowBPMValue.name(), [&] {
        song->processor(Song::kBeatGridInfo)->setIsProcessing(true);
    });
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(song->showBPMValue());
    // While the beat grid is being analysed, the request to show the tap display has no effect.
    song->setShowBPMTap(true);
    EXPECT_FALSE(song->showBPMTap());
}

TEST(SongTest, StoppedSongNoLongerReactsToResults)
{
    const auto song = Song::songWithTrack();
    song->stopObserving();
    // A new beat grid result would normally set the shift back to 0. That it stays at 5 shows the
    // song no longer hears its processors.
    song->setNrOfBeatShift(5);
    song->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(fourFourResult());
    EXPECT_EQ(song->nrOfBeatShift(), 5);
    EXPECT_FALSE(song->isObserving());
}

TEST(SongTest, UnknownKeysLogAndGiveNothing)
{
    const auto song = Song::songWithTrack();
    const platform::LogCapture log;
    // An unknown key must not throw: reading gives none and writing has no effect on the caller,
    // each with its own warning in the log.
    EXPECT_TRUE(song->valueForKey("noSuchKey").isNone());
    song->setValueForKey(Value(1), "noSuchKey");
    EXPECT_TRUE(log.contains("Warning: accessing undefined key \"noSuchKey\""));
    EXPECT_TRUE(log.contains("Warning: setting undefined key \"noSuchKey\""));
}

}  // namespace
