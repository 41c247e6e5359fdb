/*
 * Checks lookup, replacement and removal of transformers by name in the process-wide registry.
 * Because shared() hands every test the same object, whatever a test adds would stay for the next
 * one, so the fixture removes the test's transformer after each run.
 */
#include "Platform/Foundation/ValueTransformerRegistry.h"

#include "Platform/Foundation/NegateBooleanTransformer.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::Value;
using platform::ValueTransformerRegistry;

namespace {

/// Adds one to numbers, so that a lookup can be told apart from the identity.
class AddingOneTransformer : public platform::ValueTransformer {
public:
    Value transformedValue(const Value& value) const override { return value.toInt() + 1; }
    Value reverseTransformedValue(const Value& value) const override { return value.toInt() - 1; }
};

class ValueTransformerRegistryTest : public ::testing::Test {
protected:
    // Adding null under a name removes it. This runs even when an ASSERT ended the test early, and
    // also when the name is absent, so removing an unknown name has to be harmless.
    void TearDown() override { ValueTransformerRegistry::shared().add("AddingOneTransformer", nullptr); }
};

}  // namespace

TEST_F(ValueTransformerRegistryTest, HoldsTheNegationUnderItsUsualName)
{
    const auto negation = ValueTransformerRegistry::shared().lookup("NSNegateBoolean");
    // The cast gives null both for a missing entry and for a transformer of another type; ASSERT
    // stops before the call below would use it.
    ASSERT_NE(dynamic_cast<platform::NegateBooleanTransformer*>(negation.get()), nullptr);
    EXPECT_EQ(negation->transformedValue(Value(true)), Value(false));
}

TEST_F(ValueTransformerRegistryTest, AnUnknownNameGivesNull)
{
    EXPECT_FALSE(ValueTransformerRegistry::shared().lookup("NoSuchTransformer"));
    EXPECT_FALSE(ValueTransformerRegistry::shared().lookup(""));
}

TEST_F(ValueTransformerRegistryTest, RegistersReplacesAndRemovesByName)
{
    ValueTransformerRegistry& registry = ValueTransformerRegistry::shared();
    const auto adding = platform::make<AddingOneTransformer>();
    registry.add("AddingOneTransformer", adding);
    EXPECT_EQ(registry.lookup("AddingOneTransformer"), adding);
    EXPECT_EQ(registry.lookup("AddingOneTransformer")->transformedValue(Value(1)), Value(2));
    const auto names = registry.names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "AddingOneTransformer"), names.end());

    const auto replacement = platform::make<AddingOneTransformer>();
    registry.add("AddingOneTransformer", replacement);
    EXPECT_EQ(registry.lookup("AddingOneTransformer"), replacement);
    // The one reference left is this test's own; the pointers returned by the lookups above were
    // temporaries and are gone.
    EXPECT_EQ(adding->retainCount(), 1);  // the registry let go of the first one

    registry.add("AddingOneTransformer", nullptr);
    EXPECT_FALSE(registry.lookup("AddingOneTransformer"));
    // Removing one name leaves the other entries in place.
    EXPECT_TRUE(registry.lookup("NSNegateBoolean"));
}
