/*
 * Tests of sampler presets, property list files that store the sample paths and colours of a
 * sampler's pads. A user collection in a temporary home saves the sampler's state as numbered
 * files, and a preset applied later puts the stored entries back on the pads. The tests follow
 * that round trip, and also cover the notices sent to observers, renaming, the read-only built-in
 * collection and entries that cannot be used. The container root must be redirected before
 * Documents is asked for.
 */
#include "Classes/libraries/QBSamplerPresetCollection.h"
#include "Classes/libraries/QBSamplerPresetLibrary.h"
#include "Classes/core/SamplePlayer.h"
#include "Classes/core/Sampler.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/AttributedString.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::FileManager;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

class PresetTest : public ::testing::Test {
protected:
    PresetTest()
    {
        // documents() asks the container for its path, so the override has to be in place before
        // the folder is made.
        platform::ApplicationContainer::setRootOverride(home.path());
        FileManager::createFolder(documents());
    }
    ~PresetTest() override { platform::ApplicationContainer::setRootOverride({}); }

    static std::string documents() { return platform::ApplicationContainer::documentsFolder(); }
    // Makes a file in Documents and returns its absolute path, the form in which these tests give
    // paths to pads and presets.
    std::string sample(const std::string& name) const
    {
        const std::string path = documents() + "/" + name;
        EXPECT_TRUE(FileManager::writeAtomically(platform::Data::fromString("RIFF"), path));
        return path;
    }
    // Returns nothing because ASSERT needs a void function; a failure here ends the helper but not
    // the test that called it.
    static void writePreset(const std::string& path, const ValueDictionary& contents)
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(Value(contents), path, platform::PropertyList::Format::xml));
    }
    std::vector<std::string> names(QBSamplerPresetCollection& collection) const
    {
        std::vector<std::string> found;
        for (const auto& preset : collection.presets()) found.push_back(preset->name());
        return found;
    }

    // Declared first because the collection below takes its folder from home. The fixture makes
    // Documents but not the preset folder, so a first save starts without it.
    qbtest::TemporaryFolder home;
    platform::Ref<Sampler> sampler = platform::make<Sampler>();
    platform::Ref<QBSamplerPresetCollection> user =
        platform::make<QBSamplerPresetCollection>(home.pathOf("Documents/.corvandine/Sampler Presets"), false);
};

TEST_F(PresetTest, SavedPresetsTakeTheFirstFreeNumberAndDeletingFreesIt)
{
    const auto first = user->addPresetWithCurrentConfiguration(*sampler);
    const auto second = user->addPresetWithCurrentConfiguration(*sampler);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->filename(), "Preset 1.plist");
    EXPECT_EQ(second->filename(), "Preset 2.plist");
    // Deleting through the preset also takes it out of its collection, which is why deletePreset
    // finds nothing to delete two lines on.
    EXPECT_TRUE(first->deleteItem());
    EXPECT_FALSE(FileManager::exists(first->path()));
    EXPECT_FALSE(user->deletePreset(*first));   // no longer listed
    const auto third = user->addPresetWithCurrentConfiguration(*sampler);
    ASSERT_TRUE(third);
    // Number 1 is free again and is used before 3. The new preset still goes to the end of the
    // list, so "Preset 2" stands before "Preset 1".
    EXPECT_EQ(third->filename(), "Preset 1.plist");
    EXPECT_EQ(names(*user), (std::vector<std::string>{"Preset 2", "Preset 1"}));
}

TEST_F(PresetTest, SavingAndDeletingTellObserversTheIndexOfTheEntry)
{
    // The list is read once before observing, so that the notices below come from the saves and
    // the deletion and not from a first load.
    user->presets();
    struct Notice {
        std::string key;
        platform::ChangeKind kind;
        std::vector<std::size_t> indexes;
    };
    std::vector<Notice> notices;
    // Keeps the observations for the whole test. It is declared after notices, which the callbacks
    // write to, and so is destroyed first.
    std::vector<platform::Observation> observations;
    // The callback copies key, a pointer to a string literal, so it stays valid after the loop.
    for (const char* key : {"presets", "enabledPresets"})
        observations.push_back(user->observe(key, platform::Observe::newValue, [&notices, key](const platform::Change& change) {
            notices.push_back({key, change.kind, change.indexes});
        }));
    const auto first = user->addPresetWithCurrentConfiguration(*sampler);
    const auto second = user->addPresetWithCurrentConfiguration(*sampler);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(user->deletePreset(*first));
    // Both keys write into one vector; this picks out the notices of "presets" in the order they
    // came.
    const auto presetNotices = [&] {
        std::vector<std::pair<platform::ChangeKind, std::vector<std::size_t>>> found;
        for (const Notice& notice : notices)
            if (notice.key == "presets") found.emplace_back(notice.kind, notice.indexes);
        return found;
    }();
    using Kind = platform::ChangeKind;
    // The saves are told at places 0 and 1, where they were appended, and the deletion of the
    // first at 0, its place before it went.
    EXPECT_EQ(presetNotices, (std::vector<std::pair<Kind, std::vector<std::size_t>>>{
                                 {Kind::insertion, {0}}, {Kind::insertion, {1}}, {Kind::removal, {0}}}));
    // The offered list follows every change of the list.
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [](const Notice& n) { return n.key == "enabledPresets"; }), 3);
    EXPECT_EQ(user->enabledPresets().size(), 1u);
}

