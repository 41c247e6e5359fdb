/*
 * Checks when a processor's partial result lives and ends, and that its setters announce. Starting
 * a run keeps the partial result; ending the run or storing a final result drops it, so stale
 * estimates cannot outlast the analysis.
 */
#include "Classes/decks/SongProcessor.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

TEST(SongProcessorTest, EndOfARunDropsThePartialResult)
{
    const auto processor = SongProcessor::processor();
    processor->setTemporaryProcessedAnalyzeInfo({{"bpmEstimate", Value(100.0)}});
    processor->setIsProcessing(true);
    EXPECT_EQ(processor->temporaryProcessedAnalyzeInfo().size(), 1u);
    processor->setIsProcessing(false);
    EXPECT_TRUE(processor->temporaryProcessedAnalyzeInfo().empty());
    processor->setTemporaryProcessedAnalyzeInfo({{"bpmEstimate", Value(100.0)}});
    processor->setProcessedAnalyzeInfo({{"bpm", Value(100.0)}});
    EXPECT_TRUE(processor->temporaryProcessedAnalyzeInfo().empty());
    EXPECT_DOUBLE_EQ(processor->resultValue("bpm").toDouble(), 100.0);
}

TEST(SongProcessorTest, SettersAnnounceEveryCall)
{
    const auto processor = SongProcessor::processor();
    int changes = 0;
    const platform::Observation observation = processor->observe(
        SongProcessor::kProcessingError.name(), platform::Observe::newValue, [&](const platform::Change&) { ++changes; });
    processor->setProcessingError(false);
    // The value is the same as before, yet observers are told again, so they must not take an
    // announcement as proof of a change.
    processor->setProcessingError(false);
    EXPECT_EQ(changes, 2);
}

}  // namespace
