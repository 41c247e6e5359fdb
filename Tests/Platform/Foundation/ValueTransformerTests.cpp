/*
 * Checks the default behaviour of the transformer base class, first used directly and then through
 * a subclass that changes the forward direction and forbids the reverse.
 */
#include "Platform/Foundation/ValueTransformer.h"

#include <gtest/gtest.h>

namespace {

/// A one-way transformer: doubles numbers.
class DoublingTransformer : public platform::ValueTransformer {
public:
    platform::Value transformedValue(const platform::Value& value) const override { return value.toDouble() * 2.0; }
    bool allowsReverseTransformation() const override { return false; }
};

}  // namespace

TEST(ValueTransformerTest, TheBaseIsTheIdentityBothWays)
{
    const auto identity = platform::make<platform::ValueTransformer>();
    EXPECT_EQ(identity->transformedValue(platform::Value("text")), platform::Value("text"));
    EXPECT_EQ(identity->reverseTransformedValue(platform::Value(3)), platform::Value(3));
    EXPECT_TRUE(identity->allowsReverseTransformation());
}

// DoublingTransformer does not override reverseTransformedValue, so the base's version runs. It
// must heed the overridden allowsReverseTransformation and give none instead of handing 3.0 back.
TEST(ValueTransformerTest, AOneWayTransformerGivesNoneInReverse)
{
    const auto doubling = platform::make<DoublingTransformer>();
    EXPECT_EQ(doubling->transformedValue(platform::Value(1.5)), platform::Value(3.0));
    EXPECT_TRUE(doubling->reverseTransformedValue(platform::Value(3.0)).isNone());
}
