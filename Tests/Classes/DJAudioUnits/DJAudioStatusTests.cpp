/*
 * Checks that djRecordStatus stores the status code in the caller's variable, returns whether it
 * was a success, and logs one line naming the code and the calling file when it was a failure.
 */
#include "Classes/DJAudioUnits/DJAudioStatus.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(DJAudioStatusTest, FailureIsKeptAndLoggedWithFileAndLine)
{
    std::int32_t err = 0;
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(djRecordStatus(err, platform::Status(-50)));
    EXPECT_EQ(err, -50);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("OSStatus error -50"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("DJAudioStatusTests.cpp:"), std::string::npos);
}

TEST(DJAudioStatusTest, SuccessClearsTheLastStatusSilently)
{
    // Starts from an old failure, so the zero must come from the call.
    std::int32_t err = -50;
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_TRUE(djRecordStatus(err, platform::Status()));
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
