// quib's settings survive being killed at any instant, from any start, however hostile the
// file it starts on: the helper goes through the program's start-up for its settings and
// saves one setting over and over; this test kills it at seeded random instants and checks
// what every next start finds.
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/HelperProcess.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kKills = 4;  // per hostile file: a few seconds in all

std::string helperPath()
{
    return qbtest::HelperProcess::pathNextToTest("quib-settings-durability-helper");
}

std::int64_t numberAfter(const std::string& line, std::string_view word)
{
    return std::stoll(line.substr(word.size()));
}

struct HostileCase {
    const char* name;
    std::string (*contents)(std::mt19937& random);
};

std::string binaryListCutInHalf(std::mt19937&)
{
    const auto list = platform::PropertyList::write(
        platform::Value(platform::ValueDictionary{{"deckCount", 4}, {"lastFolder", "/home/dj/sets"}}),
        platform::PropertyList::Format::binary);
    const std::string bytes(reinterpret_cast<const char*>(list->bytes()), list->length());
    return bytes.substr(0, bytes.size() / 2);
}

}  // namespace

class SettingsDurabilityTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(SettingsDurabilityTest, RestartsWithTheLastSavedValuesAndKeepsSaving)
{
    const unsigned seed = std::getenv("QUIB_DURABILITY_SEED") ? std::stoul(std::getenv("QUIB_DURABILITY_SEED")) : 1103u;
    SCOPED_TRACE("QUIB_DURABILITY_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const qbtest::TemporaryFolder home;
    const std::string preferences = home.writeFile("Library/Preferences/com.corvandine.quib.plist", GetParam().contents(random));

    std::int64_t saved = 0;  // the last generation the helper said it saved
    for (int start = 0; start <= kKills; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        qbtest::HelperProcess helper(helperPath(), home.path());
        ASSERT_TRUE(helper.started()) << helperPath();
        const std::string loaded = helper.nextLine();
        ASSERT_TRUE(loaded.starts_with("loaded ")) << loaded;
        EXPECT_TRUE(loaded.ends_with(" consistent")) << loaded;
        // Killed during the write after `saved`, it may have got as far as the rename.
        const std::int64_t found = numberAfter(loaded, "loaded ");
        EXPECT_TRUE(found == saved || found == saved + 1) << loaded << " after saving " << saved;
        saved = found;
        // Start-up has swept what the killed run's write left; the new run has not written yet.
        for (const auto& entry : std::filesystem::directory_iterator(home.pathOf("Library/Preferences")))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        if (start == kKills) break;
        ASSERT_TRUE(helper.go());

        const std::string first = helper.nextLine();
        ASSERT_TRUE(first.starts_with("saved ")) << first;  // it keeps saving
        saved = numberAfter(first, "saved ");
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(random)));
        helper.kill();
        for (std::string line = helper.nextLine(); !line.empty(); line = helper.nextLine()) {
            ASSERT_TRUE(line.starts_with("saved ")) << line;
            saved = numberAfter(line, "saved ");
        }
    }

    // The hostile file is kept aside once, and what the last run left reads again.
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.pathOf("Library/Preferences")))
        kept += entry.path().filename().string().find(".unreadable-") != std::string::npos;
    EXPECT_LE(kept, 1u);
    EXPECT_TRUE(platform::PropertyList::readFile(preferences)) << "the last file reads again";
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SettingsDurabilityTest,
    ::testing::Values(
        HostileCase{"Latin1String",
                    [](std::mt19937&) {
                        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                           "<key>lastArtist</key><string>Caf\xE9 del Mar</string></dict></plist>\n");
                    }},
        HostileCase{"TruncatedBinaryList", &binaryListCutInHalf},
        HostileCase{"ArrayAtTheTop",
                    [](std::mt19937&) {
                        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                                           "<integer>1</integer></array></plist>\n");
                    }},
        HostileCase{"RandomBytes",
                    [](std::mt19937& random) {
                        std::string bytes(512, '\0');
                        for (char& byte : bytes) byte = static_cast<char>(random());
                        return "bplist00" + bytes;
                    }}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });
