/*
 * Runs the tempo and beat detector against a scripted kit, and at the end against the real one on
 * synthesised drums. A script works both ways: the test puts tempo, beats and errors into it, and
 * the kit made from it records the hints, grid starts and frames it was given. Each test feeds
 * audio, calls finishProcessing and then reads the results. With one core the detectors share a
 * kit that outlives them, so tests that set the core count drop it first.
 */
#include "Classes/tracks/DJBPMDetector.h"

#include "Support/AnalysisAudio.h"
#include "Support/FakeBeatTrackingKit.h"

#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using qbtest::FakeBeatTrackingKit;

constexpr double kRate = 22050.0;
// The partial analysis starts on a multiple of this many frames and covers a whole number of such
// blocks, about 0.74 s each.
constexpr std::int64_t kBlock = 16384;

// Only the core count differs from the desktop profile; the cases use 1 for a slow device and 8
// for a fast one.
platform::DeviceProfile deviceWithCores(unsigned cores)
{
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    profile.coreCount = cores;
    return profile;
}

// Beats are frame positions counted from 0: at 120 BPM the period is 11025 frames, giving 0,
// 11025, 22050 and so on. Each is rounded from its own product, so rounding errors do not add up.
std::shared_ptr<FakeBeatTrackingKit::Script> scriptWithBeats(float tempo, int count)
{
    auto script = std::make_shared<FakeBeatTrackingKit::Script>();
    script->tempo = tempo;
    const double period = 60.0 / tempo * kRate;
    for (int i = 0; i < count; ++i)
        script->beats.push_back(static_cast<std::int32_t>(std::lround(i * period)));
    return script;
}

struct ModeCase {
    const char* name;
    double seconds;
    unsigned cores;
    bool onlyPart;
    // Zero means that the analysis begins at the start of the track.
    double expectedStartSeconds;  // before rounding up to the next block
    bool isOptimized;
};

class DJBPMDetectorModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DJBPMDetectorModeTest, ChoosesTheStretchAndExtendsTheGridOverTheTrack)
{
    const ModeCase& c = GetParam();
    const platform::DeviceProfileOverride device(deviceWithCores(c.cores));
    DJBPMDetector::killSharedInstance();  // the shared kit of slow devices must be this script's
    // Ninety beats at 120 BPM reach only 44.5 s past their start, so in the optimised cases the
    // beats near the end of the track can come only from extending the grid.
    auto script = scriptWithBeats(120.0f, 90);
    const auto frames = static_cast<std::int64_t>(c.seconds * kRate);
    DJBPMDetector detector(qbtest::analysisSetup(frames), FakeBeatTrackingKit::factory(script));
    EXPECT_EQ(detector.analysesOnlyPartOfSong(), c.onlyPart);

    qbtest::feedNumberedSilence(detector, frames);
    ASSERT_TRUE(detector.finishProcessing());
    // Rounds up to a block: 10 s is 220500 frames, or 13.5 blocks, so the start is block 14 at
    // frame 229376. For 45 s it is block 61 at frame 999424.
    const auto expectedStart = c.expectedStartSeconds == 0.0
                                   ? 0
                                   : (static_cast<std::int64_t>(c.expectedStartSeconds * kRate) + kBlock - 1) / kBlock * kBlock;
    EXPECT_EQ(detector.startFrame(), expectedStart);
    if (c.onlyPart) {
        // 50 s in whole blocks, or what the track has left after the stretch's start.
        const std::int64_t stretch = static_cast<std::int64_t>(50 * kRate + kBlock - 1) / kBlock * kBlock;
        // The stretch is 68 blocks, 1114112 frames. The 60 s track has only 1093624 frames left
        // after its start, so all of them are processed and the detector never reports itself
        // done; the longer tracks fill the stretch.
        EXPECT_EQ(script->framesProcessed, std::min(stretch, frames - expectedStart));
        EXPECT_EQ(detector.isDoneProcessing(), frames - expectedStart >= stretch);
        EXPECT_EQ(script->optionFlag, 0);
    } else {
        EXPECT_EQ(script->framesProcessed, frames);
    }
    const platform::ValueDictionary info = detector.analyzeInfo();
    // The key is there only for an optimised analysis; otherwise it is absent, not false.
    EXPECT_EQ(info.count("isOptimized"), c.isOptimized ? 1u : 0u);
    const std::vector<float> beats = qbtest::floatsOf(info.at("beats"));
    ASSERT_FALSE(beats.empty());
    if (c.isOptimized) {
        // Extended one beat period (0.5 s at 120 BPM) apart from the start to the end.
        EXPECT_LT(beats.front(), 0.5f);
        EXPECT_GE(beats.front(), 0.0f);
        EXPECT_GT(beats.back(), c.seconds - 0.5);
        EXPECT_LT(beats.back(), c.seconds);
        for (std::size_t i = 1; i < beats.size(); ++i)
            ASSERT_NEAR(beats[i] - beats[i - 1], 0.5f, 1e-3f) << i;
    }
}

