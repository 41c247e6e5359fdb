/*
 * Formats one fixed instant with explicit locales and time zones, so the results do not depend on
 * the machine's settings.
 */
#include "Platform/Foundation/DateFormatter.h"

#include <gtest/gtest.h>

namespace {

using platform::Date;
using platform::DateFormatter;
using Style = DateFormatter::Style;

// 15 December 2026, 21:58 UTC.
const Date kEvening = Date::from1970(1797371880.0);

TEST(DateFormatterTest, WritesTheLocalesMediumDateAndShortTime)
{
    const std::string german = DateFormatter(Style::medium, Style::shortStyle, "de_DE.UTF-8", "UTC").stringFromDate(kEvening);
    EXPECT_EQ(german, "15.12.2026, 21:58");
    const std::string american = DateFormatter(Style::medium, Style::shortStyle, "en_US", "UTC").stringFromDate(kEvening);
    // Only the parts are looked for, which leaves the separators and the space before PM free to
    // vary with the locale data.
    EXPECT_NE(american.find("Dec 15, 2026"), std::string::npos) << american;
    EXPECT_NE(american.find("9:58"), std::string::npos) << american;
}

TEST(DateFormatterTest, FollowsTheTimeZoneAndLeavesOutAStyleOfNone)
{
    EXPECT_EQ(DateFormatter(Style::none, Style::shortStyle, "de_DE", "Europe/Berlin").stringFromDate(kEvening), "22:58");
    // Tokyo is nine hours ahead, so 21:58 UTC is already 06:58 on the 16th there.
    EXPECT_EQ(DateFormatter(Style::medium, Style::none, "de_DE", "Asia/Tokyo").stringFromDate(kEvening), "16.12.2026");
}

}  // namespace
