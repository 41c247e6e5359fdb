#include "Pellucor/look/VQMediaDurationTransformer.h"
#include "Pellucor/look/VQMediaFloatRoundingTransformer.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Table, VQMediaTransformersTest,
                         ::testing::Values(TransformCase{Value(0), Value("00:00"), Value("0")},
                                           TransformCase{Value(59.9), Value("00:59"), Value("60")},
                                           TransformCase{Value(127.5), Value("02:07"), Value("128")},
                                           TransformCase{Value(3599), Value("59:59"), Value("3599")},
                                           TransformCase{Value(3600), Value("01:00:00"), Value("3600")},
                                           TransformCase{Value(36000 + 61), Value("10:01:01"), Value("36061")},
                                           TransformCase{Value("128"), Value(), Value()},
                                           TransformCase{Value(), Value(), Value()}));

TEST(VQMediaTransformersTest, AreOneWayOnly)
{
    EXPECT_FALSE(platform::make<VQMediaDurationTransformer>()->allowsReverseTransformation());
    EXPECT_FALSE(platform::make<VQMediaFloatRoundingTransformer>()->allowsReverseTransformation());
}

}  // namespace
