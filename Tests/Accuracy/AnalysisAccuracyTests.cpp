#include "Classes/tracks/QBAudioProcessor.h"
#include "Classes/tracks/QBAudioProcessorDelegate.h"

#include "AnalysisTrackGenerator.h"
#include "ReferenceAnalysis.h"

#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <utility>

namespace {

using platform::ValueDictionary;

constexpr double kTempoTolerance = 0.05;
constexpr double kDownbeatTolerance = 0.05;
// The first forty tracks, the plain cadences in four-four: on the first seed every tempo and
// key right, on any seed at most one tempo and one downbeat wrong (a half-time track whose
// hats do not carry the beat).
constexpr std::size_t kPlainTracks = 40;
constexpr std::uint32_t kFirstSeed = 1;
// The key finder hears four 30-second stretches of the analysis stream above the kicks' sweep,
// qm-dsp's finder alone the whole downmix: on a seed it names up to two keys fewer.
constexpr std::size_t kKeysBehindTheFinderAloneAtMost = 2;
constexpr std::size_t kPlainMissesAtMost = 1;
// The wider set's tracks (its styles, meters and modal harmony): what the analysis gets right
// of them on every seed today. Of the tempi it misses up to two a seed (a jungle break at 175
// read at half, now and then trap's rolls at 7/8 or 7/6); of the bar phases up to two (the
// jungle break read at half its tempo, now and then the other one).
constexpr std::size_t kWiderTempiRightAtLeast = 17;
constexpr std::size_t kWiderDownbeatsRightAtLeast = 17;
// The tracks without a steady beat: every one without any beat says so; of the six played with
// rubato four to six a seed (the others, read at a wrong tempo, sway in a way the tracker
// smooths over and leave too few bars off the grid).
constexpr std::size_t kUnsteadySayingSoAtLeast = 9;
// The analysis measures the whole of these tracks, as their truth is measured, at the same rate.
constexpr double kLoudnessToleranceLU = 0.1;
// Tracks analysed at once, as library analysis runs them side by side.
constexpr std::size_t kTracksAtOnce = 4;

struct Measured {
    double bpm = 0.0;
    double firstDownbeat = -1.0;
    std::int32_t keyIndex = -1;
    double loudness = 0.0;
};

Measured measuredFrom(const ValueDictionary& info)
{
    Measured m;
    if (auto grid = info.find("beatGridInfo"); grid != info.end()) {
        const ValueDictionary& g = grid->second.asDictionary();
        m.bpm = g.at("bpm").toDouble();
        if (auto beats = g.find("beats"); beats != g.end()) {
            const auto& list = beats->second.asArray();
            const auto index = static_cast<std::size_t>(g.at("firstDownBeatIndex").toInt());
            if (index < list.size())
                m.firstDownbeat = list[index].toDouble();
        }
    }
    if (auto key = info.find("keyInfo"); key != info.end())
        m.keyIndex = static_cast<std::int32_t>(key->second.asDictionary().at("keyIndex").toInt());
    if (auto gain = info.find("newGainInfo"); gain != info.end())
        m.loudness = gain->second.asDictionary().at("AutoTitleGain").toDouble();
    return m;
}

/// Keeps a run's results, which exist only until its thread ends.
class ResultKeeper final : public QBAudioProcessorDelegate {
public:
    void processorAboutToExitThread(QBAudioProcessor& processor) override
    {
        const std::lock_guard guard(lock);
        for (auto& [key, value] : processor.processingResultInfo())
            result[key] = value;
    }
    // A tempo analysis of part of a long track is done before the end of the file and leaves
    // the run with its result here (main thread).
    void processorDidFinishProcessingPrematurely(QBAudioProcessor&,
                                                 const std::vector<const QBRunningProcessor*>& processors) override
    {
        const std::lock_guard guard(lock);
        for (auto& [key, value] : QBAudioProcessor::processingResultInfoForProcessors(processors))
            result[key] = value;
    }
    std::mutex lock;
    ValueDictionary result;  // read once the run has finished
};

/// Whether `found` lies on a downbeat of the true grid (any bar).
bool onADownbeat(const qbtools::AnalysisTrackSpec& spec, double found)
{
    if (found < 0.0)
        return false;
    const double bar = spec.beatsPerBar * 60.0 / spec.bpm;
    const double offset = std::remainder(found - spec.firstDownbeatSeconds, bar);
    return std::abs(offset) <= kDownbeatTolerance;
}

// The seeds of this run: those QUIB_ANALYSIS_TRACKS_SEED names (comma-separated), or the
// first seed and one drawn anew, so that no seed is special.
std::vector<std::uint32_t> seedsToRun()
{
    std::vector<std::uint32_t> seeds;
    if (const char* named = std::getenv("QUIB_ANALYSIS_TRACKS_SEED")) {
        for (const char* p = named; *p;) {
            char* end = nullptr;
            seeds.push_back(static_cast<std::uint32_t>(std::strtoul(p, &end, 10)));
            p = *end == ',' ? end + 1 : end;
            if (end == p && *p != '\0')
                break;
        }
        return seeds;
    }
    std::random_device entropy;
    return {kFirstSeed, kFirstSeed + 1 + entropy() % 1000000u};
}

std::vector<float> monoOf(const qbtools::AnalysisTrack& track)
{
    std::vector<float> mono(track.left.size());
    for (std::size_t n = 0; n < mono.size(); ++n)
        mono[n] = 0.5f * (track.left[n] + track.right[n]);
    return mono;
}

/// What the analysis and qm-dsp's key finder alone found on a set of tracks.
struct Analysed {
    std::vector<Measured> measured;
    std::vector<double> loudness;  // the truth, as rendered
    std::vector<std::int32_t> referenceKeys;
};

/// Every track of `specs`, the n-th rendered from `renderingNumber(seed, n, unsteadySet)`,
/// through the analysis driver, as a library analysis runs them, with qm-dsp's key finder
/// alone on the same audio beside it, into `analysed`.
void analyseTracks(const std::vector<qbtools::AnalysisTrackSpec>& specs, std::uint32_t seed, bool unsteadySet, Analysed& analysed)
{
    const qbtest::TemporaryFolder folder;
    auto queue = platform::make<platform::OperationQueue>();
    queue->setMaxConcurrentOperationCount(static_cast<std::int32_t>(kTracksAtOnce));

    analysed.measured.resize(specs.size());
    analysed.loudness.assign(specs.size(), 0.0);
    analysed.referenceKeys.assign(specs.size(), -1);
    for (std::size_t first = 0; first < specs.size(); first += kTracksAtOnce) {
        struct Run {
            std::size_t index;
            platform::Ref<QBAudioProcessor> processor;
            std::unique_ptr<ResultKeeper> keeper;
        };
        // The reference key finder runs before the batch: it shares process-wide tables with
        // the analysis's own finder.
        std::vector<std::size_t> batchIndices;
        for (std::size_t i = first; i < std::min(specs.size(), first + kTracksAtOnce); ++i) {
            const qbtools::AnalysisTrack track = qbtools::renderAnalysisTrack(specs[i], qbtools::renderingNumber(seed, i, unsteadySet));
            analysed.loudness[i] = track.spec.loudness;
            analysed.referenceKeys[i] = qbtools::ReferenceAnalysis::qmKey(monoOf(track), track.sampleRate);
            ASSERT_TRUE(qbtools::writeAnalysisTrack(track, folder.pathOf(specs[i].name + ".wav")));
            batchIndices.push_back(i);
        }
        std::vector<Run> batch;
        for (std::size_t i : batchIndices) {
            auto processor = platform::make<QBAudioProcessor>(platform::URL::fileURL(folder.pathOf(specs[i].name + ".wav")), nullptr, true);
            processor->setProcessorClassNames({"DJBPMDetector", "DJKeyDetector", "DJZGainDetector"});
            auto keeper = std::make_unique<ResultKeeper>();
            processor->setDelegate(keeper.get());
            queue->addOperation(processor);
            batch.push_back({i, processor, std::move(keeper)});
        }
        for (auto& [index, processor, keeper] : batch) {
            ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return processor->isFinished(); },
                                                         std::chrono::minutes(5)));
            EXPECT_FALSE(processor->processingDidFail()) << specs[index].name;
            // Its end may still be on the way to the main thread; the keeper goes with the batch.
            processor->setDelegate(nullptr);
            analysed.measured[index] = measuredFrom(keeper->result);
            std::filesystem::remove(folder.pathOf(specs[index].name + ".wav"));
        }
    }
}

