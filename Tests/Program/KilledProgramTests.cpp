// The program killed with SIGKILL at a random instant loses nothing a DJ did more than a second
// before. Each round starts quib with automix, as the desktop entry's action does: automix takes
// the next track of the play queue (the queue lets it go, as played tracks do) and plays it, and
// the desktop's media-player interface shows it playing, by which time the history has recorded
// it. The round then waits a random time and kills quib. The sets and the queue on disk must hold
// every such change made more than a second before the kill, and whatever the kill cut short
// must leave every file whole.
#include "Classes/core/QBTrack.h"
#include "Classes/tracks/DJTMediaDocumentTrack.h"
#include "Classes/tracks/QBTrackFactory.h"
#include "External/Pellucor/Pellucor/sources/VQMediaDocument.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/URL.h"

#include "Support/AudioFixtureFiles.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/HelperProcess.h"
#include "Support/MediaPlayerClient.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using qbtest::HelperProcess;
using qbtest::MediaPlayerClient;
using Clock = std::chrono::steady_clock;

// Generous: a loaded machine, or a sanitizer build, starts the program slowly.
constexpr std::chrono::seconds kStartBound{90};
// Few rounds keep the test short; every other one kills more than a second after the change.
constexpr int kRounds = 6;
constexpr std::chrono::milliseconds kKeptAfter{1000};

std::string trackName(int number) { return "round " + std::to_string(number); }

/// A list file as it is on disk; fails the test when it is there but cannot be read whole.
platform::Value readWhole(const std::string& path)
{
    if (!platform::FileManager::exists(path)) return {};
    const auto read = platform::PropertyList::readFile(path);
    EXPECT_TRUE(read) << read.error().description();
    return read ? *read : platform::Value();
}

/// The files a list of archived tracks names, by their names without extension, in order.
std::vector<std::string> namesOf(const platform::Value& tracks)
{
    std::vector<std::string> names;
    if (!tracks.isArray()) return names;
    for (const platform::Value& archive : tracks.asArray()) {
        const platform::URL url = platform::URL::fromString(archive[QBTrack::kPersistentIDKey].toString());
        names.push_back(platform::paths::deletingExtension(url.lastPathComponent()));
    }
    return names;
}

class KilledProgramTest : public qbtest::GuiApplicationSuite {
protected:
    std::string dataFile(const std::string& relative) const { return home.pathOf("Documents/.corvandine/" + relative); }

    /// The names of the tracks of every set the history's index lists.
    std::set<std::string> tracksInTheHistory() const
    {
        std::set<std::string> names;
        const platform::Value index = readWhole(dataFile("Sets/Index.plist"));
        if (!index.isArray()) return names;
        for (const platform::Value& set : index.asArray()) {
            const platform::Value stored = readWhole(dataFile("Sets/" + set.toString() + ".plist"));
            if (!stored.isDictionary()) continue;
            for (const std::string& name : namesOf(stored["tracks"])) names.insert(name);
        }
        return names;
    }
    std::vector<std::string> tracksInTheQueue() const { return namesOf(readWhole(dataFile("Queue.plist"))); }

    qbtest::PrivateSessionBus bus;
    MediaPlayerClient desktop{bus.address()};
    qbtest::TemporaryFolder home;
    qbtest::AudioFixtureFiles audio;
};

TEST_F(KilledProgramTest, LosesNoRecordedTrackAndNoQueueChangeMadeASecondBeforeTheKill)
{
    ASSERT_TRUE(bus.started());
    // The queue holds files as the library's documents source lists them; automix plays them in order.
    std::vector<std::string> queued;
    platform::ValueArray queue;
    // Automix takes the next track as soon as one plays, so a round uses up two and more.
    for (int number = 0; number < 4 * kRounds; ++number) {
        const std::string file = audio.writeWav(trackName(number) + ".wav",
                                                qbtest::AudioFixtureFiles::toneWithClick(30 * 22050, 2205, 22050.0), 22050);
        const auto document = platform::make<VQMediaDocument>(platform::URL::fileURL(file));
        const auto track = DJTMediaDocumentTrack::trackWithMediaDocument(document);
        ASSERT_TRUE(track);
        queue.emplace_back(QBTrackFactory::archivedTrack(*track));
        queued.push_back(trackName(number));
    }
    ASSERT_TRUE(platform::FileManager::createFolder(dataFile("")));
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::Value(queue), dataFile("Queue.plist"), platform::PropertyList::Format::xml));
    ASSERT_EQ(tracksInTheQueue(), queued);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::set<std::string> kept;
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<std::string> before = tracksInTheQueue();
        ASSERT_FALSE(before.empty());
        const std::string next = before.front();
        SCOPED_TRACE("round " + std::to_string(round) + ", playing " + next + " of " + std::to_string(before.size()) + " queued");
        Clock::time_point heard;
        Clock::time_point killed;
        {
            HelperProcess quib(HelperProcess::pathNextToTest("quib"), home.path(), {"--quick-action", "DJTQuickActionAutomix"},
                               HelperProcess::Options{{}, true});
            ASSERT_TRUE(MediaPlayerClient::eventually(
                [&] {
                    return desktop.player("PlaybackStatus").toString() == "Playing" &&
                           desktop.metadata().value("xesam:title").toString().toStdString() == next;
                },
                kStartBound))
                << ::testing::PrintToString(quib.linesRead());
            heard = Clock::now();
            const auto wait = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1000)(random) + (round % 2 ? 1100 : 0));
            std::this_thread::sleep_until(heard + wait);
            killed = Clock::now();   // the instant of the signal; the process may take longer to go
            quib.kill();
        }
        if (killed - heard > kKeptAfter) kept.insert(next);

        const std::set<std::string> recorded = tracksInTheHistory();
        const std::vector<std::string> after = tracksInTheQueue();
        for (const std::string& played : kept) {
            EXPECT_TRUE(recorded.contains(played)) << played << " is missing from the history";
            EXPECT_EQ(std::find(after.begin(), after.end(), played), after.end()) << played << " is back in the queue";
        }
        // Automix takes tracks from the front only: what is left is the rest of the list, whole.
        ASSERT_LE(after.size(), queued.size());
        EXPECT_TRUE(std::equal(after.begin(), after.end(), queued.end() - static_cast<std::ptrdiff_t>(after.size())))
            << ::testing::PrintToString(after);
    }
    EXPECT_GE(kept.size(), static_cast<std::size_t>(kRounds / 2));
}

}  // namespace
