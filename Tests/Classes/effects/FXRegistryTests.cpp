/*
 * Checks the effect registry against the parts of the program that read it: the class allow list,
 * the class lookup, the effect factory, slots, display names and packs. The parameterised suite
 * runs once per registered descriptor, so a newly registered effect is covered without a new test.
 * Two plain tests then check rules that span descriptors, such as unique types and unique places
 * within a pack.
 */
#include "Classes/effects/FXRegistry.h"

#include "Classes/effects/FX.h"
#include "Classes/effects/FXNameTransformer.h"
#include "Classes/effects/FXPack.h"
#include "Classes/effects/FXPackManager.h"
#include "Classes/effects/QBAbstractFX.h"
#include "Platform/Foundation/ClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Copies the descriptors into a vector of its own for ValuesIn. googletest evaluates this while it
// registers the parameterised tests, so the registry must be filled by then; a descriptor added
// later gets no walk test.
std::vector<FXDescriptor> everyDescriptor()
{
    const auto descriptors = FXRegistry::shared().descriptors();
    return {descriptors.begin(), descriptors.end()};
}

// googletest accepts only letters, digits and underscores in these names and needs each to be
// unique, so a registered type has to meet both rules.
std::string typeAsTestName(const ::testing::TestParamInfo<FXDescriptor>& info) { return std::string(info.param.type); }

bool allows(std::string_view type)
{
    const std::vector<std::string>& allowed = FXRegistry::shared().classAllowList();
    return std::find(allowed.begin(), allowed.end(), type) != allowed.end();
}

// Walks the registry: every effect type, as its source registered it.
class FXRegistryWalkTest : public ::testing::TestWithParam<FXDescriptor> {};

// The allow list, the class registry and isBuildable() must agree in both directions: a buildable
// type is allowed and has a class, any other type is not allowed, has no class and yields no
// effect from the factory.
TEST_P(FXRegistryWalkTest, TheTypeIsMadeFromSettingsExactlyWhenItIsBuilt)
{
    const FXDescriptor& descriptor = GetParam();
    EXPECT_EQ(allows(descriptor.type), descriptor.isBuildable());
    const platform::ClassInfo* info = platform::ClassRegistry::shared().lookup(descriptor.type);
    if (descriptor.isBuildable()) {
        ASSERT_NE(info, nullptr) << "the type has no class";
        // The name the class reports must match the key it was found under.
        EXPECT_EQ(info->name(), descriptor.type);
    } else {
        EXPECT_EQ(info, nullptr) << "a name-only type has a class: register it as the effect it is";
        EXPECT_FALSE(QBAbstractFX::effectWithType(descriptor.type, platform::StreamFormat::render(2), 512));
    }
}

TEST_P(FXRegistryWalkTest, AWrapperIsMadeAndSetUpAtTheRenderFormat)
{
    const FXDescriptor& descriptor = GetParam();
    // GTEST_SKIP leaves the test body here, so the other families show up as skipped rather than
    // passed.
    if (descriptor.family != FXFamily::wrapper) GTEST_SKIP() << "not a wrapper of its own";
    const auto effect = QBAbstractFX::effectWithType(descriptor.type, platform::StreamFormat::render(2), 512);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->className(), descriptor.type);
}

TEST_P(FXRegistryWalkTest, ASlotOfTheTypeStartsFromItsDefaults)
{
    const FXDescriptor& descriptor = GetParam();
    const auto slot = platform::make<FX>();
    slot->setType(std::string(descriptor.type));
    if (descriptor.isBuildable()) {
        EXPECT_FLOAT_EQ(slot->defaultParameterValue(), descriptor.parameterDefault);
        EXPECT_FLOAT_EQ(slot->defaultWetDryValue(), descriptor.wetDryDefault);
    } else {
        // A type that builds nothing starts where the engine does.
        const FXDescriptor* engine = FXRegistry::shared().descriptorFor("SBAbstractFX");
        // An ASSERT, because the pointer is dereferenced in the next two lines.
        ASSERT_NE(engine, nullptr);
        EXPECT_FLOAT_EQ(slot->defaultParameterValue(), engine->parameterDefault);
        EXPECT_FLOAT_EQ(slot->defaultWetDryValue(), engine->wetDryDefault);
    }
}

TEST_P(FXRegistryWalkTest, TheInterfaceShowsTheRegisteredName)
{
    const FXDescriptor& descriptor = GetParam();
    EXPECT_EQ(FXNameTransformer::displayNameForType(descriptor.type), descriptor.listing.shownName);
    // The two resonance filters are the wrappers the effect name list leaves without a name.
    const bool unnamed = descriptor.type == "ZPHighPassFilter" || descriptor.type == "ZPLowPassFilter";
    if (descriptor.family == FXFamily::wrapper || descriptor.family == FXFamily::nameOnly) {
        // Comparing two flags checks both directions: the two resonance filters must have an empty
        // name, and the other types of these families must not.
        EXPECT_EQ(descriptor.listing.shownName.empty(), unnamed) << "a wrapper is shown by a name of its own";
    }
}

TEST_P(FXRegistryWalkTest, APackMemberCanBeBuilt)
{
    const FXDescriptor& descriptor = GetParam();
    if (descriptor.listing.pack == FXPackID::none) GTEST_SKIP() << "in no pack";
    // Choosing a pack member has to give a working effect, so a type without a class must stay out
    // of the packs.
    EXPECT_TRUE(descriptor.isBuildable());
    const std::vector<std::string> members = FXRegistry::shared().typesInPack(descriptor.listing.pack);
    EXPECT_NE(std::find(members.begin(), members.end(), descriptor.type), members.end());
}

INSTANTIATE_TEST_SUITE_P(Registry, FXRegistryWalkTest, ::testing::ValuesIn(everyDescriptor()), typeAsTestName);

TEST(FXRegistryTest, EachTypeIsRegisteredOnceAndEveryFamilyIsThere)
{
    std::set<std::string_view> types;
    std::set<FXFamily> families;
    for (const FXDescriptor& descriptor : FXRegistry::shared().descriptors()) {
        // insert() returns false in second when the type is already in the set.
        EXPECT_TRUE(types.insert(descriptor.type).second) << descriptor.type << " registered twice";
        families.insert(descriptor.family);
    }
    // Every type stored settings may name is built now: none is listed by name only.
    EXPECT_EQ(families, (std::set<FXFamily>{FXFamily::wrapper, FXFamily::enginePreset, FXFamily::engine}));
    EXPECT_EQ(FXRegistry::shared().descriptorFor("NoSuchEffect"), nullptr);
}

TEST(FXRegistryTest, APackListsItsMembersByPositionAndThePackManagerShowsThem)
{
    std::set<std::int32_t> positions;
    for (const FXDescriptor& descriptor : FXRegistry::shared().descriptors())
        if (descriptor.listing.pack == FXPackID::essentials) {
            EXPECT_TRUE(positions.insert(descriptor.listing.positionInPack).second)
                << descriptor.type << " shares its place in the pack";
        }
    const std::vector<std::string> essentials = FXRegistry::shared().typesInPack(FXPackID::essentials);
    EXPECT_EQ(essentials.size(), positions.size());
    // Starts at 1 so that each entry is compared with the one before it. The strict comparison
    // rules out equal places as well as a wrong order.
    for (std::size_t i = 1; i < essentials.size(); ++i)
        EXPECT_LT(FXRegistry::shared().descriptorFor(essentials[i - 1])->listing.positionInPack,
                  FXRegistry::shared().descriptorFor(essentials[i])->listing.positionInPack);
    ASSERT_FALSE(FXPackManager::sharedInstance().availablePacks().empty());
    // The essentials must be the first available pack and keep the registry's order.
    EXPECT_EQ(FXPackManager::sharedInstance().availablePacks().front()->types(), essentials);
    // The value none marks a type that is in no pack, so asking for its members gives an empty
    // list even though descriptors carry it.
    EXPECT_TRUE(FXRegistry::shared().typesInPack(FXPackID::none).empty());
}

}  // namespace