/// Every track of `seed` through the analysis driver; the table shows each result.
void analyseSeed(std::uint32_t seed)
{
    SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with QUIB_ANALYSIS_TRACKS_SEED=" + std::to_string(seed) + ")");
    const std::vector<qbtools::AnalysisTrackSpec> specs = qbtools::analysisTrackSet(seed);
    ASSERT_GT(specs.size(), kPlainTracks);
    Analysed analysed;
    analyseTracks(specs, seed, false, analysed);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::vector<Measured>& measured = analysed.measured;
    const std::vector<double>& loudness = analysed.loudness;
    const std::vector<std::int32_t>& referenceKeys = analysed.referenceKeys;

    struct Tally {
        std::size_t tracks = 0, tempi = 0, keys = 0, referenceKeys = 0, downbeats = 0;
    };
    Tally plain, wider;
    double worstLoudness = 0.0;
    std::printf("seed %u\n%-34s %8s %8s %6s %6s %6s %5s %7s %7s\n", seed, "track", "bpm", "found", "key", "found", "qm",
                "bar 1", "LUFS", "found");
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const qbtools::AnalysisTrackSpec& spec = specs[i];
        const Measured& m = measured[i];
        const bool tempo = std::abs(m.bpm - spec.bpm) <= kTempoTolerance;
        const bool key = m.keyIndex == spec.keyIndex;
        const bool downbeat = onADownbeat(spec, m.firstDownbeat);
        Tally& tally = i < kPlainTracks ? plain : wider;
        ++tally.tracks;
        tally.tempi += tempo;
        tally.keys += key;
        tally.referenceKeys += referenceKeys[i] == spec.keyIndex;
        tally.downbeats += downbeat;
        worstLoudness = std::max(worstLoudness, std::abs(m.loudness - loudness[i]));
        std::printf("%-34s %8.2f %8.2f%s %6s %6s%s %6s %5s %7.2f %7.2f\n", spec.name.c_str(), spec.bpm, m.bpm,
                    tempo ? " " : "*", qbtools::keyName(spec.keyIndex).c_str(), qbtools::keyName(m.keyIndex).c_str(),
                    key ? " " : "*", qbtools::keyName(referenceKeys[i]).c_str(), downbeat ? "yes" : "no", loudness[i],
                    m.loudness);
    }
    for (const auto& [name, tally] : {std::pair{"plain", plain}, std::pair{"wider", wider}})
        std::printf("seed %u, %s set: tempo %zu/%zu, key %zu/%zu (qm-dsp alone %zu), first downbeat %zu/%zu\n", seed, name,
                    tally.tempi, tally.tracks, tally.keys, tally.tracks, tally.referenceKeys, tally.downbeats, tally.tracks);
    std::printf("seed %u: worst loudness error %.2f LU\n", seed, worstLoudness);
    if (seed == kFirstSeed) {
        EXPECT_EQ(plain.tempi, plain.tracks);
        EXPECT_EQ(plain.keys, plain.tracks);
    }
    EXPECT_GE(plain.tempi + kPlainMissesAtMost, plain.tracks);
    EXPECT_GE(plain.downbeats + kPlainMissesAtMost, plain.tracks);
    EXPECT_GE(wider.tempi, kWiderTempiRightAtLeast);
    EXPECT_GE(wider.downbeats, kWiderDownbeatsRightAtLeast);
    EXPECT_GE(plain.keys + wider.keys + kKeysBehindTheFinderAloneAtMost, plain.referenceKeys + wider.referenceKeys);
    EXPECT_LE(worstLoudness, kLoudnessToleranceLU);
}

