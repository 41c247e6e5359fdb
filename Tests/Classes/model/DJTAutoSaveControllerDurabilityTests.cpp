// An edit of a song's settings is on disk a second after it was made, even when the program
// is then killed: the helper makes one edit under the auto-save controller and waits; this
// test kills it with SIGKILL a second later and reads "Preset Library.plist".
#include "Support/HelperProcess.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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
