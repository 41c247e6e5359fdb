/*
 * Checks how a device profile is built from the machine itself, from a setting text such as
 * "phone:375x667@3", or from an environment value backed by a setting. Two tables of cases drive
 * the parameterised tests, which compare whole profiles or their fields with the expected row. The
 * remaining tests change the process-wide current profile, so they put the earlier one back before
 * they end, by scope or by hand.
 */
#include "Platform/Foundation/DeviceProfile.h"

#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

using platform::DeviceProfile;
using platform::DeviceProfileOverride;
using Idiom = platform::DeviceProfile::Idiom;

TEST(DeviceProfileTest, TheDesktopIsATabletWithTheKernelsMachineFacts)
{
    const DeviceProfile profile = DeviceProfile::desktopDefault();
    struct utsname names {};
    // The expected machine name comes from a separate uname call, so the test must stop here if
    // that fails: names would hold nothing to compare with.
    ASSERT_EQ(::uname(&names), 0);

    EXPECT_EQ(profile.idiom, Idiom::tablet);
    EXPECT_EQ(profile.screenSizeInPoints, (DeviceProfile::ScreenSize{1024.0, 768.0}));
    EXPECT_DOUBLE_EQ(profile.screenScale, 2.0);
    EXPECT_EQ(profile.machine, names.machine);
    EXPECT_EQ(profile.coreCount, static_cast<unsigned>(::sysconf(_SC_NPROCESSORS_ONLN)));
    // Both factors are widened before the multiplication, so the product is formed in 64 bits.
    // With 4,194,304 pages of 4096 bytes it is 17,179,869,184, which 32 bits can't hold.
    EXPECT_EQ(profile.physicalMemoryInBytes,
              static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(profile.deviceSuffix(), "~ipad");
    EXPECT_FALSE(profile.isLargeTablet());
}

namespace {

// One row of the table below. The fields after valid are compared only when valid is true.
struct SettingCase {
    const char* name;
    const char* setting;
    bool valid;
    Idiom idiom;
    double width;
    double height;
    double scale;
    bool tallPhone;
    bool largeTablet;
};

// Builds a row for a text that must be refused. The idiom and the zeros are fillers: the test
// returns before it reads them.
SettingCase invalid(const char* name, const char* setting)
{
    return SettingCase{name, setting, false, Idiom::tablet, 0, 0, 0, false, false};
}

}  // namespace

class DeviceProfileSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(DeviceProfileSettingTest, ReadsIdiomScreenAndScale)
{
    const SettingCase& c = GetParam();
    platform::Result<DeviceProfile> profile = DeviceProfile::fromSetting(c.setting);
    // An assertion rather than an expectation, because the lines below take the error or the
    // profile out of the result, and which of them exists depends on this outcome.
    ASSERT_EQ(profile.ok(), c.valid);
    if (!c.valid) {
        // The error must quote the refused text, so "watch" has to appear as 'watch' somewhere in
        // the description.
        EXPECT_NE(profile.error().description().find(std::string("'") + c.setting + "'"), std::string::npos)
            << profile.error().description();
        return;
    }
    EXPECT_EQ(profile->idiom, c.idiom);
    EXPECT_EQ(profile->screenSizeInPoints, (DeviceProfile::ScreenSize{c.width, c.height}));
    EXPECT_DOUBLE_EQ(profile->screenScale, c.scale);
    EXPECT_EQ(profile->isTallPhone(), c.tallPhone);
    EXPECT_EQ(profile->isLargeTablet(), c.largeTablet);
    // A setting describes the idiom, screen and scale; the machine name stays that of the desktop,
    // even for a phone.
    EXPECT_EQ(profile->machine, DeviceProfile::desktopDefault().machine);
}

// The valid rows also pin the defaults: "phone" alone means 320x568 at scale 2, and
// "phone:375x667" without a scale gets 2 as well. Tallness goes by particular sizes and not by a
// minimum: 320x568 counts in either orientation, while the larger 390x844 does not. The last
// argument turns the row's name into the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceProfileSettingTest,
    ::testing::Values(SettingCase{"Tablet", "tablet", true, Idiom::tablet, 1024, 768, 2, false, false},
                      SettingCase{"LargeTablet", "tablet:1366x1024@2", true, Idiom::tablet, 1366, 1024, 2, false, true},
                      SettingCase{"PhoneDefaultsToTall", "phone", true, Idiom::phone, 320, 568, 2, true, false},
                      SettingCase{"ShortPhone", "phone:320x480@2", true, Idiom::phone, 320, 480, 2, false, false},
                      SettingCase{"Phone667", "phone:375x667", true, Idiom::phone, 375, 667, 2, true, false},
                      SettingCase{"Phone736", "phone:414x736@3", true, Idiom::phone, 414, 736, 3, true, false},
                      SettingCase{"LandscapeTallPhone", "phone:568x320@2", true, Idiom::phone, 568, 320, 2, true, false},
                      SettingCase{"OtherPhoneSize", "phone:390x844@3", true, Idiom::phone, 390, 844, 3, false, false},
                      invalid("UnknownIdiom", "watch"),
                      invalid("Empty", ""),
                      invalid("SizeNotNumbers", "phone:axb"),
                      invalid("SizeWithoutHeight", "phone:320x"),
                      invalid("SizeWithoutSeparator", "phone:320"),
                      invalid("ZeroScale", "phone:320x568@0"),
                      invalid("NegativeWidth", "tablet:-1024x768"),
                      invalid("TrailingText", "phone:320x568@2x"),
                      invalid("InfiniteScale", "phone:320x568@inf")),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

TEST(DeviceProfileTest, ATabletIsNeverATallPhoneAndAPhoneNeverALargeTablet)
{
    DeviceProfile tablet = DeviceProfile::desktopDefault();
    // This is the size that makes a phone tall in the table above, so the idiom alone can turn the
    // answer to false. The phone below gets the large tablet's size for the same reason.
    tablet.screenSizeInPoints = {320.0, 568.0};
    EXPECT_FALSE(tablet.isTallPhone());
    DeviceProfile phone = tablet;
    phone.idiom = Idiom::phone;
    phone.screenSizeInPoints = {1366.0, 1024.0};
    EXPECT_FALSE(phone.isLargeTablet());
    EXPECT_EQ(phone.deviceSuffix(), "~iphone");
}

TEST(DeviceProfileTest, AnOverrideLastsForItsScopeAndNests)
{
    const DeviceProfile before = DeviceProfile::current();
    {
        // The override acts through its lifetime, so it needs a name: a temporary would end at the
        // semicolon, before the next line looks at the current profile.
        const DeviceProfileOverride phone(*DeviceProfile::fromSetting("phone"));
        EXPECT_TRUE(DeviceProfile::current().isTallPhone());
        {
            const DeviceProfileOverride tablet(*DeviceProfile::fromSetting("tablet:1366x1024"));
            EXPECT_TRUE(DeviceProfile::current().isLargeTablet());
        }
        // The inner override has ended here. It must bring back the phone that was current when it
        // began, not the desktop profile.
        EXPECT_TRUE(DeviceProfile::current().isTallPhone());
    }
    EXPECT_EQ(DeviceProfile::current(), before);
}

TEST(DeviceProfileTest, SetCurrentReplacesTheProcessProfile)
{
    // setCurrent has no scope that undoes it, so the old profile is kept and set again below. The
    // check in between is an expectation, not an assertion, so that the restore still runs if it
    // fails and later tests in this process don't inherit the phone.
    const DeviceProfile before = DeviceProfile::current();
    DeviceProfile phone = *DeviceProfile::fromSetting("phone:320x480@1");
    DeviceProfile::setCurrent(phone);
    EXPECT_EQ(DeviceProfile::current(), phone);
    DeviceProfile::setCurrent(before);
    EXPECT_EQ(DeviceProfile::current(), before);
}

namespace {

// One row for the choice between the two sources. The expected text goes through fromSetting, so
// the row names a whole profile in short form.
struct ConfiguredCase {
    const char* name;
    const char* environment;
    const char* setting;
    const char* expected;  // the setting text the result equals
    std::size_t warnings;
};

}  // namespace

class DeviceProfileConfiguredTest : public ::testing::TestWithParam<ConfiguredCase> {};

TEST_P(DeviceProfileConfiguredTest, PrefersTheEnvironmentThenTheSettingThenTheDesktop)
{
    const ConfiguredCase& c = GetParam();
    // Must exist before configured is called, since the warnings counted below are logged during
    // that call.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_EQ(DeviceProfile::configured(c.environment, c.setting), *DeviceProfile::fromSetting(c.expected));
    EXPECT_EQ(log.count("Warning: "), c.warnings);
}

// A refused text costs one warning and passes the choice on. In BothInvalid, "watch" gives the
// first warning, "phone:big" the second, and the tablet remains. In EnvironmentWins the setting is
// valid too, but the environment decides and nothing is logged.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceProfileConfiguredTest,
    ::testing::Values(ConfiguredCase{"NeitherGiven", "", "", "tablet", 0},
                      ConfiguredCase{"EnvironmentOnly", "phone:320x480", "", "phone:320x480", 0},
                      ConfiguredCase{"SettingOnly", "", "phone:375x667@2", "phone:375x667@2", 0},
                      ConfiguredCase{"EnvironmentWins", "tablet:1366x1024", "phone", "tablet:1366x1024", 0},
                      ConfiguredCase{"InvalidEnvironmentPassedOver", "watch", "phone", "phone", 1},
                      ConfiguredCase{"BothInvalid", "watch", "phone:big", "tablet", 2}),
    [](const ::testing::TestParamInfo<ConfiguredCase>& info) { return std::string(info.param.name); });
