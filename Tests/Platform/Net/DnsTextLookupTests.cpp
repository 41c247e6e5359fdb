/*
 * Looks up a malformed DNS name and checks that the callback gets one error through the main loop,
 * and none at all once the lookup has been destroyed.
 */
#include "Platform/Net/DnsTextLookup.h"

#include "Support/GuiApplicationSuite.h"
#include "Support/MainLoopWaiter.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class DnsTextLookupTest : public qbtest::GuiApplicationSuite {};

TEST_F(DnsTextLookupTest, AnInvalidNameAnswersWithAnErrorOnce)
{
    int answers = 0;
    std::optional<platform::Error> error;
    platform::DnsTextLookup lookup("no..such..name", [&](platform::Result<std::vector<std::string>> strings) {
        ++answers;
        if (!strings) error = strings.error();
    });
    ASSERT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return answers > 0; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "DNS");
    EXPECT_FALSE(error->description().empty());
    EXPECT_EQ(answers, 1);
}

TEST_F(DnsTextLookupTest, ALookUpEndedEarlyNeverAnswers)
{
    bool answered = false;
    {
        platform::DnsTextLookup lookup("no..such..name", [&](platform::Result<std::vector<std::string>>) { answered = true; });
    }
    int turns = 0;
    // The condition first holds at its 21st check, so an answer still waiting in the loop gets
    // several turns to arrive before the flag is read.
    qbtest::MainLoopWaiter::runUntil([&] { return ++turns > 20; });
    EXPECT_FALSE(answered);
}

}  // namespace
