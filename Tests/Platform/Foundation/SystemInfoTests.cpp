/*
 * Checks how a locale name is reduced to a language code, and that the reported system version
 * equals the release string that uname gives for the running kernel.
 */
#include "Platform/Foundation/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace {

struct LocaleCase {
    const char* locale;
    const char* code;
};

class SystemInfoLanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(SystemInfoLanguageTest, TakesTheLanguageOfALocaleName)
{
    EXPECT_EQ(platform::SystemInfo::languageCodeOfLocale(GetParam().locale), GetParam().code);
}

// Territory, encoding and modifier are all dropped, so "sr_RS@latin" gives "sr". "C", "POSIX" and
// the empty name carry no language and fall back to "en".
INSTANTIATE_TEST_SUITE_P(Cases, SystemInfoLanguageTest,
                         ::testing::Values(LocaleCase{"pt_BR.UTF-8", "pt"}, LocaleCase{"de_DE", "de"},
                                           LocaleCase{"fr.UTF-8", "fr"}, LocaleCase{"sr_RS@latin", "sr"},
                                           LocaleCase{"C", "en"}, LocaleCase{"C.UTF-8", "en"},
                                           LocaleCase{"POSIX", "en"}, LocaleCase{"", "en"}));

TEST(SystemInfoTest, TheSystemVersionIsTheKernelsRelease)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(platform::SystemInfo::operatingSystemVersion(), names.release);
    EXPECT_FALSE(platform::SystemInfo::languageCode().empty());
}

}  // namespace
