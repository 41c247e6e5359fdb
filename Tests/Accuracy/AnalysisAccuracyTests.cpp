#include "Classes/tracks/QBAudioProcessor.h"
#include "Classes/tracks/QBAudioProcessorDelegate.h"

#include "AnalysisTrackGenerator.h"

#include "Support/MainLoopWaiter.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using platform::ValueDictionary;

constexpr double kTempoTolerance = 0.05;
// Right today on the first seed: every tempo and every key.
constexpr std::size_t kTempiRightAtLeast = 40;
constexpr double kDownbeatTolerance = 0.05;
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
    void processorAboutToExitThread(QBAudioProcessor& processor) override { result = processor.processingResultInfo(); }
    ValueDictionary result;  // written on the run's thread, read once the run has finished
};

/// Whether `found` lies on a downbeat of the true grid (any bar).
bool onADownbeat(const qbtools::AnalysisTrackSpec& spec, double found)
{
    if (found < 0.0)
        return false;
    const double bar = 4.0 * 60.0 / spec.bpm;
    const double offset = std::remainder(found - spec.firstDownbeatSeconds, bar);
    return std::abs(offset) <= kDownbeatTolerance;
}

std::uint32_t seedToRun()
{
    const char* seed = std::getenv("QUIB_ANALYSIS_TRACKS_SEED");
    return seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 1u;
}

// Forty generated tracks of known tempo, downbeat, key and loudness through the analysis
// driver, as a library analysis runs them; the table shows each result. Other seeds:
// QUIB_ANALYSIS_TRACKS_SEED=<n>.
TEST(AnalysisAccuracyTest, FortyGeneratedTracksGetTheirTempoOctaveAndKeyRight)
{
    const std::uint32_t seed = seedToRun();
    const std::vector<qbtools::AnalysisTrackSpec> specs = qbtools::analysisTrackSet(seed);
    ASSERT_EQ(specs.size(), 40u);
    const qbtest::TemporaryFolder folder;
    auto queue = platform::make<platform::OperationQueue>();
    queue->setMaxConcurrentOperationCount(static_cast<std::int32_t>(kTracksAtOnce));

    std::vector<Measured> measured(specs.size());
    for (std::size_t first = 0; first < specs.size(); first += kTracksAtOnce) {
        struct Run {
            std::size_t index;
            platform::Ref<QBAudioProcessor> processor;
            std::unique_ptr<ResultKeeper> keeper;
        };
        std::vector<Run> batch;
        for (std::size_t i = first; i < std::min(specs.size(), first + kTracksAtOnce); ++i) {
            const std::string path = folder.pathOf(specs[i].name + ".wav");
            ASSERT_TRUE(qbtools::writeAnalysisTrack(qbtools::renderAnalysisTrack(specs[i], seed * 1000 + static_cast<std::uint32_t>(i)), path));
            auto processor = platform::make<QBAudioProcessor>(platform::URL::fileURL(path), nullptr, true);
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
            measured[index] = measuredFrom(keeper->result);
            std::filesystem::remove(folder.pathOf(specs[index].name + ".wav"));
        }
    }

    std::size_t tempiRight = 0, keysRight = 0, downbeatsRight = 0;
    std::printf("seed %u\n%-34s %8s %8s %6s %6s %5s %7s %7s\n", seed, "track", "bpm", "found", "key", "found",
                "bar 1", "LUFS", "found");
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const qbtools::AnalysisTrackSpec& spec = specs[i];
        const Measured& m = measured[i];
        const bool tempo = std::abs(m.bpm - spec.bpm) <= kTempoTolerance;
        const bool key = m.keyIndex == spec.keyIndex;
        const bool downbeat = onADownbeat(spec, m.firstDownbeat);
        tempiRight += tempo;
        keysRight += key;
        downbeatsRight += downbeat;
        std::printf("%-34s %8.2f %8.2f%s %6s %6s%s %5s %7.1f %7.1f\n", spec.name.c_str(), spec.bpm, m.bpm,
                    tempo ? " " : "*", qbtools::keyName(spec.keyIndex).c_str(), qbtools::keyName(m.keyIndex).c_str(),
                    key ? " " : "*", downbeat ? "yes" : "no", spec.loudness, m.loudness);
    }
    std::printf("tempo %zu/40, key %zu/40, first downbeat %zu/40\n", tempiRight, keysRight, downbeatsRight);
    EXPECT_GE(tempiRight, kTempiRightAtLeast);
    EXPECT_EQ(keysRight, 40u);
}

}  // namespace
