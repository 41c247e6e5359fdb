/*
 * Checks that analytics events are dropped until the controller is started and are then written to
 * a local log, one JSON object to a line. The controller is static and writes through a log
 * pointer that the fixture lends it, so the fixture sets the pointer, and takes it back along with
 * the stored key. The tests read the file back to see what was really written.
 */
#include "Classes/core/QBTAnalyticsController.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Services/AnalyticsLog.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

class QBTAnalyticsControllerTest : public ::testing::Test {
protected:
    QBTAnalyticsControllerTest() { QBTAnalyticsController::setLog(&log); }
    // This body runs before the members are destroyed, so the controller has given up its pointer
    // by the time log goes away.
    ~QBTAnalyticsControllerTest() override
    {
        QBTAnalyticsController::setLog(nullptr);
        platform::Defaults::standard().removeObjectForKey(QBTAnalyticsController::kAPIKeySetting);
    }
    std::string contents() const
    {
        std::ifstream file(log.path());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::vector<nlohmann::json> lines() const
    {
        std::vector<nlohmann::json> parsed;
        std::istringstream text(contents());
        // The parser throws on malformed text, so a line that is blank or cut short fails the
        // test.
        for (std::string line; std::getline(text, line);) parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }

    qbtest::TemporaryFolder folder;
    // Must stay below folder, since its path is taken from there.
    platform::AnalyticsLog log{folder.pathOf("Analytics.jsonl")};
};

TEST_F(QBTAnalyticsControllerTest, DropsEventsBeforeTheStartAndWritesOneLineEachAfter)
{
    QBTAnalyticsController::logEvent(1);
    EXPECT_FALSE(QBTAnalyticsController::isStarted());
    EXPECT_TRUE(contents().empty());

    const std::string key = "K3L9FSOEWD5YYWAZLQF5";
    platform::Defaults::standard().setObjectForKey(platform::Value(key), QBTAnalyticsController::kAPIKeySetting);
    QBTAnalyticsController::registerForAnalyticsOnAppDidFinishLaunchingWithOptions({});
    EXPECT_TRUE(QBTAnalyticsController::isStarted());
    QBTAnalyticsController::logEvent(15);
    QBTAnalyticsController::logEventWithParameters(1, {{"Track class", "DJTFileTrack"}});

    // Two entries, not three: the event logged before the start was dropped and not held back for
    // later.
    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["event"], "Click iPhone App on iPad Alert");
    EXPECT_TRUE(written[0]["parameters"].empty());
    EXPECT_EQ(written[1]["event"], "Load Song");
    EXPECT_EQ(written[1]["parameters"]["Track class"], "DJTFileTrack");
    EXPECT_GT(written[1]["time"].get<double>(), 1.7e9);
    // The key is needed for the start but must not reach the file.
    EXPECT_EQ(contents().find(key), std::string::npos);
}

// The numbers 16, 19, 26 and -1 have no name of their own and become "Load Song". Type 20 is named
// again, so the fallback also covers a gap inside the range and not just its ends.
TEST(QBTAnalyticsEventNameTest, NamesEveryTypeAndFallsBackToLoadSong)
{
    const std::vector<std::pair<int, std::string>> cases{
        {0, "Open Library"}, {6, "Show Tips & Tricks"}, {12, "MIDI Device Connected"},
        {15, "Click iPhone App on iPad Alert"}, {16, "Load Song"}, {19, "Load Song"}, {20, "Spotify login start"},
        {25, "Start Automix Radio"}, {26, "Load Song"}, {-1, "Load Song"}};
    for (const auto& [type, name] : cases) EXPECT_EQ(QBTAnalyticsController::eventNameForType(type), name) << type;
}

}  // namespace
