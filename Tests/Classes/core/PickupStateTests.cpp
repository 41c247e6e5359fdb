/*
 * Checks a key-value store that answers any key: its value and active flag have defaults, and
 * other names yield child objects that are kept.
 */
#include "Classes/core/PickupState.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

TEST(PickupStateTest, UnwrittenKeysReadTheirDefaultsAndChildrenAreKept)
{
    auto state = platform::make<PickupState>();
    EXPECT_FLOAT_EQ(state->valueForKey(PickupState::kValue).toFloat(), 0.0f);
    EXPECT_FALSE(state->valueForKey(PickupState::kActive).toBool());
    const platform::Key child{"tempo"};
    // A raw pointer suffices because the state keeps the child; the second read must return the
    // same address.
    platform::Object* first = state->valueForKey(child).asObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, state->valueForKey(child).asObject());
}

TEST(PickupStateTest, WritesAreStoredAndAnnounced)
{
    auto state = platform::make<PickupState>();
    int calls = 0;
    auto token = state->observe(platform::KeyPath("active"), platform::Observe::newValue,
                                [&](const platform::Change& change) {
                                    ++calls;
                                    EXPECT_TRUE(change.newValue.toBool());
                                });
    // The flag starts as false, so this is a real change. The callback checks the new value, and
    // the count shows that it ran exactly once.
    state->setValueForKey(platform::Value(true), PickupState::kActive);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(state->valueForKey(PickupState::kActive).toBool());
}

}  // namespace
