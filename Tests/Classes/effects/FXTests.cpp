#include "Classes/effects/FX.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

namespace {

TEST(FXTest, NewSlotIsOffAndFullyWet)
{
    const auto slot = platform::make<FX>();
    EXPECT_FALSE(slot->enabled());
    EXPECT_EQ(slot->type(), "");
    EXPECT_FLOAT_EQ(slot->wetDryValue(), 1.0f);
    EXPECT_FLOAT_EQ(slot->parameterValue(), 0.0f);
}

TEST(FXTest, EnabledIsObservableByEitherName)
{
    const auto slot = platform::make<FX>();
    int notices = 0;
    const platform::Observation observation =
        slot->observe("enabled", platform::Observe::newValue, [&](const platform::Change&) { ++notices; });
    slot->setValueForKey(platform::Value(true), "isEnabled");
    EXPECT_TRUE(slot->enabled());
    EXPECT_EQ(notices, 1);
}

}  // namespace