// Both the length and the device decide: 60 s is cut down on one core, whereas eight cores take 3
// minutes whole and cut down 30 minutes. The partial starts fit the smaller of 45 s and the length
// less 50 s, so 60 s starts at 10 and 180 s at 45.
INSTANTIATE_TEST_SUITE_P(
    Modes, DJBPMDetectorModeTest,
    ::testing::Values(ModeCase{"SlowDevice60s_LastFiftySeconds", 60.0, 1, true, 10.0, true},
                      ModeCase{"SlowDevice40s_Whole", 40.0, 1, false, 0.0, false},
                      ModeCase{"SlowDevice3min_FromFortyFive", 180.0, 1, true, 45.0, true},
                      ModeCase{"FastDevice30min_Optimized", 1800.0, 8, true, 45.0, true},
                      ModeCase{"FastDevice3min_Whole", 180.0, 8, false, 0.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DJBPMDetectorTest, ReportsEachNewEarlyEstimateOnce)
{
    auto script = scriptWithBeats(120.0f, 8);
    // The script holds this one estimate for all five blocks, so a detector that did not compare
    // it with the last one reported would deliver it more than once.
    script->initialEstimate = 121.5f;
    DJBPMDetector detector(qbtest::analysisSetup(5 * kBlock), FakeBeatTrackingKit::factory(script));
    qbtest::PlanarAudio audio = qbtest::silentAudio(5.0 * kBlock / kRate);
    const auto partials = qbtest::feedProcessor(detector, audio);
    ASSERT_EQ(partials.size(), 1u);
    EXPECT_FLOAT_EQ(partials[0].at("bpmEstimate").toFloat(), 121.5f);
    EXPECT_EQ(detector.currentProgress(), -1.0);
}

TEST(DJBPMDetectorTest, ATimeSignatureOfSixComputesTheGridAgainWithTheTempoScaled)
{
    auto script = scriptWithBeats(90.0f, 16);
    // The script answers 6 at first and 8 once it has received a tempo hint. The hint expected
    // from the detector is 90 × 8 / 6 = 120.
    script->timeSignature = 6;
    script->timeSignatureAfterHint = 8;
    script->tempoAfterHint = 120.0f;
    DJBPMDetector detector(qbtest::analysisSetup(kBlock), FakeBeatTrackingKit::factory(script));
    qbtest::feedNumberedSilence(detector, kBlock);
    ASSERT_TRUE(detector.finishProcessing());
    ASSERT_EQ(script->tempoHints.size(), 1u);
    EXPECT_FLOAT_EQ(script->tempoHints[0], 120.0f);
    // One entry for each time the grid was computed: first without the hint, then with it.
    EXPECT_EQ(script->gridStarts.size(), 2u);
    const auto info = detector.analyzeInfo();
    EXPECT_EQ(info.at("timeSignatureIndex").toInt(), 8);
    // The first answer is kept beside the final one, so both 6 and 8 can be read from the result.
    EXPECT_EQ(info.at("originalObsoleteTimeSignatureIndex").toInt(), 6);
    EXPECT_FLOAT_EQ(info.at("bpm").toFloat(), 120.0f);
}

TEST(DJBPMDetectorTest, ADownbeatOutsideTheBarIsCorrectedAndLogged)
{
    // The capture has to exist before the detector runs, because the message is written during the
    // analysis.
    const platform::LogCapture log;
    auto script = scriptWithBeats(120.0f, 32);
    script->firstDownbeat = 11;
    DJBPMDetector detector(qbtest::analysisSetup(kBlock), FakeBeatTrackingKit::factory(script));
    qbtest::feedNumberedSilence(detector, kBlock);
    ASSERT_TRUE(detector.finishProcessing());
    // An index of 11 with a time signature of 8 comes out as 3, which is 11 modulo 8.
    EXPECT_EQ(detector.indexOfFirstDownBeat(), 3);
    EXPECT_EQ(log.count("m_indexOfFirstDownBeat: 11 is > m_timeSignature: 8, auto-corrected."), 1u);
}

TEST(DJBPMDetectorTest, TheUsersHintsReachTheKitAndTheResult)
{
    const platform::LogCapture log;
    auto script = scriptWithBeats(120.0f, 64);  // a beat every 0.5 s
    DJBPMDetector detector(qbtest::analysisSetup(kBlock, {{"manualBPM", 119.0f}, {"manualGridStart", 8.6f}}),
                           FakeBeatTrackingKit::factory(script));
    qbtest::feedNumberedSilence(detector, kBlock);
    ASSERT_TRUE(detector.finishProcessing());
    ASSERT_EQ(script->tempoHints.size(), 1u);
    EXPECT_FLOAT_EQ(script->tempoHints[0], 119.0f);
    // The manual tempo is known from the setup, so a single pass over the grid is enough, unlike
    // the time signature of 6 above.
    ASSERT_EQ(script->gridStarts.size(), 1u);
    // The kit takes the grid start in frames, while the setup and the result give it in seconds.
    EXPECT_EQ(script->gridStarts[0], static_cast<std::int32_t>(8.6f * kRate));
    EXPECT_TRUE(script->gridStartUsed[0]);
    // 8.6 s lies nearest beat 17 (8.5 s): the downbeat index is 17 modulo 16.
    EXPECT_EQ(detector.indexOfFirstDownBeat(), 1);
    EXPECT_EQ(log.count("shifting it, old: 0, new: 1"), 1u);
    const auto info = detector.analyzeInfo();
    EXPECT_FLOAT_EQ(info.at("manualBpmEstimate").toFloat(), 119.0f);
    EXPECT_FLOAT_EQ(info.at("manualGridStart").toFloat(), 8.6f);
}

struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table below cannot capture anything.
    void (*arrange)(FakeBeatTrackingKit::Script&);
    bool succeeds;
    bool hasBeats;
    bool hasOnsets;
};

class DJBPMDetectorFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DJBPMDetectorFailureTest, KeepsWhatWasGathered)
{
    auto script = scriptWithBeats(120.0f, 8);
    script->onsets = {{100, 0.5f}, {5000, 1.0f}};
    GetParam().arrange(*script);
    DJBPMDetector detector(qbtest::analysisSetup(kBlock), FakeBeatTrackingKit::factory(script));
    qbtest::feedNumberedSilence(detector, kBlock);
    EXPECT_EQ(detector.finishProcessing(), GetParam().succeeds);
    const auto info = detector.analyzeInfo();
    // The tempo key is present in every case, even when the kit could not be created.
    EXPECT_EQ(info.count("bpm"), 1u);
    // Beats, downbeat index and time signature appear together or not at all, so one flag covers
    // the three.
    EXPECT_EQ(info.count("beats"), GetParam().hasBeats ? 1u : 0u);
    EXPECT_EQ(info.count("firstDownBeatIndex"), GetParam().hasBeats ? 1u : 0u);
    EXPECT_EQ(info.count("timeSignatureIndex"), GetParam().hasBeats ? 1u : 0u);
    EXPECT_EQ(info.count("onsets"), GetParam().hasOnsets ? 1u : 0u);
}

