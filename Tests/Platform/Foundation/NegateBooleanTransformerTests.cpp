/*
 * Checks that the transformer turns a value into the opposite of its truth value, and that the
 * forward and reverse directions agree. A table feeds it booleans, numbers and the two empty
 * values, and a separate test reaches the class through the registry by name.
 */
#include "Platform/Foundation/NegateBooleanTransformer.h"

#include "Platform/Foundation/ClassRegistry.h"

#include <gtest/gtest.h>

using platform::Value;

namespace {

struct NegationCase {
    const char* name;
    Value input;
    // Expected from both directions, since negation is its own inverse.
    bool negated;
};

}  // namespace

class NegateBooleanTransformerTest : public ::testing::TestWithParam<NegationCase> {};

TEST_P(NegateBooleanTransformerTest, GivesTheOppositeBooleanBothWays)
{
    const auto negation = platform::make<platform::NegateBooleanTransformer>();
    const Value forward = negation->transformedValue(GetParam().input);
    const Value reverse = negation->reverseTransformedValue(GetParam().input);
    // The result has to be a real boolean even when the input was a number or empty, not merely
    // something that converts to the right truth value.
    EXPECT_EQ(forward.kind(), platform::ValueKind::boolean);
    EXPECT_EQ(forward.toBool(), GetParam().negated);
    EXPECT_EQ(reverse.toBool(), GetParam().negated);
    EXPECT_TRUE(negation->allowsReverseTransformation());
}

// Any non-zero number counts as true. 0.5 guards against truncation: cut to the integer 0 first,
// it would wrongly negate to true. None and null both count as false.
INSTANTIATE_TEST_SUITE_P(Table, NegateBooleanTransformerTest,
                         ::testing::Values(NegationCase{"True", Value(true), false},
                                           NegationCase{"False", Value(false), true},
                                           NegationCase{"Zero", Value(0), true},
                                           NegationCase{"NonZero", Value(5), false},
                                           NegationCase{"Fraction", Value(0.5), false},
                                           NegationCase{"None", Value(), true},
                                           NegationCase{"Null", Value::null(), true}),
                         [](const ::testing::TestParamInfo<NegationCase>& info) { return std::string(info.param.name); });

TEST(NegateBooleanTransformerClassTest, IsRegisteredAsAValueTransformerClass)
{
    const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup("NegateBooleanTransformer");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isSubclassOf(platform::ValueTransformer::staticClassInfo()));
    // The factory hands back a base reference, so the cast proves that the concrete class was
    // built.
    EXPECT_NE(dynamic_cast<platform::NegateBooleanTransformer*>(info->create().get()), nullptr);
}
