/*
 * Checks how a sampler preset file turns into a display name and a set of user defaults. The name
 * comes from the file name alone, while pad paths and colours come from the property list and are
 * merged into the dictionary passed in.
 */
#include "Classes/audio/QBSamplerPreset.h"

#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* file;
    const char* name;
};

class QBSamplerPresetNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(QBSamplerPresetNameTest, TrimsTheOrderingNumbers)
{
    EXPECT_EQ(QBSamplerPreset(GetParam().file).name(), GetParam().name);
}

// Leading and trailing numbers both go, so "12 Hip Hop 2" leaves "Hip Hop", and a name of digits
// only leaves an empty string. The test creates none of these files.
INSTANTIATE_TEST_SUITE_P(Table, QBSamplerPresetNameTest,
                         ::testing::Values(NameCase{"/presets/1 Essentials.plist", "Essentials"},
                                           NameCase{"/presets/12 Hip Hop 2.plist", "Hip Hop"},
                                           NameCase{"/presets/Plain.plist", "Plain"},
                                           NameCase{"/presets/42.plist", ""}));

TEST(QBSamplerPresetTest, WritesPadsColoursAndNameIntoTheDefaults)
{
    const qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("1 Essentials.plist");
    const platform::ValueDictionary file{{"paths", platform::ValueArray{"Samples/Kick.m4a", "/abs/Snare.wav"}},
                                         {"colors", platform::ValueArray{3, 5, 7}}};
    ASSERT_TRUE(platform::PropertyList::writeFile(file, path, platform::PropertyList::Format::xml));

    platform::ValueDictionary defaults{{"Other", 1}};
    QBSamplerPreset(path).applyToUserDefaults(defaults);
    // One entry that was there before, two paths, three colours and the name make 7. The two lists
    // may differ in length: pad 3 gets a colour but no path.
    EXPECT_EQ(defaults.size(), 7u);
    EXPECT_EQ(defaults["DJSampleNameForPlayer1"], platform::Value("Samples/Kick.m4a"));
    EXPECT_EQ(defaults["DJSampleNameForPlayer2"], platform::Value("/abs/Snare.wav"));
    EXPECT_EQ(defaults["DJSampleColorForPlayer3"], platform::Value(7));
    EXPECT_EQ(defaults["DJSamplePresetName"], platform::Value("Essentials"));
}

TEST(QBSamplerPresetTest, AnUnreadableFileLogsAndAddsOnlyTheName)
{
    platform::LogCapture log;
    platform::ValueDictionary defaults;
    QBSamplerPreset("/nonexistent/2 Missing.plist").applyToUserDefaults(defaults);
    // Comparing the whole dictionary proves that no pad keys were added.
    EXPECT_EQ(defaults, (platform::ValueDictionary{{"DJSamplePresetName", "Missing"}}));
    EXPECT_EQ(log.count("Error: "), 1u);
}

}  // namespace
