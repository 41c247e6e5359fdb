#include "Classes/tracks/DJKeyDetector.h"
#include "Classes/tracks/DJQMKeyDetectionKit.h"

#include "Support/AnalysisAudio.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 22050.0;

/// Records which stretch of the track each kit instance heard, and names a fixed key.
struct KeyScript {
    std::int32_t kitKey = 3;
    std::int32_t finishError = 0;
    std::int32_t creationError = 0;
    std::vector<std::int64_t> framesPerKit;  // one entry per finished instance
    std::int64_t smallestBlock = 1 << 30;
};

class FakeKeyKit final : public DJKeyDetectionKit {
public:
    explicit FakeKeyKit(std::shared_ptr<KeyScript> script) : _script(std::move(script)) {}
    void process(const float* const*, std::int32_t frames) override
    {
        _frames += frames;
        _script->smallestBlock = std::min<std::int64_t>(_script->smallestBlock, frames);
    }
    std::int32_t finish(Result& result, Probabilities& probabilities) override
    {
        _script->framesPerKit.push_back(_frames);
        if (_script->finishError != 0)
            return _script->finishError;
        probabilities.fill(0.0f);
        probabilities[static_cast<std::size_t>(_script->kitKey)] = 0.9f;
        result.keyIndex = _script->kitKey;
        result.probability = 0.9f;
        return 0;
    }

private:
    std::shared_ptr<KeyScript> _script;
    std::int64_t _frames = 0;
};

DJKeyDetectionKit::Factory fakeKeyFactory(std::shared_ptr<KeyScript> script)
{
    return [script](std::int32_t, std::int32_t, std::int32_t& error) -> std::unique_ptr<DJKeyDetectionKit> {
        error = script->creationError;
        return error ? nullptr : std::make_unique<FakeKeyKit>(script);
    };
}

TEST(DJKeyDetectorTest, MapsTheKitsKeysToTheProgramsNumbering)
{
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {0, 18}, {1, 20}, {2, 22}, {3, 0}, {4, 2}, {11, 16}, {12, 1}, {13, 3}, {23, 23}, {-1, -1}, {24, -1}};
    for (const auto& [kit, program] : cases)
        EXPECT_EQ(DJKeyDetector::transformedKeyIndexForIndex(kit), program) << kit;
}

struct PhaseCase {
    const char* name;
    double seconds;
    std::int32_t phases;
    std::vector<std::int64_t> framesPerAnalyzedPhase;  // seconds of each analysed phase
};

class DJKeyDetectorPhaseTest : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(DJKeyDetectorPhaseTest, AnalysesTheRightPhases)
{
    const PhaseCase& c = GetParam();
    auto script = std::make_shared<KeyScript>();
    const auto frames = static_cast<std::int64_t>(c.seconds * kRate);
    auto detector = DJKeyDetector::make(qbtest::analysisSetup(frames), fakeKeyFactory(script));
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(detector->numberOfPhases(), c.phases);
    qbtest::feedNumberedSilence(*detector, static_cast<std::int64_t>(c.seconds * kRate));
    ASSERT_TRUE(detector->finishProcessing());
    EXPECT_EQ(detector->analyzedPhaseCount(), static_cast<std::int32_t>(c.framesPerAnalyzedPhase.size()));
    ASSERT_EQ(script->framesPerKit.size(), c.framesPerAnalyzedPhase.size());
    for (std::size_t i = 0; i < script->framesPerKit.size(); ++i)
        EXPECT_NEAR(static_cast<double>(script->framesPerKit[i]) / kRate, static_cast<double>(c.framesPerAnalyzedPhase[i]), 0.75)
            << "phase " << i;
    EXPECT_EQ(detector->analyzeInfo().at("keyIndex").toInt(), 0);
}

