/*
 * Decides which URLs may reach the desktop and checks what is logged when one does not. Each table
 * row goes through canOpen() once and through open() once for each of the three kinds of link,
 * with a FakeDesktop recording what it was asked to open. The remaining tests cover a desktop that
 * refuses, a process without the desktop's services, and the wording of the warning.
 */
#include "Platform/Net/URLOpener.h"

#include "Support/FakeDesktop.h"

#include "Platform/Foundation/Log.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using LinkKind = platform::URLOpener::LinkKind;

// The first flag is the answer of canOpen(), the other three are those of open() for each kind of
// link. No row sets more than one of the three: a scheme belongs to one kind or to none.
struct OpenCase {
    const char* url;
    bool desktopHasProgram;
    bool opensAsWebLink;
    bool opensAsMail;
    bool opensInOtherProgram;
};

// Names the failing row by its URL in GoogleTest's output.
void PrintTo(const OpenCase& c, std::ostream* out)
{
    *out << c.url;
}

class URLOpenerTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(URLOpenerTest, AnswersWhetherTheDesktopHasAProgram)
{
    qbtest::FakeDesktop desktop;
    // Only spotify is registered here, yet the web and mail rows expect true, so the fake desktop
    // answers for those by itself. A scheme without a program, such as tweetbot, gives false.
    desktop.addSchemeHandler("spotify");
    EXPECT_EQ(platform::URLOpener::canOpen(platform::URL::fromString(GetParam().url)), GetParam().desktopHasProgram);
}

TEST_P(URLOpenerTest, OpensOnlyTheSchemesOfTheKindOfLink)
{
    const platform::URL url = platform::URL::fromString(GetParam().url);
    for (const auto& [kind, opens] : {std::pair{LinkKind::web, GetParam().opensAsWebLink}, std::pair{LinkKind::mail, GetParam().opensAsMail},
                                      std::pair{LinkKind::otherProgram, GetParam().opensInOtherProgram}}) {
        // Desktop and log are made anew for each kind, so that what they hold comes from this one
        // attempt.
        qbtest::FakeDesktop desktop;
        desktop.addSchemeHandler("spotify");
        // Only the calling thread's lines are captured; a line from another thread would upset the
        // check for an empty log.
        const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
        EXPECT_EQ(platform::URLOpener::open(url, kind), opens);
        if (opens) {
            EXPECT_EQ(desktop.opened(), std::vector<std::string>{url.absoluteString()});
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_TRUE(desktop.opened().empty());
            // A refusal is logged exactly once, also for the empty URL and for text that is no
            // URL.
            EXPECT_EQ(log.count("Warning: not opening a "), 1u);
        }
    }
}

// The upper-case HTTPS row shows that schemes are compared without regard to case. File and
// javascript URLs are refused for all three kinds. The spotify rows open only as links to another
// program, although the desktop has a handler for them in each case.
INSTANTIATE_TEST_SUITE_P(Table, URLOpenerTest,
                         ::testing::Values(OpenCase{"https://corvandine.example/quib", true, true, false, false},
                                           OpenCase{"http://corvandine.example/", true, true, false, false},
                                           OpenCase{"HTTPS://corvandine.example/", true, true, false, false},
                                           OpenCase{"mailto:support@corvandine.example", true, false, true, false},
                                           OpenCase{"spotify://", true, false, false, true},
                                           OpenCase{"spotify:track:4uLU6hMCjMI75M1A2tKUQC", true, false, false, true},
                                           OpenCase{"file:///usr/bin/xterm", false, false, false, false},
                                           OpenCase{"file:///home/user/evil.desktop", false, false, false, false},
                                           OpenCase{"javascript:alert(1)", false, false, false, false},
                                           OpenCase{"tweetbot:///user_profile/corvandine", false, false, false, false},
                                           OpenCase{"not a url", false, false, false, false},
                                           OpenCase{"", false, false, false, false}));

TEST(URLOpenerFailureTest, ADesktopThatRefusesIsReportedAndLogged)
{
    qbtest::FakeDesktop desktop;
    desktop.setLaunchSucceeds(false);
    platform::LogCapture log;
    EXPECT_FALSE(platform::URLOpener::open(platform::URL::fromString("https://corvandine.example/"), LinkKind::web));
    // The URL did reach the desktop, so the false above comes from its refusal and not from the
    // check of the scheme.
    EXPECT_EQ(desktop.opened().size(), 1u);
    EXPECT_EQ(log.count("Warning: the desktop did not open the \"https\" URL"), 1u);
}

TEST(URLOpenerFailureTest, WithoutTheDesktopsServicesNothingOpens)
{
    // The real launcher is reached only where no GUI application runs, so nothing is launched.
    if (const QCoreApplication* application = QCoreApplication::instance();
        application && application->inherits("QGuiApplication"))
        GTEST_SKIP() << "a GUI application runs in this process";
    // The launcher is shared by the process, so the one in place is kept and put back at the end
    // for the tests that follow.
    const auto previous = platform::URLOpener::setLauncher({});
    platform::LogCapture log;
    EXPECT_FALSE(platform::URLOpener::open(platform::URL::fromString("https://corvandine.example/"), LinkKind::web));
    EXPECT_EQ(log.count("Warning: cannot open a \"https\" URL: the desktop's services are not running"), 1u);
    platform::URLOpener::setLauncher(previous);
}

TEST(URLOpenerFailureTest, TheLogNamesTheSchemeButNotTheURL)
{
    qbtest::FakeDesktop desktop;
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(platform::URLOpener::open(platform::URL::fromString("secret-app://callback?token=abc123"), LinkKind::web));
    // Exactly one line is required, both because a refusal warns once and because the checks below
    // read the first line.
    ASSERT_EQ(log.lines().size(), 1u);
    // The query may carry a token, so its value must not show up in the log, while the quoted
    // scheme must.
    EXPECT_EQ(log.lines()[0].find("abc123"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("\"secret-app\""), std::string::npos);
}

}  // namespace
