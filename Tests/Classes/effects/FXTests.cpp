/*
 * Tests an effect slot: its defaults, how it steps through a pack or the favourites, how it maps
 * types to indexes, and which changes it announces to observers. Setting a type announces it at
 * once, but the parameter, wet/dry and enabled values are sent again only on a later run loop
 * pass. Tests therefore call runUntilIdle() on the driver, first to drain what the setup queued
 * and then to let the re-send under test happen. The pack manager and the stored favourites are
 * shared by the whole process, so the fixture resets the favourites around each test.
 */
#include "Classes/effects/FX.h"

#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXPackManager.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/Observation.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Value;

/// A slot on the shared pack manager, with the favourites cleared before and after, and the
/// main run loop on a manual clock for the deferred re-send.
struct FXTest : ::testing::Test {
    FXTest() { clearFavorites(); }
    ~FXTest() override
    {
        // Runs what is still queued while the slot and the driver exist, so no re-send is left on
        // the shared main run loop for the next test.
        driver.runUntilIdle();
        clearFavorites();
    }
    static void clearFavorites()
    {
        platform::Defaults::standard().removeObjectForKey(FXPackManager::kFavoritesDefaultsKey);
    }
    static void setFavorites(const std::vector<std::string>& types)
    {
        FXPackManager::sharedInstance().setFavoriteTypes(types);
    }
    // Declared before the slot, so it is destroyed after it.
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    platform::Ref<FX> slot = platform::make<FX>();
};

TEST_F(FXTest, NewSlotIsOffAndFullyWet)
{
    EXPECT_FALSE(slot->enabled());
    EXPECT_EQ(slot->type(), "");
    EXPECT_EQ(slot->typeSource(), FX::kTypeSourcePack);
    EXPECT_FLOAT_EQ(slot->wetDryValue(), 1.0f);
    EXPECT_FLOAT_EQ(slot->parameterValue(), 0.0f);
}

TEST_F(FXTest, EnabledIsObservableByEitherName)
{
    int notices = 0;
    const platform::Observation observation =
        slot->observe("enabled", platform::Observe::newValue, [&](const platform::Change&) { ++notices; });
    // The write uses the other name, isEnabled, while the observer listens on enabled. Exactly one
    // notice shows that both names lead to one property and that a write is not announced twice.
    slot->setValueForKey(Value(true), "isEnabled");
    EXPECT_TRUE(slot->enabled());
    EXPECT_EQ(notices, 1);
}

struct StepCase {
    const char* name;
    std::vector<std::string> favorites;  // empty: step through the pack
    // Type set before the step. It may be empty or lie outside the list being stepped through.
    std::string start;
    // True steps with nextType(), false with prevType().
    bool forward;
    std::string expected;
};

// FXTest already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FXStepTest : public FXTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FXStepTest, StepsThroughTheListAndWrapsAround)
{
    const StepCase& step = GetParam();
    // With no favourites in the case, the slot keeps its initial type source, the pack.
    if (!step.favorites.empty()) {
        setFavorites(step.favorites);
        slot->setTypeSource(FX::kTypeSourceFavorites);
    }
    slot->setType(step.start);
    if (step.forward) slot->nextType();
    else slot->prevType();
    EXPECT_EQ(slot->type(), step.expected);
}

