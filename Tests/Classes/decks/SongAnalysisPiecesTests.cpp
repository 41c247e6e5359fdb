/*
 * Feeds the partial results of real waveform processors to the song holders that gather them, and
 * compares the outcome with a plain joining of the same pieces. The holder appends the blocks of
 * one run to a buffer per key, with AnalysisUIID telling the runs apart. A new id starts the
 * buffers again and an empty dictionary clears them. If a buffer cannot be made, the temporary
 * display stays empty while the final result is still accepted. Both tests run for the amplitude
 * and the colour holder.
 */
#include "Classes/decks/SongAnalysisPieces.h"

#include "Classes/decks/SongWaveColorsProcessor.h"
#include "Classes/decks/SongWaveProcessor.h"
#include "Classes/tracks/DJWaveformColorsProcessor.h"
#include "Classes/tracks/DJWaveformProcessor.h"

#include "Support/AnalysisAudio.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

using platform::Value;
using platform::ValueDictionary;

// The members are factories rather than objects, so each test gets a new holder and a new
// processor with no state from another case.
struct HolderCase {
    const char* name;
    std::function<platform::Ref<SongProcessor>()> holder;
    std::function<std::unique_ptr<QBProcessing>(const QBProcessingSetup&)> processor;
    std::vector<const char*> pieces;
    const char* capacityKey;  // of the first piece
};

class SongAnalysisPiecesTest : public ::testing::TestWithParam<HolderCase> {
protected:
    /// The partial results of one run over 20 s of a tone.
    std::vector<ValueDictionary> partialsOfOneRun() const
    {
        qbtest::PlanarAudio audio = qbtest::sineAudio(440.0, 20.0, 0.5f);
        const auto processor = GetParam().processor(qbtest::analysisSetup(audio.frames()));
        return qbtest::feedProcessor(*processor, audio);
    }
    // Gives null for a key that is absent, so a test can fail with an assertion where at() would
    // throw.
    static const QBMutableData* gathered(const SongProcessor& holder, const char* key)
    {
        return holder.temporaryProcessedAnalyzeInfo().count(key) ? holder.temporaryProcessedAnalyzeInfo().at(key).as<QBMutableData>()
                                                                 : nullptr;
    }
};

TEST_P(SongAnalysisPiecesTest, GathersTheBlocksOfARunIntoWholeBuffersAndStartsAgainForANewRun)
{
    const HolderCase& c = GetParam();
    const platform::Ref<SongProcessor> holder = c.holder();
    const std::vector<ValueDictionary> partials = partialsOfOneRun();
    // With more than two partials the holder has to append to an existing buffer, not just make
    // the first one.
    ASSERT_GT(partials.size(), 2u);
    std::vector<std::vector<std::uint8_t>> expected(c.pieces.size());
    // Limited to the calling thread, so that lines logged elsewhere cannot upset the count of zero
    // below.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    for (const ValueDictionary& partial : partials) {
        holder->setTemporaryProcessedAnalyzeInfo(partial);
        for (std::size_t index = 0; index < c.pieces.size(); ++index) {
            const auto& piece = partial.at(c.pieces[index]).asData().vector();
            expected[index].insert(expected[index].end(), piece.begin(), piece.end());
        }
    }
    // Every piece fitted the buffers made with the run's estimates.
    EXPECT_EQ(log.lines().size(), 0u);
    for (std::size_t index = 0; index < c.pieces.size(); ++index) {
        const QBMutableData* buffer = gathered(*holder, c.pieces[index]);
        ASSERT_TRUE(buffer) << c.pieces[index];
        // The length must cover just the bytes gathered, whatever room the estimate reserved.
        EXPECT_EQ(std::vector<std::uint8_t>(buffer->bytes(), buffer->bytes() + buffer->length()), expected[index])
            << c.pieces[index];
    }
    EXPECT_EQ(holder->temporaryProcessedAnalyzeInfo().at("AnalysisUIID"), partials.back().at("AnalysisUIID"));

    // The first partial is replayed under a new id. If the holder went on appending, the length
    // would be the whole first run plus this piece; it must be the piece alone.
    ValueDictionary nextRun = partials.front();
    nextRun["AnalysisUIID"] = Value("another run");
    holder->setTemporaryProcessedAnalyzeInfo(nextRun);
    EXPECT_EQ(gathered(*holder, c.pieces[0])->length(), partials.front().at(c.pieces[0]).asData().length());

    holder->setTemporaryProcessedAnalyzeInfo({});
    EXPECT_TRUE(holder->temporaryProcessedAnalyzeInfo().empty());
}

TEST_P(SongAnalysisPiecesTest, ABufferThatCannotBeMadeStopsTheTemporaryDisplayButNotTheResult)
{
    const HolderCase& c = GetParam();
    const platform::Ref<SongProcessor> holder = c.holder();
    const std::vector<ValueDictionary> partials = partialsOfOneRun();
    ValueDictionary huge = partials.front();
    // No buffer of this size can be allocated, which forces the failure path on the first partial
    // of the run.
    huge[c.capacityKey] = Value(std::numeric_limits<std::int64_t>::max());
    {
        const platform::LogCapture log;
        holder->setTemporaryProcessedAnalyzeInfo(huge);
    }
    EXPECT_TRUE(holder->temporaryProcessedAnalyzeInfo().empty());
    // This partial carries its own unaltered estimate, yet it is refused too: after the failure
    // the rest of the run must not begin a buffer with its start missing.
    holder->setTemporaryProcessedAnalyzeInfo(partials[1]);
    EXPECT_TRUE(holder->temporaryProcessedAnalyzeInfo().empty());
    holder->setProcessedAnalyzeInfo({{"version", 4}});
    EXPECT_EQ(holder->processedAnalyzeInfo().at("version").toInt(), 4);
}

// The capacity key must belong to the first entry of the pieces, because the failure test enlarges
// that estimate alone.
INSTANTIATE_TEST_SUITE_P(
    Holders, SongAnalysisPiecesTest,
    ::testing::Values(
        HolderCase{"Amplitudes", [] { return platform::Ref<SongProcessor>(SongWaveProcessor::processor()); },
                   [](const QBProcessingSetup& setup) -> std::unique_ptr<QBProcessing> {
                       return std::make_unique<DJWaveformProcessor>(setup);
                   },
                   {"lowRateWaveSamples", "normalRateWaveSamplesMax", "normalRateWaveSamplesMin"},
                   "lowRateTotalNumSamples"},
        HolderCase{"Colours", [] { return platform::Ref<SongProcessor>(SongWaveColorsProcessor::processor()); },
                   [](const QBProcessingSetup& setup) -> std::unique_ptr<QBProcessing> {
                       return DJWaveformColorsProcessor::make(setup);
                   },
                   {"lowRateWaveColors", "normalRateWaveSamplesColors"},
                   "lowRateWaveTotalNumColors"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
