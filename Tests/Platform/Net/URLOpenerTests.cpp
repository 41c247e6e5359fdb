#include "Platform/Net/URLOpener.h"

#include "Support/FakeDesktop.h"

#include "Platform/Foundation/Log.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OpenCase {
    const char* url;
    bool opens;
};

void PrintTo(const OpenCase& c, std::ostream* out)
{
    *out << c.url;
}

class URLOpenerTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(URLOpenerTest, OpensOnlyWebMailAndHandledSchemes)
{
    qbtest::FakeDesktop desktop;
    desktop.addSchemeHandler("spotify");
    platform::LogCapture log;
    const platform::URL url = platform::URL::fromString(GetParam().url);

    EXPECT_EQ(platform::URLOpener::canOpen(url), GetParam().opens);
    EXPECT_EQ(platform::URLOpener::open(url), GetParam().opens);
    if (GetParam().opens) {
        EXPECT_EQ(desktop.opened(), std::vector<std::string>{url.absoluteString()});
        EXPECT_TRUE(log.lines().empty());
    } else {
        EXPECT_TRUE(desktop.opened().empty());
        EXPECT_EQ(log.count("Warning: not opening a "), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, URLOpenerTest,
                         ::testing::Values(OpenCase{"https://corvandine.example/quib", true},
                                           OpenCase{"http://corvandine.example/", true},
                                           OpenCase{"HTTPS://corvandine.example/", true},
                                           OpenCase{"mailto:support@corvandine.example", true},
                                           OpenCase{"spotify://", true},
                                           OpenCase{"spotify:track:4uLU6hMCjMI75M1A2tKUQC", true},
                                           OpenCase{"file:///usr/bin/xterm", false},
                                           OpenCase{"file:///home/user/evil.desktop", false},
                                           OpenCase{"javascript:alert(1)", false},
                                           OpenCase{"tweetbot:///user_profile/corvandine", false},
                                           OpenCase{"not a url", false},
                                           OpenCase{"", false}));

TEST(URLOpenerFailureTest, ADesktopThatRefusesIsReportedAndLogged)
{
    qbtest::FakeDesktop desktop;
    desktop.setLaunchSucceeds(false);
    platform::LogCapture log;
    EXPECT_FALSE(platform::URLOpener::open(platform::URL::fromString("https://corvandine.example/")));
    EXPECT_EQ(desktop.opened().size(), 1u);
    EXPECT_EQ(log.count("Warning: the desktop did not open the \"https\" URL"), 1u);
}

TEST(URLOpenerFailureTest, WithoutTheDesktopsServicesNothingOpens)
{
    // The real launcher is reached only where no GUI application runs, so nothing is launched.
    if (const QCoreApplication* application = QCoreApplication::instance();
        application && application->inherits("QGuiApplication"))
        GTEST_SKIP() << "a GUI application runs in this process";
    const auto previous = platform::URLOpener::setLauncher({});
    platform::LogCapture log;
    EXPECT_FALSE(platform::URLOpener::open(platform::URL::fromString("https://corvandine.example/")));
    EXPECT_EQ(log.count("Warning: cannot open a \"https\" URL: the desktop's services are not running"), 1u);
    platform::URLOpener::setLauncher(previous);
}

TEST(URLOpenerFailureTest, TheLogNamesTheSchemeButNotTheURL)
{
    qbtest::FakeDesktop desktop;
    platform::LogCapture log;
    EXPECT_FALSE(platform::URLOpener::open(platform::URL::fromString("secret-app://callback?token=abc123")));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].find("abc123"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("\"secret-app\""), std::string::npos);
}

}  // namespace