// Phases are 30 s; the block that crosses a phase's end still belongs to that phase.
INSTANTIATE_TEST_SUITE_P(Phases, DJKeyDetectorPhaseTest,
                         ::testing::Values(PhaseCase{"Short20s", 20.0, 1, {20}},
                                           PhaseCase{"OnePhase45s", 45.0, 1, {30}},
                                           PhaseCase{"TwoPhases75s", 75.0, 2, {30, 30}},
                                           PhaseCase{"ThreePhases95s", 95.0, 3, {30, 30}},
                                           PhaseCase{"TenMinutes", 600.0, 20, {30, 30, 30, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DJKeyDetectorTest, ShortBlocksCountForThePhaseButDoNotReachTheKit)
{
    auto script = std::make_shared<KeyScript>();
    auto detector = DJKeyDetector::make(qbtest::analysisSetup(static_cast<std::int64_t>(10 * kRate)), fakeKeyFactory(script));
    ASSERT_NE(detector, nullptr);
    qbtest::feedNumberedSilence(*detector, static_cast<std::int64_t>(10.0 * kRate), 100);
    ASSERT_TRUE(detector->finishProcessing());
    ASSERT_EQ(script->framesPerKit.size(), 1u);
    EXPECT_EQ(script->framesPerKit[0], 0);
}

TEST(DJKeyDetectorTest, FailuresLeaveNoKeyAndAreLogged)
{
    {
        const platform::LogCapture log;
        auto script = std::make_shared<KeyScript>();
        script->creationError = 4;
        EXPECT_EQ(DJKeyDetector::make(qbtest::analysisSetup(1000), fakeKeyFactory(script)), nullptr);
        EXPECT_EQ(log.count("error creating tonart instance"), 1u);
    }
    const platform::LogCapture log;
    auto script = std::make_shared<KeyScript>();
    script->finishError = 9;
    auto detector = DJKeyDetector::make(qbtest::analysisSetup(static_cast<std::int64_t>(40 * kRate)), fakeKeyFactory(script));
    qbtest::feedNumberedSilence(*detector, static_cast<std::int64_t>(40.0 * kRate));
    ASSERT_TRUE(detector->finishProcessing());
    EXPECT_EQ(detector->keyIndex(), -1);
    EXPECT_EQ(log.count("key finish process error: 9"), 1u);
}

// The real kit on synthesised cadences: each key comes out in the program's numbering
// (even numbers the major keys from C, odd ones their relative minor keys from A).
struct KeyCase {
    const char* name;
    std::vector<std::vector<int>> chords;
    std::int32_t programKey;
};

class DJKeyDetectorKitTest : public ::testing::TestWithParam<KeyCase> {};

/// The key the real kit names for a cadence moved by `semitones`, -2 when it cannot run.
std::int32_t keyOfCadence(const std::vector<std::vector<int>>& chords, int semitones = 0)
{
    std::vector<std::vector<int>> moved = chords;
    for (auto& chord : moved)
        for (int& note : chord)
            note += semitones;
    qbtest::PlanarAudio audio = qbtest::chordAudio(moved, 24.0, 1.5);
    auto detector = DJKeyDetector::make(qbtest::analysisSetup(audio.frames()));
    if (!detector)
        return -2;
    qbtest::feedProcessor(*detector, audio);
    return detector->finishProcessing() ? detector->keyIndex() : -2;
}

TEST_P(DJKeyDetectorKitTest, NamesTheKeyOfACadence)
{
    EXPECT_EQ(keyOfCadence(GetParam().chords), GetParam().programKey);
}

const KeyCase kCMajor{"CMajor", {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67}}, 0};
const KeyCase kAMinor{"AMinor", {{57, 60, 64}, {62, 65, 69}, {64, 68, 71}, {57, 60, 64}}, 1};
const KeyCase kDMajor{"DMajor", {{62, 66, 69}, {67, 71, 74}, {69, 73, 76}, {62, 66, 69}}, 4};
const KeyCase kFSharpMinor{"FSharpMinor", {{54, 57, 61}, {59, 62, 66}, {61, 65, 68}, {54, 57, 61}}, 19};

INSTANTIATE_TEST_SUITE_P(Keys, DJKeyDetectorKitTest, ::testing::Values(kCMajor, kAMinor, kDMajor, kFSharpMinor),
                         [](const auto& info) { return std::string(info.param.name); });

// The finder's chromagram reaches up to C7: cadences voiced an octave higher, whose top
// voices and overtones lie above half the analysis rate once the finder has decimated it,
// still name their key.
class DJKeyDetectorHighVoicingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DJKeyDetectorHighVoicingTest, NamesTheKeyOfACadenceVoicedHigh)
{
    EXPECT_EQ(keyOfCadence(GetParam().chords, 12), GetParam().programKey);
}

const KeyCase kEMajor{"EMajor", {{64, 68, 71}, {69, 73, 76}, {71, 75, 78}, {64, 68, 71}}, 8};
const KeyCase kBMajor{"BMajor", {{59, 63, 66}, {64, 68, 71}, {66, 70, 73}, {59, 63, 66}}, 22};
const KeyCase kGMinor{"GMinor", {{55, 58, 62}, {60, 63, 67}, {62, 66, 69}, {55, 58, 62}}, 21};
const KeyCase kBMinor{"BMinor", {{59, 62, 66}, {64, 67, 71}, {66, 70, 73}, {59, 62, 66}}, 5};

INSTANTIATE_TEST_SUITE_P(Keys, DJKeyDetectorHighVoicingTest,
                         ::testing::Values(kCMajor, kEMajor, kBMajor, kGMinor, kBMinor, kAMinor, kFSharpMinor),
                         [](const auto& info) { return std::string(info.param.name); });

/// What a kit at the rate of `audio` finds in it: its probabilities, empty when it cannot run.
std::vector<float> kitProbabilities(const qbtest::PlanarAudio& audio)
{
    std::int32_t error = -1;
    auto kit = DJQMKeyDetectionKit::create(static_cast<std::int32_t>(audio.sampleRate), 2, error);
    if (!kit || error != 0)
        return {};
    constexpr std::int64_t kBlock = 16384;
    for (std::int64_t frame = 0; frame < audio.frames(); frame += kBlock) {
        const float* channels[2] = {audio.left.data() + frame, audio.right.data() + frame};
        kit->process(channels, static_cast<std::int32_t>(std::min(kBlock, audio.frames() - frame)));
    }
    DJKeyDetectionKit::Result result;
    DJKeyDetectionKit::Probabilities probabilities{};
    if (kit->finish(result, probabilities) != 0)
        return {};
    return {probabilities.begin(), probabilities.end()};
}

/// The program's key of the most probable kit key (the first of equals), -1 for none.
std::int32_t programKeyOf(const std::vector<float>& probabilities)
{
    if (probabilities.empty())
        return -1;
    const auto best = std::max_element(probabilities.begin(), probabilities.end());
    return DJKeyDetector::transformedKeyIndexForIndex(static_cast<std::int32_t>(best - probabilities.begin()));
}

// The kit decimates by what fits the rate it is given: heard at a file's own rate, or at half
// or a quarter of it, a cadence voiced high names its key alike.
struct RateCase {
    const char* name;
    double sampleRate;
};

class DJKeyDetectorKitRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(DJKeyDetectorKitRateTest, NamesTheKeysOfCadencesVoicedHighAtTheRate)
{
    const double rate = GetParam().sampleRate;
    for (const KeyCase& keyCase : {kCMajor, kEMajor, kGMinor, kBMinor}) {
        std::vector<std::vector<int>> high = keyCase.chords;
        for (auto& chord : high)
            for (int& note : chord)
                note += 12;
        EXPECT_EQ(programKeyOf(kitProbabilities(qbtest::chordAudio(high, 24.0, 1.5, rate))), keyCase.programKey)
            << keyCase.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DJKeyDetectorKitRateTest,
                         ::testing::Values(RateCase{"Rate11025", 11025.0}, RateCase{"Rate22050", 22050.0},
                                           RateCase{"Rate44100", 44100.0}, RateCase{"Rate48000", 48000.0},
                                           RateCase{"Rate96000", 96000.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kit made after others finished knows nothing of what they heard: on the same audio it
// finds exactly what the first kit found, whichever key the kits between heard.
TEST(DJKeyDetectorKitTest, AKitKnowsNothingOfTheKitsBeforeIt)
{
    const qbtest::PlanarAudio dMajor = qbtest::chordAudio(kDMajor.chords, 24.0, 1.5);
    const qbtest::PlanarAudio fSharpMinor = qbtest::chordAudio(kFSharpMinor.chords, 24.0, 1.5);
    const std::vector<float> first = kitProbabilities(dMajor);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(kitProbabilities(dMajor), first);
    EXPECT_FALSE(kitProbabilities(fSharpMinor).empty());
    EXPECT_EQ(kitProbabilities(dMajor), first);
    // Kits alive together each have a finder of their own.
    std::int32_t error = -1;
    auto holding = DJQMKeyDetectionKit::create(22050, 2, error);
    ASSERT_NE(holding, nullptr);
    EXPECT_EQ(kitProbabilities(dMajor), first);
}

// The octave above the kicks' sweep carries the bass of the chords: voiced an octave lower,
// down to the finder's lowest octave and below it, they still name their key.
TEST_P(DJKeyDetectorKitTest, NamesTheKeyOfACadenceVoicedLow)
{
    EXPECT_EQ(keyOfCadence(GetParam().chords, -12), GetParam().programKey);
}

/// Adds a kick on every beat at `bpm` to both channels: a sine falling from 140 Hz to 50 Hz,
/// far louder than the chords, as dance music mixes it.
void addKicks(qbtest::PlanarAudio& audio, double bpm, float gain)
{
    const double rate = audio.sampleRate;
    const auto beatFrames = static_cast<std::size_t>(60.0 / bpm * rate);
    const auto kickFrames = static_cast<std::size_t>(0.15 * rate);
    for (std::size_t start = 0; start < audio.left.size(); start += beatFrames)
        for (std::size_t n = 0; n < kickFrames && start + n < audio.left.size(); ++n) {
            const double t = static_cast<double>(n) / rate;
            const double phase = 2.0 * std::numbers::pi * (50.0 * t + 90.0 / 40.0 * (1.0 - std::exp(-40.0 * t)));
            const auto sample = static_cast<float>(gain * std::exp(-22.0 * t) * std::sin(phase));
            audio.left[start + n] += sample;
            audio.right[start + n] += sample;
        }
}

// A kick's sweep through the lowest octaves, on every beat, outweighs the chords there: a key
// that shares all but one note with its subdominant keeps its name.
TEST(DJKeyDetectorKitTest, KicksOnEveryBeatLeaveTheKey)
{
    qbtest::PlanarAudio audio = qbtest::chordAudio(kEMajor.chords, 30.0, 4 * 60.0 / 165.0);
    addKicks(audio, 165.0, 2.4f);
    auto detector = DJKeyDetector::make(qbtest::analysisSetup(audio.frames()));
    ASSERT_NE(detector, nullptr);
    qbtest::feedProcessor(*detector, audio);
    ASSERT_TRUE(detector->finishProcessing());
    EXPECT_EQ(detector->keyIndex(), 8);  // E major
}

// Tracks are analysed on several threads at once; no detector may disturb another's result.
TEST(DJKeyDetectorKitThreadsTest, DetectorsOnSeveralThreadsEachNameTheirOwnKey)
{
    const std::vector<KeyCase> cases{kCMajor, kAMinor, kDMajor, kFSharpMinor};
    std::vector<qbtest::PlanarAudio> audio;
    for (const KeyCase& keyCase : cases)
        audio.push_back(qbtest::chordAudio(keyCase.chords, 24.0, 1.5));
    std::vector<std::int32_t> found(cases.size(), -2);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i)
        threads.emplace_back([&, i] {
            auto detector = DJKeyDetector::make(qbtest::analysisSetup(audio[i].frames()));
            qbtest::feedProcessor(*detector, audio[i], 512);
            if (detector->finishProcessing())
                found[i] = detector->keyIndex();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(found[i], cases[i].programKey) << cases[i].name;
}

}  // namespace
