/*
 * Checks that an effect's shown name comes out in capitals, first through the instance in the
 * shared registry and then through one built over a French strings table with an accented letter.
 */
#include "Classes/effects/FXNameUppercaseTransformer.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LocalizedStrings.h"
#include "Platform/Foundation/ValueTransformerRegistry.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

TEST(FXNameUppercaseTransformerTest, ShowsTheNameInCapitals)
{
    const auto registered = platform::ValueTransformerRegistry::shared().lookup("FXNameUppercaseTransformer");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->transformedValue(Value("SVSampleRateReducer")).toString(), "BIT CRUSHER");
    EXPECT_EQ(registered->transformedValue(Value("SBRetrigga")).toString(), "SHUFFLE");
    // The fallback name is capitalised too, while the values below that are not text still give
    // none.
    EXPECT_EQ(registered->transformedValue(Value("Crush")).toString(), "UNKNOWN");
    EXPECT_TRUE(registered->transformedValue(Value(1.5)).isNone());
    EXPECT_TRUE(registered->transformedValue(Value()).isNone());
}

TEST(FXNameUppercaseTransformerTest, CapitalisesTheTranslationInAnyScript)
{
    const qbtest::TemporaryFolder folder;
    folder.writeFile("Resources/fr.lproj/Localizable.strings",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>Echo</key><string>\xC3\xA9" "cho 2</string></dict></plist>\n");
    const platform::LocalizedStrings french{platform::Bundle(folder.pathOf("Resources")), "fr"};
    const auto transformer = platform::make<FXNameUppercaseTransformer>(french);
    // The literal is split after the escape because C would otherwise be read as another hex
    // digit. The capital letter has to be formed from a two-byte UTF-8 character, so changing
    // single bytes in the ASCII range would not be enough.
    EXPECT_EQ(transformer->transformedValue(Value("BCDelay")).toString(), "\xC3\x89" "CHO 2");
    // The table has no entry for this name, so the untranslated one is capitalised.
    EXPECT_EQ(transformer->transformedValue(Value("BCPhaser")).toString(), "PHASER");
}

}  // namespace
