// A track's analysis survives its writer being killed at any instant: the helper saves one
// track's analysis over and over through the store; this test kills it at seeded random
// instants and checks that every next start reads a whole earlier or later result.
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

namespace {

constexpr int kKills = 8;

std::int64_t numberAfter(const std::string& line, std::string_view word)
{
    return std::stoll(line.substr(word.size()));
}

/// The temporary files in the store's folders that a writer other than `livePid` left.
std::size_t leftoverTemporaryFiles(const std::string& home, pid_t livePid)
{
    const std::filesystem::path metadata = std::filesystem::path(home) / "Documents/.corvandine/Metadata";
    if (!std::filesystem::exists(metadata))
        return 0;
    const std::string live = ".tmp-" + std::to_string(livePid) + "-";
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(metadata)) {
        const std::string name = entry.path().filename().string();
        count += name.find(".tmp-") != std::string::npos && name.find(live) == std::string::npos;
    }
    return count;
}

}  // namespace

TEST(DJProcessingDataManagerDurabilityTest, AKilledSaveLeavesTheLastWholeResultOrTheOneBeingWritten)
{
    const unsigned seed = std::getenv("QUIB_DURABILITY_SEED") ? std::stoul(std::getenv("QUIB_DURABILITY_SEED")) : 2207u;
    SCOPED_TRACE("QUIB_DURABILITY_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const qbtest::TemporaryFolder home;
    const std::string helperPath = qbtest::HelperProcess::pathNextToTest("quib-analysis-durability-helper");

    std::int64_t saved = 0;  // the last generation the helper said it saved
    std::int64_t awaited = 0;  // saves waited for before the kills: however slow the helper, it made these
    for (int start = 0; start <= kKills; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        qbtest::HelperProcess helper(helperPath, home.path());
        ASSERT_TRUE(helper.started()) << helperPath;
        const std::string loaded = helper.nextLine();
        ASSERT_TRUE(loaded.starts_with("loaded ")) << loaded;
        EXPECT_TRUE(loaded.ends_with(" consistent")) << loaded;
        // Killed during the save after `saved`, it may have got as far as the rename.
        const std::int64_t found = numberAfter(loaded, "loaded ");
        EXPECT_TRUE(found == saved || found == saved + 1) << loaded << " after saving " << saved;
        saved = found;
        if (start == kKills)
            break;
        ASSERT_TRUE(helper.go());

        const std::string first = helper.nextLine();
        ASSERT_TRUE(first.starts_with("saved ")) << first;
        saved = numberAfter(first, "saved ");
        // Its first save has cleared what the killed writers before it left.
        EXPECT_EQ(leftoverTemporaryFiles(home.path(), helper.pid()), 0u);
        // One or two more whole saves, counted rather than timed, then a kill at a random instant.
        awaited += 1;
        for (int more = std::uniform_int_distribution<int>(1, 2)(random); more > 0; --more, ++awaited) {
            const std::string line = helper.nextLine();
            ASSERT_TRUE(line.starts_with("saved ")) << line;
            saved = numberAfter(line, "saved ");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30'000)(random)));
        helper.kill();
        for (std::string line = helper.nextLine(); !line.empty(); line = helper.nextLine()) {
            ASSERT_TRUE(line.starts_with("saved ")) << line;
            saved = numberAfter(line, "saved ");
        }
    }
    EXPECT_GE(saved, awaited);   // two saves per start at least: more than kKills
}
