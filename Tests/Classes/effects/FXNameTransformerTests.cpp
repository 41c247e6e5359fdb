/*
 * Checks the step from an effect's type name to the name shown to the user. The fixture writes a
 * German strings table into a temporary folder and builds a transformer over it, and the table
 * test runs type names through that transformer. Further tests cover values that are not text, the
 * instance found in the shared registry, and the static lookup that gives the untranslated name.
 */
#include "Classes/effects/FXNameTransformer.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Value;

/// A transformer over a bundle whose German table translates a few names.
struct FXNameTransformerTest : ::testing::Test {
    FXNameTransformerTest()
    {
        // The members are initialised before this body runs, so the file appears only after
        // `german` was built; the tests rely on the table being read later than that.
        folder.writeFile("Resources/de.lproj/Localizable.strings",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>Echo</key><string>Hall</string>"
                         "<key>Bit Crusher</key><string>Bitzerkleinerer</string>"
                         "<key>Shuffle</key><string>Mischen</string>"
                         "<key>Unknown</key><string>Unbekannt</string>"
                         "</dict></plist>\n");
    }
    // Declared first because the members below are built from its path, and destroyed last for the
    // same reason.
    qbtest::TemporaryFolder folder;
    platform::LocalizedStrings german{platform::Bundle(folder.pathOf("Resources")), "de"};
    platform::Ref<FXNameTransformer> transformer = platform::make<FXNameTransformer>(german);
};

struct NameCase {
    const char* type;
    const char* shown;
};

// The fixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FXNameTransformerTableTest : public FXNameTransformerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FXNameTransformerTableTest, ShowsTheTranslatedNameOrTheNameItself)
{
    EXPECT_EQ(transformer->transformedValue(Value(GetParam().type)).toString(), GetParam().shown);
}

// Shuffle and Unknown do have German entries in the table, so seeing them in English shows that
// they skip the lookup. The match is case-sensitive: "bcdelay" counts as unknown, and so does an
// empty type.
INSTANTIATE_TEST_SUITE_P(
    Table, FXNameTransformerTableTest,
    ::testing::Values(
        // Several types share one name, translated where the table has it.
        NameCase{"BCDelay", "Hall"}, NameCase{"QBDelay", "Hall"}, NameCase{"SBPitchDelayXX3", "Hall"},
        NameCase{"SVSampleRateReducer", "Bitzerkleinerer"},
        // No translation: the name itself.
        NameCase{"SBAddverb", "Reverb"}, NameCase{"AUCAReverb", "Reverb"}, NameCase{"BCFlanger", "Flanger"},
        NameCase{"SVTempoGate", "Gate"}, NameCase{"SBRaumzeit", "Time Travel"},
        NameCase{"SBRaumzeitRecapture", "Time Travel"}, NameCase{"SBTestFX2", "SB Test FX 2"},
        NameCase{"SBBumbleBeeRecapture", "Bumble Bee"},
        // Never translated.
        NameCase{"SBRetrigga", "Shuffle"},
        // Legacy names and types without a name of their own.
        NameCase{"QBEcho", "Unknown"}, NameCase{"Strobe", "Unknown"}, NameCase{"AV Reverb", "Unknown"},
        NameCase{"SBLowPassFilter", "Unknown"}, NameCase{"ZPHighPassFilter", "Unknown"}, NameCase{"", "Unknown"},
        NameCase{"bcdelay", "Unknown"}));

TEST_F(FXNameTransformerTest, AnythingButATextGivesNone)
{
    // No value, null and a number give none, whereas a text that matches no type gives "Unknown".
    EXPECT_TRUE(transformer->transformedValue(Value()).isNone());
    EXPECT_TRUE(transformer->transformedValue(Value::null()).isNone());
    EXPECT_TRUE(transformer->transformedValue(Value(3)).isNone());
    EXPECT_FALSE(transformer->allowsReverseTransformation());
}

TEST_F(FXNameTransformerTest, MainBundleTextsAndTheRegistryName)
{
    const auto registered = platform::ValueTransformerRegistry::shared().lookup("FXNameTransformer");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->className(), "FXNameTransformer");
    // The registered instance doesn't use the fixture's German table.
    EXPECT_EQ(registered->transformedValue(Value("BCHighPassFilter")).toString(), "Highpass Filter");
}

TEST_F(FXNameTransformerTest, DisplayNameForTypeIsUntranslated)
{
    EXPECT_EQ(FXNameTransformer::displayNameForType("BCDelay"), "Echo");
    EXPECT_EQ(FXNameTransformer::displayNameForType("SBTestFX"), "SB Test FX 1");
    // An unknown type gives an empty text here; the word "Unknown" is added only by the
    // transformer.
    EXPECT_TRUE(FXNameTransformer::displayNameForType("Crush").empty());
}

}  // namespace