// The generated tracks of known tempo, downbeat, key and loudness, for every seed of the run.
TEST(AnalysisAccuracyTest, GeneratedTracksGetTheirTempoOctaveDownbeatAndKeyRightOnEverySeed)
{
    const std::vector<std::uint32_t> seeds = seedsToRun();
    ASSERT_FALSE(seeds.empty());
    for (std::uint32_t seed : seeds) {
        std::printf("seed %u (repeat with QUIB_ANALYSIS_TRACKS_SEED=%u)\n", seed, seed);
        analyseSeed(seed);
    }
}

// Random hits, drumless pads and drums played with rubato have no tempo to give: the analysis
// says so with a tempo of 0 and no beats, which the library and the decks show as no tempo,
// rather than a value the tracker fell back on. (The steady tracks keep theirs: the test above.)
TEST(AnalysisAccuracyTest, GeneratedTracksWithoutASteadyBeatHaveNoTempoOnEverySeed)
{
    const std::vector<std::uint32_t> seeds = seedsToRun();
    ASSERT_FALSE(seeds.empty());
    for (std::uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with QUIB_ANALYSIS_TRACKS_SEED=" + std::to_string(seed) + ")");
        const std::vector<qbtools::AnalysisTrackSpec> specs = qbtools::unsteadyTrackSet(seed);
        ASSERT_FALSE(specs.empty());
        Analysed analysed;
        analyseTracks(specs, seed, true, analysed);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        std::size_t withoutTempo = 0;
        std::printf("seed %u, tracks without a steady beat\n%-34s %8s %8s\n", seed, "track", "bpm", "found");
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const Measured& m = analysed.measured[i];
            EXPECT_FALSE(specs[i].steadyBeat()) << specs[i].name;
            const bool saysSo = m.bpm == 0.0 && m.firstDownbeat < 0.0;
            withoutTempo += saysSo;
            std::printf("%-34s %8.2f %8.2f%s\n", specs[i].name.c_str(), specs[i].bpm, m.bpm, saysSo ? " " : "*");
            if (specs[i].style == qbtools::DrumStyle::randomHits || specs[i].style == qbtools::DrumStyle::ambient) {
                EXPECT_TRUE(saysSo) << specs[i].name << " read at " << m.bpm;
            }
        }
        std::printf("seed %u: %zu of %zu tracks without a steady beat say so\n", seed, withoutTempo, specs.size());
        EXPECT_GE(withoutTempo, kUnsteadySayingSoAtLeast);
    }
}

}  // namespace
