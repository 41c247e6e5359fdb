/*
 * Checks the device queries against substituted device profiles. The table test parses a profile
 * from a setting string and installs it through an override object before asking; the second test
 * edits the desktop profile directly to cover core count, machine name and memory.
 */
#include "Classes/core/QBDeviceInfo.h"

#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"

#include <gtest/gtest.h>

namespace {

// The setting reads as a kind, optionally followed by width, height and scale, as in
// "phone:375x667@2"; the other fields are the answers expected for it.
struct DeviceCase {
    const char* setting;
    bool iPad, iPadPro, iPhone, iPhone4Inch, iPhone55Inch, retina;
    const char* suffix;
};

class QBDeviceInfoTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(QBDeviceInfoTest, AnswersFromTheDeviceProfile)
{
    const auto& c = GetParam();
    auto profile = platform::DeviceProfile::fromSetting(c.setting);
    // Ends the test with the parser's message before the profile is dereferenced below.
    ASSERT_TRUE(profile) << profile.error().description();
    const platform::DeviceProfileOverride device(*profile);
    EXPECT_EQ(QBDeviceInfo::iPad(), c.iPad);
    EXPECT_EQ(QBDeviceInfo::iPadPro(), c.iPadPro);
    EXPECT_EQ(QBDeviceInfo::iPhone(), c.iPhone);
    EXPECT_EQ(QBDeviceInfo::iPhone4Inch(), c.iPhone4Inch);
    EXPECT_EQ(QBDeviceInfo::iPhone55Inch(), c.iPhone55Inch);
    EXPECT_EQ(QBDeviceInfo::isRetinaDisplay(), c.retina);
    EXPECT_EQ(QBDeviceInfo::platformSuffix(), c.suffix);
}

// The size answers are not exclusive: 414x736 is true for both iPhone4Inch and iPhone55Inch,
// 375x812 only for the latter and 320x480 for neither. Retina is false at scale 1 and true at 2
// and 3.
INSTANTIATE_TEST_SUITE_P(Table, QBDeviceInfoTest,
                         ::testing::Values(DeviceCase{"tablet", true, false, false, false, false, true, "~ipad"},
                                           DeviceCase{"tablet:1366x1024@2", true, true, false, false, false, true, "~ipad"},
                                           DeviceCase{"tablet:1024x768@1", true, false, false, false, false, false, "~ipad"},
                                           DeviceCase{"phone:375x667@2", false, false, true, true, false, true, "~iphone"},
                                           DeviceCase{"phone:414x736@3", false, false, true, true, true, true, "~iphone"},
                                           DeviceCase{"phone:320x480@2", false, false, true, false, false, true, "~iphone"},
                                           DeviceCase{"phone:375x812@3", false, false, true, false, true, true, "~iphone"}));

TEST(QBDeviceInfoMachineTest, ReportsTheMachineFacts)
{
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    profile.coreCount = 1;
    profile.machine = "testmachine";
    profile.physicalMemoryInBytes = 1234;
    {
        // The inner block destroys this override before the one for the two-core profile is
        // created.
        const platform::DeviceProfileOverride device(profile);
        EXPECT_FALSE(QBDeviceInfo::isDualCoreOrBetter());
        EXPECT_FALSE(QBDeviceInfo::supportsKeyLock());
        EXPECT_EQ(QBDeviceInfo::modelID(), "testmachine");
        EXPECT_EQ(QBDeviceInfo::totalPhysicalRAM(), 1234u);
    }
    // Two cores is the threshold for both answers: with one core, dual core and key lock were
    // false.
    profile.coreCount = 2;
    const platform::DeviceProfileOverride device(profile);
    EXPECT_TRUE(QBDeviceInfo::isDualCoreOrBetter());
    EXPECT_TRUE(QBDeviceInfo::supportsKeyLock());
    EXPECT_TRUE(QBDeviceInfo::is64BitCPU());
    EXPECT_EQ(QBDeviceInfo::cpuSubtype(), 3);
}

}  // namespace
