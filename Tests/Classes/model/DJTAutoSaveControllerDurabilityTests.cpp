// An edit of a song's settings is on disk a second after it was made, even when the program
// is then killed: the helper edits under the auto-save controller; these tests kill it with
// SIGKILL a second later, or at random instants, and read "Preset Library.plist" and the
// cache of tempi and keys, "Cached Data.plist".
#include "Support/HelperProcess.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

TEST(DJTAutoSaveControllerDurabilityTest, AnEditKilledASecondLaterIsInThePresetLibrary)
{
    const qbtest::TemporaryFolder home;
    for (const char* cue : {"12.5", "47.25"}) {
        SCOPED_TRACE(cue);
        qbtest::HelperProcess helper(qbtest::HelperProcess::pathNextToTest("quib-user-store-durability-helper"), home.path(),
                                     {cue});
        ASSERT_TRUE(helper.started());
        const std::string edited = helper.nextLine();
        ASSERT_TRUE(edited.starts_with("edited ")) << edited;
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        helper.kill();

        const auto file = platform::PropertyList::readFile(home.pathOf("Documents/.corvandine/Preset Library.plist"));
        ASSERT_TRUE(file && file->isDictionary());
        const platform::ValueDictionary& songs = file->asDictionary().at("Song Entries").asDictionary();
        ASSERT_EQ(songs.size(), 1u);
        const platform::Value cues = songs.begin()->second["song.cuePoints"];
        ASSERT_TRUE(cues.isArray());
        EXPECT_DOUBLE_EQ(cues.asArray().at(0).toDouble(), std::stod(cue));
    }
}

namespace {

using Clock = std::chrono::steady_clock;

platform::Value storedEntry(const std::string& home, const char* file, const char* songsKey)
{
    const auto read = platform::PropertyList::readFile(home + "/Documents/.corvandine/" + file);
    EXPECT_TRUE(read) << read.error().description();   // whole, whenever the kill came
    if (!read || !read->isDictionary()) return {};
    platform::ValueDictionary songs = read->asDictionary();
    if (songsKey) songs = songs[songsKey].asDictionary();
    for (const auto& [key, entry] : songs)
        if (key != "versionInfo") return entry;
    return {};
}

}  // namespace

// Edits keep coming and the kill comes at a random instant: every edit made more than a second
// before it is on disk, the song's settings and the tempo its analysis cached alike.
TEST(DJTAutoSaveControllerDurabilityTest, EditsKilledAtRandomInstantsLoseNoneMadeASecondBefore)
{
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 4; ++round) {
        const qbtest::TemporaryFolder home;
        qbtest::HelperProcess helper(qbtest::HelperProcess::pathNextToTest("quib-user-store-durability-helper"), home.path(),
                                     {"edits"});
        ASSERT_TRUE(helper.started());
        std::vector<std::pair<int, Clock::time_point>> edits;
        const std::string first = helper.nextLine();
        ASSERT_TRUE(first.starts_with("edited ")) << first;
        const auto killAt = Clock::now() + std::chrono::milliseconds(std::uniform_int_distribution<int>(1100, 3000)(random));
        edits.emplace_back(std::stoi(first.substr(7)), Clock::now());
        while (Clock::now() < killAt) {
            const std::string line = helper.nextLine();
            ASSERT_TRUE(line.starts_with("edited ")) << line;
            edits.emplace_back(std::stoi(line.substr(7)), Clock::now());
        }
        const Clock::time_point killed = Clock::now();   // the instant of the signal
        helper.kill();
        int kept = 0;
        for (const auto& [step, reported] : edits)
            if (killed - reported > std::chrono::seconds(1)) kept = step;
        SCOPED_TRACE("round " + std::to_string(round) + ": step " + std::to_string(kept) + " of " +
                     std::to_string(edits.back().first) + " made a second before the kill");
        ASSERT_GT(kept, 0);

        const platform::ValueArray cues =
            storedEntry(home.path(), "Preset Library.plist", "Song Entries")["song.cuePoints"].asArray();
        ASSERT_FALSE(cues.empty());
        EXPECT_GE(cues.front().toDouble(), 10.0 + kept);
        const platform::Value cached = storedEntry(home.path(), "Cached Data.plist", nullptr);
        EXPECT_GE(cached["bpm"].toDouble(), 100.0 + kept);
    }
}
