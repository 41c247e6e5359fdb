/*
 * Checks what DJModelParameters answers for a control's range, clipping, reset value and
 * transformer. The parameters come either from a dictionary handed to the constructor or from the
 * bundled table, looked up by key path. Entries that are absent or unusable fall back to defaults,
 * and the reset value is worked out from the range unless the dictionary gives one.
 */
#include "Classes/core/DJModelParameters.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(DJModelParametersTest, MissingEntriesGiveTheDefaults)
{
    auto parameters = DJModelParameters::modelParametersForKeyPath("turntable1.noSuchControl");
    EXPECT_TRUE(parameters->allParameters().empty());
    EXPECT_FLOAT_EQ(parameters->minValue(), 0.0f);
    EXPECT_FLOAT_EQ(parameters->maxValue(), 1.0f);
    EXPECT_TRUE(parameters->clipValue());
    EXPECT_FALSE(parameters->centerReset());
    // No reset value is stored here either: 0.5 follows from the default range of 0 to 1.
    EXPECT_FLOAT_EQ(parameters->resetValue(), 0.5f);
    EXPECT_EQ(parameters->valueTransformer(), nullptr);
}

struct ResetCase {
    platform::ValueDictionary parameters;
    float expected;
};
class DJModelParametersResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(DJModelParametersResetTest, ResetValueFollowsTheRangeRuleUnlessGiven)
{
    EXPECT_FLOAT_EQ(DJModelParameters(GetParam().parameters).resetValue(), GetParam().expected);
}

// The range 2 to 10 gives 4, which is half its span of 8 and not its midpoint 6, while -1 to 1
// gives 0. A given resetValue of 7 is returned as it stands.
INSTANTIATE_TEST_SUITE_P(Table, DJModelParametersResetTest,
                         ::testing::Values(ResetCase{{{"minValue", -1.0}, {"maxValue", 1.0}}, 0.0f},
                                           ResetCase{{{"minValue", 2.0}, {"maxValue", 10.0}}, 4.0f},
                                           ResetCase{{{"minValue", -4.0}, {"maxValue", 2.0}}, -1.0f},  // not the centre
                                           ResetCase{{{"minValue", 2.0}, {"resetValue", 7.0}}, 7.0f}));

TEST(DJModelParametersTest, RangeEndsMayNameAClassProperty)
{
    const DJModelParameters parameters(platform::ValueDictionary{{"maxValue", "TurntableViewState.selectedToolMaxValue"},
                                        {"minValue", "NoSuchClass.anything"}});
    EXPECT_FLOAT_EQ(parameters.maxValue(), 3.0f);
    EXPECT_FLOAT_EQ(parameters.minValue(), 0.0f);  // not an allowed class: counts as missing
    // A value of an unusable type, here an array, counts as missing too and gives the default of
    // 1.
    EXPECT_FLOAT_EQ(DJModelParameters(platform::ValueDictionary{{"maxValue", platform::ValueArray{}}}).maxValue(), 1.0f);
}

TEST(DJModelParametersTest, UnknownTransformerIsLoggedAndNull)
{
    // The capture has to exist before the transformer is asked for, or the warning would be
    // missed.
    const platform::LogCapture capture;
    EXPECT_EQ(DJModelParameters(platform::ValueDictionary{{"valueTransformer", "NoSuchTransformer"}}).valueTransformer(), nullptr);
    EXPECT_TRUE(capture.contains("Warning: missing value transformer 'NoSuchTransformer'"));
}

TEST(DJModelParametersTest, BundledTableLoadsWithEveryEntryADictionary)
{
    auto tempo = DJModelParameters::modelParametersForKeyPath("turntable2.effects.tempo.currentValue");
    EXPECT_FLOAT_EQ(tempo->minValue(), 0.5f);
    EXPECT_TRUE(tempo->centerReset());
    auto tool = DJModelParameters::modelParametersForKeyPath("turntable1.view.state.selectedTool");
    EXPECT_FLOAT_EQ(tool->maxValue(), 3.0f);
}

}  // namespace