TEST_F(PresetTest, TheBuiltInCollectionIsReadOnly)
{
    // The built-in collection comes first and the user's second, as the last check confirms.
    auto builtIn = QBSamplerPresetLibrary::sharedLibrary()->collections().front();
    ASSERT_TRUE(builtIn->isBuiltIn());
    ASSERT_FALSE(builtIn->presets().empty());
    const auto essentials = builtIn->presets().front();
    EXPECT_EQ(essentials->name(), "Essentials");
    // Each way of changing it is refused: saving gives null, deleting and validating give false,
    // and setName leaves the name and the file alone.
    EXPECT_EQ(builtIn->addPresetWithCurrentConfiguration(*sampler), nullptr);
    EXPECT_FALSE(essentials->deleteItem());
    EXPECT_FALSE(essentials->validateName("Mine"));
    essentials->setName("Mine");
    EXPECT_TRUE(FileManager::exists(essentials->path()));
    EXPECT_EQ(essentials->name(), "Essentials");
    EXPECT_FALSE(QBSamplerPresetLibrary::sharedLibrary()->collections()[1]->isBuiltIn());
}

TEST_F(PresetTest, UserFilesKeepTheirNumbersAndCapitalExtensionsAreNoPresets)
{
    const std::string folder = home.pathOf("Documents/.corvandine/Sampler Presets");
    // The files are written before the collection is first read. Empty dictionaries will do, as
    // listing goes by file name.
    FileManager::createFolder(folder);
    writePreset(folder + "/1 Essentials.plist", {});
    writePreset(folder + "/10 Later.plist", {});
    writePreset(folder + "/2 Sooner.plist", {});
    writePreset(folder + "/Loud.PLIST", {});
    // Order is by the number's value, so 2 precedes 10. The user's own leading numbers stay in the
    // names, and Loud.PLIST is left out for its capital extension.
    EXPECT_EQ(names(*user), (std::vector<std::string>{"1 Essentials", "2 Sooner", "10 Later"}));
}

TEST_F(PresetTest, ApplyingFillsTheListedPadsAndNamesThePreset)
{
    // Six pads are filled beforehand to show which ones a shorter preset leaves alone.
    for (std::int32_t pad = 1; pad <= 6; ++pad) sampler->playerNumber(pad)->setFilePath(sample("keep" + std::to_string(pad) + ".wav"));
    const std::string path = home.pathOf("Four.plist");
    // Entry n belongs to pad n + 1. Four paths reach pads 1 to 4, so pad 5 keeps keep5.wav; two
    // colours reach pads 1 and 2, so pad 3 stays at 0.
    writePreset(path, {{"paths", ValueArray{sample("a.wav"), sample("b.wav"), "", sample("d.wav")}},
                       {"colors", ValueArray{4, 5}}});
    QBSamplerPreset(path).applyToSampler(*sampler);
    EXPECT_EQ(sampler->playerNumber(1)->filePath(), documents() + "/a.wav");
    EXPECT_EQ(sampler->playerNumber(4)->filePath(), documents() + "/d.wav");
    EXPECT_FALSE(sampler->playerNumber(3)->fileURL().isValid());   // "" empties the pad
    EXPECT_EQ(sampler->playerNumber(5)->filePath(), documents() + "/keep5.wav");
    EXPECT_EQ(sampler->playerNumber(1)->colorIndex(), 4);
    EXPECT_EQ(sampler->playerNumber(2)->colorIndex(), 5);
    EXPECT_EQ(sampler->playerNumber(3)->colorIndex(), 0);
    // The sampler takes the preset's name from the file name without its extension.
    EXPECT_EQ(sampler->presetName(), "Four");
    // Changing a pad by hand means the sampler no longer matches the preset, so its name is
    // cleared.
    sampler->playerNumber(1)->setColorIndex(9);
    EXPECT_EQ(sampler->presetName(), "");
}

