/*
 * Checks the factory settings registered into a settings store: their values and kinds, how a
 * stored value hides one, and that registering leaves nothing in the store's file. The main
 * fixture writes a small sampler preset and registers from it, so the pad settings come from known
 * data. The remaining tests need no store: they build the factory dictionary under a chosen core
 * count, or look at the path of the built-in preset.
 */
#include "Classes/model/DJTDefaults.h"

#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DeviceProfile.h"
#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DJTDefaultsTest : public ::testing::Test {
protected:
    DJTDefaultsTest()
    {
        // Position in these lists decides the pad: the second path is expected under
        // DJSampleNameForPlayer2 and the first colour, 1, under DJSampleColorForPlayer1.
        const platform::ValueDictionary preset{{"paths", platform::ValueArray{"Samples/Kick.m4a", "Samples/Clap.m4a"}},
                                               {"colors", platform::ValueArray{1, 2}}};
        platform::PropertyList::writeFile(preset, presetPath, platform::PropertyList::Format::xml);
        DJTDefaults::registerDefaultsIn(store, presetPath);
    }

    qbtest::TemporaryFolder folder;
    // The preset holds no name entry. DJSamplePresetName is expected to be "Essentials", which is
    // this file name without its leading number and extension.
    std::string presetPath = folder.pathOf("1 Essentials.plist");
    platform::Defaults store{folder.pathOf("Preferences/test.plist")};
};

struct FactoryCase {
    const char* key;
    platform::Value value;
};

class DJTDefaultsValueTest : public DJTDefaultsTest, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(DJTDefaultsValueTest, GivesTheFactoryValueWithNothingStored)
{
    const platform::Value value = store.objectForKey(GetParam().key);
    EXPECT_EQ(value, GetParam().value) << GetParam().key << " is " << value.description();
    // The kind is checked on its own, so the type of a literal in the table counts as well as its
    // number, even where == would accept another kind.
    EXPECT_EQ(value.kind(), GetParam().value.kind()) << GetParam().key;
}

// In the effect keys the first number is the deck and the second the slot:
// ZADevoridiz4AudioFX2Type is audio slot 2 of deck 4.
INSTANTIATE_TEST_SUITE_P(
    Table, DJTDefaultsValueTest,
    ::testing::Values(FactoryCase{"DJRecordingFileType", 4}, FactoryCase{"DJTempoSliderRange", 0.1},
                      FactoryCase{"ZADevoridizStopDelayEnabled", true}, FactoryCase{"ZADevoridizStopDelay", 0.6},
                      FactoryCase{"DJRotaryKnobTrackingStyle", 1}, FactoryCase{"DJAutomaticCrossfadeDuration", 3.0f},
                      FactoryCase{"DJTransitionName", "DJTransition"},
                      FactoryCase{"DJAutomixTransitionName", "DJRandomTransition"},
                      FactoryCase{"DJAutomixMaxPlayTimeAllowed", 180.0f}, FactoryCase{"DJAutoGainReferenceVolume", 94.0f},
                      FactoryCase{"DJEchoBeatInterval", 0.5f}, FactoryCase{"DJiPhoneRequiresPassword", false},
                      FactoryCase{"DJTPreCueingVolume", 1.0f}, FactoryCase{"DJRecordingType", 0},
                      FactoryCase{"VJVideoCrossfadeModeSeparate", false},
                      FactoryCase{"DJVisualizerTypeDeck1", "QBParticleGenerator1"},
                      FactoryCase{"DJVisualizerTypeDeck2", "QBRotatingShape"}, FactoryCase{"DJKeyDetectorEnabled", true},
                      FactoryCase{"DJSortKeysInCircleOfFifth", true}, FactoryCase{"QBQueueRemoveTrackWhenPlayed", true},
                      FactoryCase{"DJViewMode", platform::Value(std::uint64_t{1})},
                      FactoryCase{"ZADevoridiz1AudioFX3Type", "SVTempoGate"},
                      FactoryCase{"ZADevoridiz3AudioFX1Type", "BCDelay"},
                      FactoryCase{"ZADevoridiz4AudioFX2Type", "BCDelay"},
                      FactoryCase{"ZADevoridiz4AudioFX3Type", "SVTempoGate"},
                      FactoryCase{"ZADevoridiz2VideoFX1Type", "QBEcho"}, FactoryCase{"ZADevoridiz2VideoFX2Type", "Crush"},
                      FactoryCase{"DJSampleNameForPlayer2", "Samples/Clap.m4a"},
                      FactoryCase{"DJSampleColorForPlayer1", 1LL}, FactoryCase{"DJSamplePresetName", "Essentials"}));

