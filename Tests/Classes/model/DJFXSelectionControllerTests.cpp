#include "Classes/model/DJFXSelectionController.h"

#include "Classes/decks/Turntable.h"
#include "Classes/effects/FX.h"
#include "Classes/effects/QBFXContainer.h"
#include "Classes/model/DJModel.h"
#include "Classes/model/DJTDefaults.h"
#include "Platform/Audio/StreamFormat.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::Value;

/// One run of the program: settings over a real preferences file with the factory values, a
/// model with its two decks and the controller started over them.
struct Launch {
    explicit Launch(const std::string& path)
        : defaults(platform::make<platform::Defaults>(path)), model(platform::make<DJModel>())
    {
        DJTDefaults::registerDefaultsIn(*defaults, "");
        model->init();
        controller = platform::make<DJFXSelectionController>(*model, *defaults);
    }
    ~Launch()
    {
        controller = nullptr;
        EXPECT_TRUE(defaults->synchronize());
    }
    FX& slot(int deck, int number) const { return *model->turntableNumber(deck)->fxNumber(number); }
    void switchMode(bool video) const { controller->viewModeChanged(Value(video), Value(!video)); }

    platform::Ref<platform::Defaults> defaults;
    platform::Ref<DJModel> model;
    platform::Ref<DJFXSelectionController> controller;
};

struct DJFXSelectionControllerTest : ::testing::Test {
    ~DJFXSelectionControllerTest() override { driver.runUntilIdle(); }
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    qbtest::TemporaryFolder folder;
    const std::string path = folder.pathOf("Library/Preferences/settings.plist");
};

TEST_F(DJFXSelectionControllerTest, FreshInstallRestoresTheFactoryChoicesAtStart)
{
    const Launch launch(path);
    for (int deck : {1, 2}) {
        EXPECT_EQ(launch.slot(deck, 1).type(), "BCDelay");
        EXPECT_EQ(launch.slot(deck, 2).type(), "BCDelay");  // the deck itself starts with a flanger
        EXPECT_EQ(launch.slot(deck, 3).type(), "SVTempoGate");
        for (int number : {1, 2, 3}) EXPECT_EQ(launch.slot(deck, number).typeSource(), FX::kTypeSourcePack);
    }
    EXPECT_EQ(launch.slot(1, 4).type(), "");
}

TEST_F(DJFXSelectionControllerTest, VideoModeTakesItsOwnChoicesAndLeavesFx3WithoutOne)
{
    const Launch launch(path);
    launch.switchMode(true);
    EXPECT_EQ(launch.slot(1, 1).type(), "QBEcho");
    EXPECT_EQ(launch.slot(2, 2).type(), "Crush");
    EXPECT_EQ(launch.slot(2, 3).type(), "SVTempoGate");
    EXPECT_TRUE(launch.defaults->objectForKey("ZADevoridiz2VideoFX3Type").isNone());  // nothing read, nothing saved
    EXPECT_EQ(launch.defaults->stringForKey("ZADevoridiz1AudioFX1Type"), "BCDelay");
}

TEST_F(DJFXSelectionControllerTest, ASlotInUseKeepsItsEffectThroughAModeChange)
{
    const Launch launch(path);
    launch.slot(1, 1).setType("BCPhaser");
    launch.slot(1, 1).setEnabled(true);
    launch.switchMode(true);
    EXPECT_EQ(launch.slot(1, 1).type(), "BCPhaser");
    EXPECT_EQ(launch.slot(1, 2).type(), "Crush");
    EXPECT_EQ(launch.defaults->stringForKey("ZADevoridiz1VideoFX1Type"), "QBEcho");
}

TEST_F(DJFXSelectionControllerTest, ChoicesAreKeptPerModeAndComeBackWithTheMode)
{
    const Launch launch(path);
    launch.switchMode(true);
    launch.slot(2, 1).setTypeSource(FX::kTypeSourceFavorites);
    launch.slot(2, 1).setType("BCFlanger");
    EXPECT_EQ(launch.defaults->stringForKey("ZADevoridiz2VideoFX1Type"), "BCFlanger");
    EXPECT_EQ(launch.defaults->integerForKey("ZADevoridiz2VideoFX1TypeSource"), FX::kTypeSourceFavorites);
    EXPECT_EQ(launch.defaults->stringForKey("ZADevoridiz2AudioFX1Type"), "BCDelay");

    launch.switchMode(false);
    EXPECT_EQ(launch.slot(2, 1).type(), "BCDelay");
    EXPECT_EQ(launch.slot(2, 1).typeSource(), FX::kTypeSourcePack);
    launch.switchMode(true);
    EXPECT_EQ(launch.slot(2, 1).type(), "BCFlanger");
    EXPECT_EQ(launch.slot(2, 1).typeSource(), FX::kTypeSourceFavorites);
}

TEST_F(DJFXSelectionControllerTest, NoTypeRemovesBothKeysSoTheFactoryChoiceReturns)
{
    const Launch launch(path);
    launch.slot(1, 3).setType("BCPhaser");
    launch.slot(1, 3).setType("");
    EXPECT_TRUE(launch.defaults->dictionaryRepresentation().count("ZADevoridiz1AudioFX3TypeSource") == 0);
    EXPECT_EQ(launch.defaults->stringForKey("ZADevoridiz1AudioFX3Type"), "SVTempoGate");  // the factory value shows
    launch.switchMode(true);
    launch.switchMode(false);
    EXPECT_EQ(launch.slot(1, 3).type(), "SVTempoGate");
}

