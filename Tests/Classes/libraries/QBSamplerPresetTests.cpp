/*
 * Checks how a sampler preset file becomes user settings: the file name gives the preset's name,
 * and the "paths" and "colors" arrays give a sample and a colour per pad. Some tests write their
 * own property lists to a temporary folder, one names a file that does not exist, and a
 * parameterised suite runs over the presets found in the application bundle. In each case
 * applyToUserDefaults adds to a dictionary the test owns, and the checks read that dictionary.
 */
#include "Classes/libraries/QBSamplerPreset.h"

#include "Support/TemporaryFolder.h"

#include "Classes/model/DJTDefaults.h"

#include "Platform/Audio/AudioFileDecoder.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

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

// Folder and extension go first, then a number at either end with the space beside it, so "12 Hip
// Hop 2" gives "Hip Hop". A name that is nothing but digits, such as "42", ends up empty.
INSTANTIATE_TEST_SUITE_P(Table, QBSamplerPresetNameTest,
                         ::testing::Values(NameCase{"/presets/1 Essentials.plist", "Essentials"},
                                           NameCase{"/presets/12 Hip Hop 2.plist", "Hip Hop"},
                                           NameCase{"/presets/Plain.plist", "Plain"},
                                           NameCase{"/presets/42.plist", ""}));

TEST(QBSamplerPresetTest, WritesPadsColoursAndNameIntoTheDefaults)
{
    const qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("1 Essentials.plist");
    // The arrays differ in length on purpose: pad 3 gets a colour but no sample. The relative and
    // the absolute path must both arrive unchanged.
    const platform::ValueDictionary file{{"paths", platform::ValueArray{"Samples/Kick.m4a", "/abs/Snare.wav"}},
                                         {"colors", platform::ValueArray{3, 5, 7}}};
    ASSERT_TRUE(platform::PropertyList::writeFile(file, path, platform::PropertyList::Format::xml));

    platform::ValueDictionary defaults{{"Other", 1}};
    QBSamplerPreset(path).applyToUserDefaults(defaults);
    // One entry that was there before, two samples, three colours and the preset name make 7, so
    // the missing third path leaves no key behind.
    EXPECT_EQ(defaults.size(), 7u);
    EXPECT_EQ(defaults["DJSampleNameForPlayer1"], platform::Value("Samples/Kick.m4a"));
    EXPECT_EQ(defaults["DJSampleNameForPlayer2"], platform::Value("/abs/Snare.wav"));
    EXPECT_EQ(defaults["DJSampleColorForPlayer3"], platform::Value(7));
    EXPECT_EQ(defaults["DJSamplePresetName"], platform::Value("Essentials"));
}

TEST(QBSamplerPresetTest, EntriesPastTheLastPadFillNoSetting)
{
    const qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("Long.plist");
    platform::ValueArray paths, colors;
    // Each entry carries its own index, so sample 12 on pad 12 also shows that the order is kept.
    for (int i = 1; i <= 14; ++i) {
        paths.push_back(platform::Value("Samples/" + std::to_string(i) + ".wav"));
        colors.push_back(platform::Value(i));
    }
    // Binary here and XML in the test above, so that both formats are read.
    ASSERT_TRUE(platform::PropertyList::writeFile(platform::ValueDictionary{{"paths", paths}, {"colors", colors}}, path,
                                                  platform::PropertyList::Format::binary));

    platform::ValueDictionary defaults;
    QBSamplerPreset(path).applyToUserDefaults(defaults);
    // Twelve samples, twelve colours and the name make 25; entries 13 and 14 are dropped.
    EXPECT_EQ(defaults.size(), 2u * 12u + 1u);
    EXPECT_EQ(defaults["DJSampleNameForPlayer12"], platform::Value("Samples/12.wav"));
    EXPECT_EQ(defaults.count("DJSampleNameForPlayer13"), 0u);
    EXPECT_EQ(defaults.count("DJSampleColorForPlayer13"), 0u);
}

TEST(QBSamplerPresetTest, AnUnreadableFileLogsAndAddsOnlyTheName)
{
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    platform::ValueDictionary defaults;
    QBSamplerPreset("/nonexistent/2 Missing.plist").applyToUserDefaults(defaults);
    // The name comes from the path alone, which is why it is set even when nothing can be read.
    // Comparing the whole dictionary rules out stray pad keys.
    EXPECT_EQ(defaults, (platform::ValueDictionary{{"DJSamplePresetName", "Missing"}}));
    EXPECT_EQ(log.count("Error: "), 1u);
}

// Every preset the bundle ships fills all twelve pads with samples that the bundle holds and
// that decode.
class BundledSamplerPresetTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BundledSamplerPresetTest, FillsEveryPadWithABundledSample)
{
    constexpr std::size_t kPads = 12;
    platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    platform::ValueDictionary defaults;
    const QBSamplerPreset preset(GetParam());
    preset.applyToUserDefaults(defaults);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(defaults.size(), 2 * kPads + 1);
    EXPECT_FALSE(preset.name().empty());
    EXPECT_EQ(defaults["DJSamplePresetName"], platform::Value(preset.name()));

    const std::string& bundle = platform::Bundle::main().resourcePath();
    for (std::size_t pad = 1; pad <= kPads; ++pad) {
        const platform::Value sample = defaults[platform::format("DJSampleNameForPlayer%lu", pad)];
        // Stops the test here because asString below needs a string.
        ASSERT_TRUE(sample.isString()) << "pad " << pad;
        const std::string path = platform::paths::join(bundle, sample.asString());
        // A file outside the bundle could decode just as well, so its place is checked separately.
        EXPECT_TRUE(platform::FileManager::isInsideFolder(path, bundle)) << path;
        const auto decoder = platform::AudioFileDecoder::open(path);
        ASSERT_TRUE(decoder) << decoder.error().description();
        EXPECT_GT((*decoder)->lengthFrames(), 0) << path;
        const std::int64_t color = defaults[platform::format("DJSampleColorForPlayer%lu", pad)].toInt64();
        // The range 1 to 5 is a rule for the shipped presets. applyToUserDefaults does not enforce
        // it: a colour of 7 passes through unchanged in a test above.
        EXPECT_GE(color, 1) << "pad " << pad;
        EXPECT_LE(color, 5) << "pad " << pad;
    }
}

// GoogleTest calls this while it registers the suite, before a test body runs.
std::vector<std::string> bundledPresets()
{
    return platform::Bundle::main().pathsForResources("plist", "Sampler Presets");
}

// GoogleTest accepts only letters, digits and underscores in a test name, so "1 Essentials"
// becomes "1_Essentials". The results must also be unique: two files that differ only in
// punctuation would clash.
std::string presetTestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = platform::paths::deletingExtension(platform::paths::lastComponent(info.param));
    // The cast in the loop is needed because isalnum is undefined for negative char values, which
    // bytes outside ASCII can be.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundledSamplerPresetTest, ::testing::ValuesIn(bundledPresets()), presetTestName);

TEST(QBSamplerPresetTest, TheFactoryPresetIsInTheBundle)
{
    const std::string path = DJTDefaults::builtInSamplerPresetPath();
    EXPECT_TRUE(path.ends_with("/Sampler Presets/1 Essentials.plist")) << path;
    EXPECT_TRUE(platform::FileManager::exists(path)) << path;
    EXPECT_EQ(QBSamplerPreset(path).name(), "Essentials");
}

}  // namespace