// Stored and registered values are separate layers: storing 2 hides the registered 4, and removing
// the key takes away only the 2.
TEST_F(DJTDefaultsTest, AStoredValueWinsAndRemovingItBringsTheFactoryValueBack)
{
    store.setIntegerForKey(2, "DJRecordingFileType");
    EXPECT_EQ(store.integerForKey("DJRecordingFileType"), 2);
    store.removeObjectForKey("DJRecordingFileType");
    EXPECT_EQ(store.integerForKey("DJRecordingFileType"), 4);
}

// An absent slot has no key at all, not an empty value. The last key covers the other limit: deck
// 1 has video slots, but no third one.
TEST_F(DJTDefaultsTest, DecksThreeAndFourHaveNoVideoSlots)
{
    for (const char* key : {"ZADevoridiz3VideoFX1Type", "ZADevoridiz3VideoFX2Type", "ZADevoridiz4VideoFX1Type",
                            "ZADevoridiz4VideoFX2Type", "ZADevoridiz1VideoFX3Type"})
        EXPECT_TRUE(store.objectForKey(key).isNone()) << key;
}

TEST_F(DJTDefaultsTest, NoPasswordIsKeptInTheSettings)
{
    EXPECT_TRUE(store.objectForKey("DJiPhonePassword").isNone());
}

TEST_F(DJTDefaultsTest, RegistersEveryKeyOnceAndStoresNothing)
{
    const platform::ValueDictionary values = DJTDefaults::factoryValues(presetPath);
    // 66 settings, 16 effect slots, two pads with colours and the preset's name
    EXPECT_EQ(values.size(), 66u + 16u + 5u);
    EXPECT_EQ(store.dictionaryRepresentation(), values);
    EXPECT_TRUE(store.synchronize());
    // A second store on the same path, with nothing registered in it, sees only what synchronize
    // wrote. Finding no value there shows that the factory values stay in memory.
    platform::Defaults reread(store.path());
    EXPECT_TRUE(reread.objectForKey("DJRecordingFileType").isNone());
}

struct CoverCase {
    unsigned cores;
    bool shown;
};

class DJTDefaultsCoverArtworkTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(DJTDefaultsCoverArtworkTest, ShowsCoverArtworkOnlyWithTwoOrMoreCores)
{
    platform::DeviceProfile profile = platform::DeviceProfile::desktopDefault();
    profile.coreCount = GetParam().cores;
    // The override has to be a named local: it must still be in force when factoryValues reads the
    // core count below.
    const platform::DeviceProfileOverride device(profile);
    // There is no preset to read at this path, and the cover setting must come out all the same.
    EXPECT_EQ(DJTDefaults::factoryValues("/nonexistent.plist")["VQMediaShowSongCoverArtwork"],
              platform::Value(GetParam().shown));
}

// One and two cores are the two sides of the limit; eight shows that it stays on above it.
INSTANTIATE_TEST_SUITE_P(Table, DJTDefaultsCoverArtworkTest,
                         ::testing::Values(CoverCase{1, false}, CoverCase{2, true}, CoverCase{8, true}));

TEST(DJTDefaultsPathTest, TheBuiltInPresetLivesInTheBundlesSamplerPresets)
{
    const std::string path = DJTDefaults::builtInSamplerPresetPath();
    // Only the end of the path is compared, because the bundle's own folder depends on where the
    // test runs.
    EXPECT_TRUE(path.ends_with("/Sampler Presets/1 Essentials.plist")) << path;
}

}  // namespace