TEST_F(DJFXSelectionControllerTest, TheOptionalSlotIsNeverSavedOrRestored)
{
    const Launch launch(path);
    const auto before = launch.defaults->dictionaryRepresentation();
    launch.slot(1, 4).setType("BCPhaser");
    EXPECT_EQ(launch.defaults->dictionaryRepresentation(), before);
    launch.switchMode(true);
    EXPECT_EQ(launch.slot(1, 4).type(), "BCPhaser");
}

TEST_F(DJFXSelectionControllerTest, AnUnchangedModeRestoresNothing)
{
    const Launch launch(path);
    launch.defaults->setObjectForKey(Value("BCPhaser"), "ZADevoridiz1AudioFX1Type");
    launch.controller->viewModeChanged(Value(false), Value(false));
    EXPECT_EQ(launch.slot(1, 1).type(), "BCDelay");
}

TEST_F(DJFXSelectionControllerTest, ChoicesComeBackAfterARestart)
{
    {
        const Launch first(path);
        first.slot(2, 2).setTypeSource(FX::kTypeSourceFavorites);
        first.slot(2, 2).setType("SVSampleRateReducer");
        first.slot(1, 3).setType("BCHighPassFilter");
    }
    const Launch second(path);
    EXPECT_EQ(second.slot(2, 2).type(), "SVSampleRateReducer");
    EXPECT_EQ(second.slot(2, 2).typeSource(), FX::kTypeSourceFavorites);
    EXPECT_EQ(second.slot(1, 3).type(), "BCHighPassFilter");
    EXPECT_EQ(second.slot(1, 1).type(), "BCDelay");
}

TEST_F(DJFXSelectionControllerTest, AStoredValueThatIsNoTextLeavesTheSlotAlone)
{
    {
        const Launch first(path);
        first.defaults->setObjectForKey(Value(42), "ZADevoridiz1AudioFX2Type");
        first.defaults->setObjectForKey(Value(platform::ValueArray{Value("BCPhaser")}), "ZADevoridiz2AudioFX1Type");
    }
    const Launch second(path);
    EXPECT_EQ(second.slot(1, 2).type(), "BCFlanger");  // as the deck made it
    EXPECT_EQ(second.slot(2, 1).type(), "BCDelay");
}

struct StoredNameCase {
    const char* stored;
    bool builds;
};

class DJFXSelectionControllerStoredNameTest : public DJFXSelectionControllerTest,
                                              public ::testing::WithParamInterface<StoredNameCase> {};

TEST_P(DJFXSelectionControllerStoredNameTest, OnlyWrapperClassesAndLegacyNamesFillTheDeckSlot)
{
    {
        const Launch first(path);
        first.defaults->setObjectForKey(Value(GetParam().stored), "ZADevoridiz1AudioFX1Type");
    }
    const Launch second(path);
    EXPECT_EQ(second.slot(1, 1).type(), GetParam().stored);
    // The deck's container follows the slot's type as the audio binding does.
    const auto container = platform::make<QBFXContainer>(platform::StreamFormat::render(2), 512);
    const platform::LogCapture log;
    const platform::Observation binding = second.slot(1, 1).observe(
        "type", platform::Observe::newValue | platform::Observe::initial,
        [&](const platform::Change& change) { container->setFx1Type(change.newValue.toString()); });
    EXPECT_EQ(container->fx1() != nullptr, GetParam().builds);
    EXPECT_EQ(log.contains(std::string("Failed to initialize FX: ") + GetParam().stored), !GetParam().builds);
}

INSTANTIATE_TEST_SUITE_P(Table, DJFXSelectionControllerStoredNameTest,
                         ::testing::Values(StoredNameCase{"BCPhaser", true}, StoredNameCase{"QBEcho", true},
                                           StoredNameCase{"Crush", true}, StoredNameCase{"QBFilter", false},
                                           StoredNameCase{"FX", false}, StoredNameCase{"../../bin/sh", false},
                                           StoredNameCase{"DJFXSelectionController", false}));

struct SlotPathCase {
    const char* keyPath;
    int slot;  // 0: none
};

class DJFXSelectionControllerSlotTest : public DJFXSelectionControllerTest,
                                        public ::testing::WithParamInterface<SlotPathCase> {};

TEST_P(DJFXSelectionControllerSlotTest, FindsTheSlotThatBeginsTheKeyPath)
{
    const Launch launch(path);
    Turntable& deck = *launch.model->turntable1();
    const platform::Ref<FX> found = DJFXSelectionController::fxForKeyPath(GetParam().keyPath, deck);
    if (GetParam().slot == 0) EXPECT_FALSE(found);
    else EXPECT_EQ(found.get(), deck.fxNumber(GetParam().slot).get());
}

INSTANTIATE_TEST_SUITE_P(Table, DJFXSelectionControllerSlotTest,
                         ::testing::Values(SlotPathCase{"fx1.type", 1}, SlotPathCase{"fx2", 2},
                                           SlotPathCase{"fx3.enabled", 3}, SlotPathCase{"optionalFx.type", 0},
                                           SlotPathCase{"fx4.type", 0}, SlotPathCase{"", 0},
                                           SlotPathCase{"fx10.type", 0}));

TEST(DJFXSelectionControllerKeyTest, KeysNameDeckModeAndSlot)
{
    EXPECT_EQ(DJFXSelectionController::typeKey(1, false, "fx1"), "ZADevoridiz1AudioFX1Type");
    EXPECT_EQ(DJFXSelectionController::typeSourceKey(2, true, "fx3"), "ZADevoridiz2VideoFX3TypeSource");
}

}  // namespace