// The pack order behind these rows is BCDelay 0, BCFlanger 1, BCPhaser 2, SVSampleRateReducer 3,
// SVTempoGate 4. Next from 4 wraps to 0, and previous from 0 wraps to 4. A start that is not in
// the list goes to the first entry in both directions, so previous does not land on the last one.
// Changing the pack's members or their order means updating this table.
INSTANTIATE_TEST_SUITE_P(
    Table, FXStepTest,
    ::testing::Values(StepCase{"PackNext", {}, "BCFlanger", true, "BCPhaser"},
                      StepCase{"PackNextWrapsToFirst", {}, "SVTempoGate", true, "BCDelay"},
                      StepCase{"PackPrevWrapsToLast", {}, "BCDelay", false, "SVTempoGate"},
                      StepCase{"PackPrev", {}, "BCPhaser", false, "BCFlanger"},
                      StepCase{"TypeInNoPackNextTakesFirst", {}, "SBReactor", true, "BCDelay"},
                      StepCase{"TypeInNoPackPrevTakesFirst", {}, "SBReactor", false, "BCDelay"},
                      StepCase{"NoTypeNextTakesFirst", {}, "", true, "BCDelay"},
                      StepCase{"FavoritesNextWraps", {"BCPhaser", "SVTempoGate"}, "SVTempoGate", true, "BCPhaser"},
                      StepCase{"FavoritesPrevWraps", {"BCPhaser", "SVTempoGate"}, "BCPhaser", false, "SVTempoGate"},
                      StepCase{"FavoritesFromOutsideTakesFirst", {"BCPhaser", "SVTempoGate"}, "BCDelay", true,
                               "BCPhaser"},
                      StepCase{"OneFavoriteStaysPut", {"BCPhaser"}, "BCPhaser", false, "BCPhaser"}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(FXTest, SteppingThroughEmptyFavoritesKeepsTheType)
{
    slot->setType("BCFlanger");
    slot->setTypeSource(FX::kTypeSourceFavorites);
    int notices = 0;
    const platform::Observation observation =
        slot->observe("type", platform::Observe::newValue, [&](const platform::Change&) { ++notices; });
    slot->nextType();
    slot->prevType();
    // With no entries there is nothing to reduce the index 2 into, so the call must leave the type
    // alone and send no notice.
    slot->setTypeIndex(2);
    EXPECT_EQ(slot->type(), "BCFlanger");
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(slot->typeIndex(), FX::kNotFound);
}

struct IndexCase {
    std::uint64_t index;
    std::string expected;
};

class FXTypeIndexTest : public FXTest, public ::testing::WithParamInterface<IndexCase> {};

// Starts from BCPhaser, at index 2, so that the rows expecting another type also prove that the
// type changed.
TEST_P(FXTypeIndexTest, NormalisesTheIndexIntoThePack)
{
    slot->setType("BCPhaser");
    slot->setTypeIndex(GetParam().index);
    EXPECT_EQ(slot->type(), GetParam().expected);
}

// The pack has five types, so index 7 becomes 7 - 5 = 2, BCPhaser. The value with all bits set
// counts as -1 and wraps to the last type, index 4; a plain unsigned remainder would give 0,
// because 2^64 - 1 is divisible by 5. kNotFound and its two neighbours must all give the first
// type.
INSTANTIATE_TEST_SUITE_P(Table, FXTypeIndexTest,
                         ::testing::Values(IndexCase{0, "BCDelay"}, IndexCase{4, "SVTempoGate"},
                                           IndexCase{7, "BCPhaser"}, IndexCase{FX::kNotFound - 1, "BCDelay"},
                                           IndexCase{FX::kNotFound, "BCDelay"}, IndexCase{FX::kNotFound + 1, "BCDelay"},
                                           IndexCase{~std::uint64_t{0}, "SVTempoGate"}));

TEST_F(FXTest, PackOfATypeInThePackAndOfOneOutside)
{
    const auto& packs = FXPackManager::sharedInstance().availablePacks();
    // An ASSERT, because packs[0] is read below. The expected indexes also rely on there being a
    // single pack.
    ASSERT_EQ(packs.size(), 1u);
    slot->setType("SVSampleRateReducer");
    EXPECT_EQ(slot->packIndex(), 0u);
    EXPECT_EQ(slot->pack().get(), packs[0].get());
    EXPECT_EQ(slot->typeIndexInPack(), 3u);
    EXPECT_EQ(slot->typeIndex(), 3u);

    slot->setType("QBEcho");
    EXPECT_EQ(slot->packIndex(), FX::kNotFound);
    // A type outside the packs still reports the first pack from pack(), although packIndex() says
    // kNotFound. Callers must use packIndex() to learn whether the type really belongs to it.
    EXPECT_EQ(slot->pack().get(), packs[0].get());
    EXPECT_EQ(slot->typeIndexInPack(), FX::kNotFound);
    EXPECT_EQ(slot->typeIndex(), FX::kNotFound);

    slot->setType("");
    EXPECT_EQ(slot->packIndex(), FX::kNotFound);
    EXPECT_EQ(slot->typeIndex(), FX::kNotFound);
}

TEST_F(FXTest, ChoosingAnotherPackTakesItsFirstTypeAndTheCurrentPackChangesNothing)
{
    slot->setType("BCPhaser");
    // BCPhaser is not the first type of its pack, so a slot that took the first type here as well
    // would end up on BCDelay.
    slot->setPack(slot->pack());
    EXPECT_EQ(slot->type(), "BCPhaser");
    slot->setPack(FXPack::packWithName("Other", "pack-other", 1, {"BCHighPassFilter", "BCLowPassFilter"}));
    EXPECT_EQ(slot->type(), "BCHighPassFilter");
    // An empty pack has no first type to take, so the previous type stays.
    slot->setPack(FXPack::packWithName("Empty", "pack-empty", 1, {}));
    EXPECT_EQ(slot->type(), "BCHighPassFilter");
}

TEST_F(FXTest, TypeChangeAnnouncesThePackAndTheIndexes)
{
    std::vector<std::string> announced;
    std::vector<platform::Observation> observations;
    for (const char* key : {"type", "pack", "packIndex", "typeIndexInPack", "typeIndex"})
        observations.push_back(slot->observe(key, platform::Observe::newValue,
                                             [&announced, key](const platform::Change&) { announced.push_back(key); }));
    slot->setType("BCFlanger");
    // Looks only for the presence of each key, so the order of the notices and any repeats are
    // left open.
    for (const char* key : {"type", "pack", "packIndex", "typeIndexInPack", "typeIndex"})
        EXPECT_NE(std::find(announced.begin(), announced.end(), key), announced.end()) << key;
    // BCFlanger is the second type of the pack, index 1, here read through key-value access
    // instead of the getter.
    EXPECT_EQ(slot->valueForKey(FX::kTypeIndexInPack).toInt64(), 1);
}

TEST_F(FXTest, SameTypeAgainReSendsTheValuesOnTheNextPass)
{
    slot->setType("BCDelay");
    slot->setParameterValue(0.3f);
    slot->setWetDryValue(0.6f);
    slot->setEnabled(true);
    // Drains the re-send queued by the first setType(), so that the lists below record only what
    // the second one causes.
    driver.runUntilIdle();

    std::vector<std::string> resent;
    std::vector<platform::Observation> observations;
    for (const char* key : {"parameterValue", "wetDryValue", "enabled"})
        observations.push_back(slot->observe(key, platform::Observe::newValue,
                                             [&resent, key](const platform::Change&) { resent.push_back(key); }));
    int typeNotices = 0;
    observations.push_back(
        slot->observe("type", platform::Observe::newValue, [&](const platform::Change&) { ++typeNotices; }));
    slot->setType("BCDelay");
    EXPECT_EQ(typeNotices, 1);  // the container rebuilds the wrapper on this notice
    // Still empty at this point: the values must follow the type notice on a later pass and not
    // arrive inside setType().
    EXPECT_TRUE(resent.empty());
    driver.runUntilIdle();
    // Compares the whole list, so each key has to be sent exactly once and in this order.
    EXPECT_EQ(resent, (std::vector<std::string>{"parameterValue", "wetDryValue", "enabled"}));
    EXPECT_FLOAT_EQ(slot->parameterValue(), 0.3f);
    EXPECT_FLOAT_EQ(slot->wetDryValue(), 0.6f);
    EXPECT_TRUE(slot->enabled());
}

TEST_F(FXTest, NestedTypeChangeFromAnObserverIsIgnoredEntirely)
{
    slot->setType("BCDelay");
    driver.runUntilIdle();
    int nestedCalls = 0;
    const platform::Observation nested =
        slot->observe("pack", platform::Observe::newValue, [&](const platform::Change&) {
            ++nestedCalls;
            // Runs while the outer setType() is still announcing its change. If the slot obeyed
            // this call, it would announce the pack again and come back into this observer.
            slot->setType("SVTempoGate");
        });
    int resends = 0;
    const platform::Observation resent =
        slot->observe("enabled", platform::Observe::newValue, [&](const platform::Change&) { ++resends; });
    slot->setType("BCPhaser");
    // Proves that the nested call was really attempted; without it the checks below could pass
    // with nothing to ignore. The number of pack notices is not fixed, hence at least one.
    EXPECT_GE(nestedCalls, 1);
    EXPECT_EQ(slot->type(), "BCPhaser");
    driver.runUntilIdle();
    EXPECT_EQ(resends, 1);  // the outer change only
}

TEST_F(FXTest, ReSendIsDroppedWhenTheSlotIsGone)
{
    int resends = 0;
    {
        auto gone = platform::make<FX>();
        const platform::Observation observation =
            gone->observe("enabled", platform::Observe::newValue, [&](const platform::Change&) { ++resends; });
        // Queues a re-send and then lets the slot go out of scope before the loop has run.
        gone->setType("BCDelay");
    }
    driver.runUntilIdle();
    EXPECT_EQ(resends, 0);
}

struct DefaultsCase {
    const char* type;
    float parameterValue;
    float wetDryValue;
};

class FXClassDefaultsTest : public FXTest, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(FXClassDefaultsTest, ComeFromTheEffectClassOrFallBack)
{
    slot->setType(GetParam().type);
    EXPECT_FLOAT_EQ(slot->defaultParameterValue(), GetParam().parameterValue);
    EXPECT_FLOAT_EQ(slot->defaultWetDryValue(), GetParam().wetDryValue);
    // The default must also be readable by key, with the same value as the getter.
    EXPECT_FLOAT_EQ(slot->valueForKey(FX::kDefaultParameterValue).toFloat(), GetParam().parameterValue);
}

// The unknown type and the empty type both get the fallback of 0.5 for the parameter and 1.0 for
// wet/dry. BCDelay, SVTempoGate and SVSampleRateReducer have parameter defaults that differ from
// it, which shows that the effect's own values are used.
INSTANTIATE_TEST_SUITE_P(Table, FXClassDefaultsTest,
                         ::testing::Values(DefaultsCase{"BCDelay", 0.0f, 1.0f}, DefaultsCase{"SVTempoGate", 0.4f, 1.0f},
                                           DefaultsCase{"SVSampleRateReducer", 0.75f, 1.0f},
                                           DefaultsCase{"BCLowPassFilter", 0.5f, 1.0f},
                                           DefaultsCase{"QBEcho", 0.5f, 1.0f}, DefaultsCase{"NoSuchEffect", 0.5f, 1.0f},
                                           DefaultsCase{"", 0.5f, 1.0f}));

TEST_F(FXTest, UndefinedKeysAreLoggedAndLeaveTheSlotAlone)
{
    // Must exist before the two accesses below, whose warnings it is to collect.
    const platform::LogCapture log;
    // Reading an unknown key gives an empty value and a warning, not a failure.
    EXPECT_TRUE(slot->valueForKey(platform::Key("volume")).isNone());
    slot->setValueForKey(Value(1), platform::Key("volume"));
    EXPECT_TRUE(log.contains("Warning: accessing undefined key \"volume\" in"));
    EXPECT_TRUE(log.contains("Warning: setting undefined key \"volume\" in"));
}

}  // namespace
