/*
 * Checks that a fresh wave processor starts idle and empty, and that storing a final result by key
 * notifies an observer and clears the partial result.
 */
#include "Classes/decks/SongWaveProcessor.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

TEST(SongWaveProcessorTest, MakesAWaveHolder)
{
    const platform::Ref<SongWaveProcessor> processor = SongWaveProcessor::processor();
    EXPECT_EQ(processor->className(), "SongWaveProcessor");
    EXPECT_TRUE(processor->isKindOfClass(SongProcessor::staticClassInfo()));
    EXPECT_TRUE(processor->processedAnalyzeInfo().empty());
    EXPECT_TRUE(processor->temporaryProcessedAnalyzeInfo().empty());
    EXPECT_FALSE(processor->isProcessing());
}

TEST(SongWaveProcessorTest, KeepsResultsAsEveryProcessorDoes)
{
    const auto processor = SongWaveProcessor::processor();
    int resultChanges = 0;
    const platform::Observation observation =
        processor->observe(SongProcessor::kProcessedAnalyzeInfo.name(), platform::Observe::newValue,
                           [&](const platform::Change&) { ++resultChanges; });
    processor->setIsProcessing(true);
    processor->setTemporaryProcessedAnalyzeInfo({{"waveSamples", Value(platform::ValueArray{Value(0.5)})}});
    // Written through the key rather than a setter. This one write has to raise a single
    // notification, make the value readable through resultValue and drop the samples stored by the
    // line before, so partial and final results do not stay side by side.
    processor->setValueForKey(Value(platform::ValueDictionary{{"waveSamplesPerSecond", Value(100.0)}}),
                              SongProcessor::kProcessedAnalyzeInfo);
    EXPECT_EQ(resultChanges, 1);
    EXPECT_DOUBLE_EQ(processor->resultValue("waveSamplesPerSecond").toDouble(), 100.0);
    EXPECT_TRUE(processor->temporaryProcessedAnalyzeInfo().empty());
}

}  // namespace