TEST_F(PresetTest, TakingThePadsWritesEveryPadInPlaceAndReadsBackTheSame)
{
    sampler->playerNumber(2)->setFilePath(sample("two.wav"));
    sampler->playerNumber(2)->setColorIndex(3);
    const auto preset = user->addPresetWithCurrentConfiguration(*sampler);
    ASSERT_TRUE(preset);
    const auto contents = platform::PropertyList::readFile(preset->path());
    ASSERT_TRUE(contents);
    const ValueArray paths = (*contents)["paths"].asArray();
    // All twelve pads are written, empty ones as empty strings, so that a pad's place in the array
    // gives its number: pad 2 is entry 1.
    ASSERT_EQ(paths.size(), 12u);
    EXPECT_EQ(paths[0].asString(), "");
    EXPECT_EQ(paths[1].asString(), documents() + "/two.wav");
    // A second sampler with pad 1 in use shows that a saved empty entry clears a pad, where an
    // entry missing from a shorter list would leave it.
    auto other = platform::make<Sampler>();
    other->playerNumber(1)->setFilePath(sample("old.wav"));
    preset->applyToSampler(*other);
    EXPECT_FALSE(other->playerNumber(1)->fileURL().isValid());
    EXPECT_EQ(other->playerNumber(2)->filePath(), documents() + "/two.wav");
    EXPECT_EQ(other->playerNumber(2)->colorIndex(), 3);
}

// An unusable path and colour for one pad. padChanges tells whether the path empties the pad or
// leaves its file.
struct BadEntryCase {
    const char* name;
    Value path;
    Value color;
    bool padChanges;
};

class PresetBadEntryTest : public PresetTest, public ::testing::WithParamInterface<BadEntryCase> {};

TEST_P(PresetBadEntryTest, LeavesThePadWithoutAForeignFile)
{
    const BadEntryCase& c = GetParam();
    const std::string kept = sample("kept.wav");
    // The pad starts with a file and colour 2, so that both emptying and keeping can be told apart
    // from an untouched sampler.
    sampler->playerNumber(1)->setFilePath(kept);
    sampler->playerNumber(1)->setColorIndex(2);
    const std::string path = home.pathOf("Bad.plist");
    writePreset(path, {{"paths", ValueArray{c.path}}, {"colors", ValueArray{c.color}}});
    // Starts capturing before the preset is applied, on this thread alone, so warnings from other
    // threads do not disturb the count.
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    QBSamplerPreset(path).applyToSampler(*sampler);
    const SamplePlayer& pad = *sampler->playerNumber(1);
    if (c.padChanges) EXPECT_FALSE(pad.fileURL().isValid());
    else EXPECT_EQ(pad.fileURL().path(), kept);
    // The colour stays in each case, as no entry is a whole number. The two warnings are one for
    // the path and one for the colour.
    EXPECT_EQ(pad.colorIndex(), 2);
    EXPECT_EQ(log.count("Warning: "), 2u);
}

// A string path that leads outside the allowed places empties the pad, while a value that is not a
// string leaves it as it was. The colours tried are a string, a fraction and an array.
INSTANTIATE_TEST_SUITE_P(
    Entries, PresetBadEntryTest,
    ::testing::Values(BadEntryCase{"RelativeOutOfTheBundle", Value("../../etc/passwd"), Value("red"), true},
                      BadEntryCase{"AbsoluteElsewhere", Value("/etc/hosts"), Value(1.5), true},
                      BadEntryCase{"NumberForAPath", Value(7), Value(ValueArray{}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetTest, RenamingMovesAUserPresetAndValidationRefusesTakenNames)
{
    const auto preset = user->addPresetWithCurrentConfiguration(*sampler);
    const auto other = user->addPresetWithCurrentConfiguration(*sampler);
    ASSERT_TRUE(preset && other);
    // A marker name, checked at the end, shows that renaming a preset does not touch the sampler.
    sampler->setPresetName("Unchanged");
    EXPECT_FALSE(preset->validateName(""));
    // "Preset 2" belongs to the other preset and is refused; "Preset 1" is this preset's own name
    // and is accepted.
    EXPECT_FALSE(preset->validateName("Preset 2"));
    EXPECT_TRUE(preset->validateName("Preset 1"));
    preset->setName("Party/Mix");
    EXPECT_EQ(preset->filename(), "Party-Mix.plist");
    EXPECT_TRUE(FileManager::exists(preset->path()));
    // setName returns nothing, so a refused name shows in the file name staying "Party-Mix.plist".
    preset->setName("Preset 2");   // taken
    EXPECT_EQ(preset->filename(), "Party-Mix.plist");
    EXPECT_EQ(sampler->presetName(), "Unchanged");
}

TEST_F(PresetTest, TheTitleIsReadFromHtmlOnFirstRequest)
{
    const std::string path = home.pathOf("Titled.plist");
    writePreset(path, {{"imageName", "essentials"},
                       {"attributedName", "<html><body><b>Big</b> <img src=\"http://127.0.0.1:9/x.png\">Room</body></html>"}});
    // The preset is kept in a variable because the title is asked for twice; the second request
    // must give the same title as the first.
    QBSamplerPreset preset(path);
    EXPECT_EQ(preset.imageName(), "essentials");
    const auto title = preset.attributedName();
    ASSERT_TRUE(title);
    EXPECT_NE(title->string().find("Big"), std::string::npos);
    EXPECT_EQ(preset.attributedName(), title);
    // A preset whose file does not exist can still be made, and its title is null.
    EXPECT_EQ(QBSamplerPreset(home.pathOf("missing.plist")).attributedName(), nullptr);
}

}  // namespace
