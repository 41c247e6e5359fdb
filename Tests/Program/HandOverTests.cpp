#include "Support/AudioFixtureFiles.h"
#include "Support/HelperProcess.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using qbtest::HelperProcess;

// Generous: a loaded machine, or a sanitizer build, starts the program slowly.
constexpr std::chrono::seconds kBound{90};

// The program as a user starts it, on a bus of the test's own, headless, with the null device.
class HandOverTest : public ::testing::Test {
protected:
    std::unique_ptr<HelperProcess> start(const std::vector<std::string>& arguments)
    {
        return std::make_unique<HelperProcess>(HelperProcess::pathNextToTest("quib"), home.path(), arguments,
                                               HelperProcess::Options{{}, true});
    }
    std::string tone(const std::string& name) const
    {
        return audio.writeWav(name, qbtest::AudioFixtureFiles::toneWithClick(22050, 100));
    }

    qbtest::PrivateSessionBus bus;
    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles audio;
};

TEST_F(HandOverTest, ALaterQuibHandsItsFilesToTheRunningOneAndEnds)
{
    ASSERT_TRUE(bus.started());
    const auto first = start({tone("tone.wav")});
    ASSERT_TRUE(first->readUntilLineContaining("Open 'tone.wav' from command line", kBound));

    const auto second = start({tone("other.wav")});
    EXPECT_EQ(second->waitForExit(kBound), 0);
    EXPECT_TRUE(first->readUntilLineContaining("Open 'other.wav' from another quib", kBound));

    // A missing file and a web address are not opened; each gets its line in the running one.
    const std::string missing = audio.folder().pathOf("missing.wav");
    const auto third = start({missing, "http://example.org/set.mp3"});
    EXPECT_EQ(third->waitForExit(kBound), 0);
    EXPECT_TRUE(first->readUntilLineContaining("Not opening 'file://" + missing, kBound));
    EXPECT_TRUE(first->readUntilLineContaining("Not opening 'http://example.org/set.mp3'", kBound));

    first->terminate();
    EXPECT_EQ(first->waitForExit(kBound), 0);
}

TEST_F(HandOverTest, TheDesktopEntrysActionsReachTheRunningQuib)
{
    ASSERT_TRUE(bus.started());
    const auto first = start({});
    ASSERT_TRUE(first->readUntilLineContaining("Analytics:", kBound));   // launched

    const auto loadSong = start({"--quick-action", "DJTQuickActionLoadSong"});
    EXPECT_EQ(loadSong->waitForExit(kBound), 0);
    EXPECT_TRUE(first->readUntilLineContaining("Load Song:", kBound));
    const auto automix = start({"--quick-action", "DJTQuickActionAutomix"});
    EXPECT_EQ(automix->waitForExit(kBound), 0);
    // An action the program does not know is refused, and the later quib says so.
    const auto unknown = start({"--quick-action", "Bogus"});
    EXPECT_EQ(unknown->waitForExit(kBound), 1);
    EXPECT_TRUE(unknown->readUntilLineContaining("did not take the request", kBound));

    first->terminate();
    EXPECT_EQ(first->waitForExit(kBound), 0);
}

}  // namespace