// What survives depends on how far the analysis got. Errors in creation, flush or onsets leave
// neither onsets nor beats, a grid error comes after the onsets and leaves them, and an error at
// beat index 3 still leaves beats. Finding no beats at all counts as success.
INSTANTIATE_TEST_SUITE_P(
    Failures, DJBPMDetectorFailureTest,
    ::testing::Values(
        FailureCase{"Success", [](FakeBeatTrackingKit::Script&) {}, true, true, true},
        FailureCase{"NoBeats", [](FakeBeatTrackingKit::Script& s) { s.beats.clear(); }, true, false, true},
        FailureCase{"CreationFails", [](FakeBeatTrackingKit::Script& s) { s.creationError = 3; }, false, false, false},
        FailureCase{"FlushFails", [](FakeBeatTrackingKit::Script& s) { s.flushError = 1; }, false, false, false},
        FailureCase{"OnsetsFail", [](FakeBeatTrackingKit::Script& s) { s.onsetsError = 1; }, false, false, false},
        FailureCase{"GridFails", [](FakeBeatTrackingKit::Script& s) { s.gridError = 1; }, false, false, true},
        FailureCase{"BeatFails", [](FakeBeatTrackingKit::Script& s) { s.beatErrorAtIndex = 3; }, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DJBPMDetectorTest, OnsetsAreSecondsFromTheTrackStart)
{
    auto script = scriptWithBeats(120.0f, 8);
    // At 22050 Hz, frame 22050 is second 1.0; the energies are passed on unchanged.
    script->onsets = {{0, 0.25f}, {22050, 1.0f}};
    DJBPMDetector detector(qbtest::analysisSetup(kBlock), FakeBeatTrackingKit::factory(script));
    qbtest::feedNumberedSilence(detector, kBlock);
    ASSERT_TRUE(detector.finishProcessing());
    EXPECT_EQ(detector.onsets(), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(detector.onsetTransitionEnergies(), (std::vector<float>{0.25f, 1.0f}));
}

TEST(DJBPMDetectorTest, SlowDevicesShareOneKitAndResetItBetweenRuns)
{
    const platform::DeviceProfileOverride device(deviceWithCores(1));
    DJBPMDetector::killSharedInstance();
    auto script = scriptWithBeats(120.0f, 8);
    for (int run = 0; run < 2; ++run) {
        DJBPMDetector detector(qbtest::analysisSetup(kBlock), FakeBeatTrackingKit::factory(script));
        qbtest::feedNumberedSilence(detector, kBlock);
        ASSERT_TRUE(detector.finishProcessing());
    }
    EXPECT_EQ(script->kitsMade, 1);
    // One reset for each run, the first included, although the kit was new then.
    EXPECT_EQ(script->resets, 2);
    // Without this the shared kit would stay tied to this test's script and a later detector on a
    // slow device could pick it up.
    DJBPMDetector::killSharedInstance();
}

// The real kit on synthesised drums: the tempo is exact and in the right octave, and the
// grid's beats sit on the kicks.
class DJBPMDetectorKitTest : public ::testing::TestWithParam<double> {};

TEST_P(DJBPMDetectorKitTest, FindsTheTempoOfADrumPattern)
{
    const double bpm = GetParam();
    const double firstBeat = 0.3;
    qbtest::PlanarAudio audio = qbtest::drumAudio(bpm, 40.0, firstBeat);
    // No factory is passed, so the detector makes the real kit.
    DJBPMDetector detector(qbtest::analysisSetup(audio.frames()));
    qbtest::feedProcessor(detector, audio);
    ASSERT_TRUE(detector.finishProcessing());
    EXPECT_NEAR(detector.overalBPM(), bpm, 0.05);
    ASSERT_GT(detector.beats().size(), 8u);
    const double period = 60.0 / bpm;
    // Distance of a beat from the nearest kick. The ten added periods keep the argument of fmod
    // positive if the beat lies before the first kick, and the step below folds the upper half: at
    // 120 BPM a remainder of 0.49 s becomes -0.01 s.
    double offset = std::fmod(detector.beats()[4] - firstBeat + 10 * period, period);
    if (offset > period / 2)
        offset -= period;
    EXPECT_LT(std::abs(offset), 0.03);
    // The accented kick opens each bar of four.
    const double downbeat = detector.beats()[static_cast<std::size_t>(detector.indexOfFirstDownBeat())];
    // A downbeat must lie a whole number of bars from the first kick: at 120 BPM, one at 4.3 s
    // gives (4.3 - 0.3) / 2 = 2.
    const double bars = (downbeat - firstBeat) / (4 * period);
    EXPECT_NEAR(bars, std::round(bars), 0.05) << detector.indexOfFirstDownBeat();
    EXPECT_FALSE(detector.onsets().empty());
    for (float energy : detector.onsetTransitionEnergies()) {
        EXPECT_GE(energy, 0.0f);
        EXPECT_LE(energy, 1.0f);
    }
}

// Besides whole tempi, tempi between them and those on the tracker's own lattice of detection
// steps (43 and 52 steps of 256 frames at 22,050 Hz are 120.19 and 99.38 BPM): neither is
// forced onto a whole tempo, nor a whole one onto the lattice.
INSTANTIATE_TEST_SUITE_P(Tempi, DJBPMDetectorKitTest, ::testing::Values(96.0, 124.0, 140.0, 99.38, 100.0, 120.0, 120.19, 123.05, 137.5));

}  // namespace
