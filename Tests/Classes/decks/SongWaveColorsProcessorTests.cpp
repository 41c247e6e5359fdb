/*
 * Checks a processor made by the static factory: it starts with no results and zero progress, and
 * ending a run empties the partial result.
 */
#include "Classes/decks/SongWaveColorsProcessor.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

TEST(SongWaveColorsProcessorTest, MakesAWaveColourHolder)
{
    const platform::Ref<SongWaveColorsProcessor> processor = SongWaveColorsProcessor::processor();
    EXPECT_EQ(processor->className(), "SongWaveColorsProcessor");
    EXPECT_TRUE(processor->isKindOfClass(SongProcessor::staticClassInfo()));
    EXPECT_TRUE(processor->processedAnalyzeInfo().empty());
    EXPECT_DOUBLE_EQ(processor->currentProcessingProgress(), 0.0);
}

TEST(SongWaveColorsProcessorTest, EndOfARunDropsThePartialResult)
{
    const auto processor = SongWaveColorsProcessor::processor();
    processor->setIsProcessing(true);
    processor->setTemporaryProcessedAnalyzeInfo({{"colors", Value(platform::ValueArray{Value(1)})}});
    // Only the temporary dictionary was filled, so switching processing off has to drop it without
    // copying it into the final results.
    processor->setIsProcessing(false);
    EXPECT_TRUE(processor->temporaryProcessedAnalyzeInfo().empty());
    EXPECT_TRUE(processor->processedAnalyzeInfo().empty());
}

}  // namespace
