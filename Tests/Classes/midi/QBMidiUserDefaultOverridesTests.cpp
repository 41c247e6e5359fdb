/*
 * Checks temporary overrides of user defaults against a real settings store in a temporary folder.
 * Each apply call returns a lease on its keys; while several leases hold one key, the newest one's
 * value is in effect, and the earlier stored value returns when the last ends. A lease ends
 * through end() or by going out of scope.
 */
#include "Classes/midi/QBMidiUserDefaultOverrides.h"

#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Defaults.h"

#include <gtest/gtest.h>

namespace {

class UserDefaultOverridesTest : public ::testing::Test {
protected:
    bool hamster() const { return defaults->boolForKey("DJMidiHamsterSwitch"); }

    // The order matters: the store takes its path from the folder and the layer is built on the
    // store, so they are destroyed the other way round.
    qbtest::TemporaryFolder folder;
    platform::Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    QBMidiUserDefaultOverrides layer{*defaults};
};

TEST_F(UserDefaultOverridesTest, OverridesHoldUntilTheirLastUserStopsAndTheNewestUsersValueIsInEffect)
{
    defaults->setBoolForKey(false, "DJMidiHamsterSwitch");
    defaults->setDoubleForKey(0.08, "DJTempoSliderRange");
    auto first = layer.apply({{"DJMidiHamsterSwitch", platform::Value(true)}, {"DJTempoSliderRange", platform::Value(0.5)}});
    auto second = layer.apply({{"DJTempoSliderRange", platform::Value(0.25)}});
    EXPECT_TRUE(hamster());
    EXPECT_DOUBLE_EQ(defaults->doubleForKey("DJTempoSliderRange"), 0.25);
    EXPECT_EQ(layer.userCount("DJTempoSliderRange"), 2u);

    second.end();
    EXPECT_DOUBLE_EQ(defaults->doubleForKey("DJTempoSliderRange"), 0.5);   // the first user's again
    // Both leases now hold the switch but only the first holds the range, so ending the first
    // restores just the range, to 0.08.
    auto third = layer.apply({{"DJMidiHamsterSwitch", platform::Value(true)}});
    first.end();
    EXPECT_TRUE(hamster());   // the third still holds it
    EXPECT_DOUBLE_EQ(defaults->doubleForKey("DJTempoSliderRange"), 0.08);
    third.end();
    EXPECT_FALSE(hamster());
    EXPECT_EQ(layer.userCount("DJMidiHamsterSwitch"), 0u);
}

TEST_F(UserDefaultOverridesTest, AValueTheUserSetsMeanwhileStaysTheUsers)
{
    auto lease = layer.apply({{"DJMidiHamsterSwitch", platform::Value(true)}, {"DJTempoSliderRange", platform::Value(0.5)}});
    // Written past the layer, so the lease's end must neither remove the key nor bring back an
    // older value.
    defaults->setDoubleForKey(0.75, "DJTempoSliderRange");
    {
        QBMidiUserDefaultOverrides::Lease moved = std::move(lease);
        EXPECT_FALSE(lease.active());
    }   // the moved lease ends here
    EXPECT_DOUBLE_EQ(defaults->doubleForKey("DJTempoSliderRange"), 0.75);
    EXPECT_TRUE(defaults->objectForKey("DJMidiHamsterSwitch").isNone());   // it had no value before
}

}  // namespace
