// The play queue and the history survive the program being killed while it writes them: the
// helper keeps 2,000 tracks in both and adds one more on each signal, writing both files each
// time; this test kills it at a random instant after a signal and starts it again to read them.
#include "Support/HelperProcess.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kPrefilled = 2000;
constexpr std::chrono::seconds kReadBound{300};

std::string trackNames(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + ("Track " + std::to_string(i));
    return text;
}

}  // namespace

TEST(QBListsDurabilityTest, AKillWhileTheListsAreWrittenLeavesTheOldOrTheNewListsWhole)
{
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 4; ++round) {
        const qbtest::TemporaryFolder home;
        const std::string helperPath = qbtest::HelperProcess::pathNextToTest("quib-lists-durability-helper");
        int saved = 0;
        {
            qbtest::HelperProcess helper(helperPath, home.path(), {"fill", std::to_string(kPrefilled)});
            ASSERT_TRUE(helper.started());
            const int steps = std::uniform_int_distribution<int>(0, 3)(random);
            for (int step = 0; step <= steps; ++step) {
                if (step > 0) {
                    ASSERT_TRUE(helper.go());
                }
                const std::string line = helper.nextLine();
                ASSERT_TRUE(line.starts_with("saved ")) << line;
                saved = std::stoi(line.substr(6));
            }
            ASSERT_EQ(saved, kPrefilled + steps);
            // One more track, killed before, while or after both files are written.
            ASSERT_TRUE(helper.go());
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
            helper.kill();
        }
        SCOPED_TRACE("killed after " + std::to_string(saved) + " tracks were saved");

        qbtest::HelperProcess reader(helperPath, home.path(), {"read"});
        ASSERT_TRUE(reader.started());
        // Reading 2,000 tracks twice may take longer than a line's usual bound in a sanitizer
        // build on a loaded machine; each line is taken by what it begins with.
        ASSERT_TRUE(reader.readUntilLineContaining("history ", kReadBound)) << ::testing::PrintToString(reader.linesRead());
        std::string queue;
        std::string history;
        for (const std::string& line : reader.linesRead()) {
            if (line.starts_with("queue ")) queue = line;
            if (line.starts_with("history ")) history = line;
        }
        EXPECT_TRUE(queue == "queue " + trackNames(saved) || queue == "queue " + trackNames(saved + 1))
            << queue.substr(0, 80) << "…";
        EXPECT_TRUE(history == "history 1 " + trackNames(saved) || history == "history 1 " + trackNames(saved + 1))
            << history.substr(0, 80) << "…";
        EXPECT_EQ(reader.waitForExit(kReadBound), 0);
    }
}
