/*
 * Runs a table of inputs through two value transformers, one that turns seconds into clock text
 * and one that rounds a number to whole-number text, and checks that neither allows the way back.
 * Each row feeds the same input to both, so a row holds two expected texts.
 */
#include "Pellucor/look/VQMediaDurationTransformer.h"
#include "Pellucor/look/VQMediaFloatRoundingTransformer.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Value;

namespace {

struct TransformCase {
    Value input;
    Value duration;
    Value tempo;
};

class VQMediaTransformersTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(VQMediaTransformersTest, ShowDurationsAndTempi)
{
    EXPECT_EQ(platform::make<VQMediaDurationTransformer>()->transformedValue(GetParam().input), GetParam().duration);
    EXPECT_EQ(platform::make<VQMediaFloatRoundingTransformer>()->transformedValue(GetParam().input), GetParam().tempo);
}

// The duration drops the fraction, so 59.9 gives 00:59, while the tempo rounds halves away from
// zero, so 127.5 gives 128 and -0.5 gives -1. -0.4 must come out as 0 without a minus sign. Hours
// appear from 3600 seconds on and do not wrap at a day: 90000 gives 25:00:00. Negative durations
// stop at 00:00. NaN, infinity, text (even numeric text) and an empty value give an empty value.
INSTANTIATE_TEST_SUITE_P(Table, VQMediaTransformersTest,
                         ::testing::Values(TransformCase{Value(0), Value("00:00"), Value("0")},
                                           TransformCase{Value(59.9), Value("00:59"), Value("60")},
                                           TransformCase{Value(127.5), Value("02:07"), Value("128")},
                                           TransformCase{Value(3599), Value("59:59"), Value("3599")},
                                           TransformCase{Value(3600), Value("01:00:00"), Value("3600")},
                                           TransformCase{Value(36000 + 61), Value("10:01:01"), Value("36061")},
                                           TransformCase{Value(86399), Value("23:59:59"), Value("86399")},
                                           TransformCase{Value(90000), Value("25:00:00"), Value("90000")},
                                           TransformCase{Value(127.49), Value("02:07"), Value("127")},
                                           TransformCase{Value(-0.5), Value("00:00"), Value("-1")},
                                           TransformCase{Value(-1), Value("00:00"), Value("-1")},
                                           TransformCase{Value(-5), Value("00:00"), Value("-5")},
                                           TransformCase{Value(-0.4), Value("00:00"), Value("0")},
                                           TransformCase{Value(std::nan("")), Value(), Value()},
                                           TransformCase{Value(HUGE_VAL), Value(), Value()},
                                           TransformCase{Value("128"), Value(), Value()},
                                           TransformCase{Value(), Value(), Value()}));

TEST(VQMediaTransformersTest, AreOneWayOnly)
{
    EXPECT_FALSE(platform::make<VQMediaDurationTransformer>()->allowsReverseTransformation());
    EXPECT_FALSE(platform::make<VQMediaFloatRoundingTransformer>()->allowsReverseTransformation());
}

}  // namespace
