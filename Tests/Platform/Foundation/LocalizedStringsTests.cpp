/*
 * Checks how texts are looked up by language, table and key in a bundle's .lproj folders, and what
 * comes back when one of them is absent. The fixture writes a small Resources folder with good,
 * broken and wrongly shaped tables, and its tests build their LocalizedStrings from that. Log
 * captures show when a missing table is reported. The last part leaves the fixture and reads the
 * main bundle's own tables, with one test for each file found.
 */
#include "Platform/Foundation/LocalizedStrings.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

using platform::Bundle;
using platform::LocalizedStrings;

namespace {

/// A strings table as an XML property list.
std::string table(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Keys and texts go in unescaped, so an entry must not hold characters that XML reserves, such
    // as an ampersand.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) text += "\t<key>" + key + "</key>\n\t<string>" + value + "</string>\n";
    return text + "</dict>\n</plist>\n";
}

}  // namespace

class LocalizedStringsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cancel is in the English table but not in the German one below; a fallback case depends
        // on that gap.
        folder.writeFile("Resources/en.lproj/Localizable.strings", table({{"OK", "Okay"}, {"Cancel", "Cancel it"}}));
        folder.writeFile("Resources/en.lproj/MidiModelKeyPath.strings", table({{"turntable1.isPlaying", "Deck 1 Play"}}));
        // Cut off inside a key, so it cannot be parsed.
        folder.writeFile("Resources/en.lproj/Broken.strings", "<plist><dict><key>open");
        // A well-formed property list whose root is an array instead of a dictionary.
        folder.writeFile("Resources/en.lproj/List.strings",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array/></plist>\n");
        // A dictionary in which one entry is a number and the other a text.
        folder.writeFile("Resources/en.lproj/Mixed.strings",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>count</key><integer>3</integer><key>text</key><string>Text</string></dict></plist>\n");
        folder.writeFile("Resources/de.lproj/Localizable.strings", table({{"OK", "In Ordnung"}}));
        // Lies beside Resources, which is where ../../secret leads from inside en.lproj.
        folder.writeFile("secret.strings", table({{"OK", "outside"}}));
    }

    Bundle bundle() const { return Bundle(folder.pathOf("Resources")); }

    qbtest::TemporaryFolder folder;
};

namespace {

struct LookupCase {
    const char* name;
    const char* language;
    const char* table;
    const char* key;
    const char* text;
};

}  // namespace

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class LocalizedStringsLookupTest : public LocalizedStringsTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LocalizedStringsLookupTest, GivesTheTextOrTheKeyItself)
{
    const LookupCase& c = GetParam();
    const platform::LogCapture log;  // keeps the warnings of missing tables out of the output
    const LocalizedStrings strings(bundle(), c.language);
    EXPECT_EQ(strings.localizedString(c.key, c.table), c.text);
}

// Falling back to English goes by table, not by entry. German has no MidiModelKeyPath, so the
// English one answers with Deck 1 Play. German does have a Localizable, only without Cancel, so
// the key comes back and not the English text Cancel it.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalizedStringsLookupTest,
    ::testing::Values(LookupCase{"DefaultTable", "en", "Localizable", "OK", "Okay"},
                      LookupCase{"NamedTable", "en", "MidiModelKeyPath", "turntable1.isPlaying", "Deck 1 Play"},
                      LookupCase{"MissingKey", "en", "Localizable", "Not there", "Not there"},
                      LookupCase{"MissingTable", "en", "Nowhere", "OK", "OK"},
                      LookupCase{"UnreadableTable", "en", "Broken", "OK", "OK"},
                      LookupCase{"TableThatIsNoDictionary", "en", "List", "OK", "OK"},
                      LookupCase{"TextEntry", "en", "Mixed", "text", "Text"},
                      LookupCase{"EntryThatIsNoText", "en", "Mixed", "count", "count"},
                      LookupCase{"OtherLanguage", "de", "Localizable", "OK", "In Ordnung"},
                      LookupCase{"OtherLanguageMissingKey", "de", "Localizable", "Cancel", "Cancel"},
                      LookupCase{"OtherLanguageFallsBackToEnglishTable", "de", "MidiModelKeyPath", "turntable1.isPlaying", "Deck 1 Play"},
                      LookupCase{"TableOutsideTheBundleRefused", "en", "../../secret", "OK", "OK"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(LocalizedStringsTest, UsesTheDefaultTableAndLanguage)
{
    const LocalizedStrings strings(bundle());
    EXPECT_EQ(strings.language(), "en");
    // No table is named here; the text comes from Localizable.
    EXPECT_EQ(strings.localizedString("Cancel"), "Cancel it");
}

TEST_F(LocalizedStringsTest, TellsWhichTablesExistWithoutLogging)
{
    const LocalizedStrings strings(bundle());
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_TRUE(strings.hasTable("Localizable"));
    EXPECT_TRUE(strings.hasTable("MidiModelKeyPath"));
    EXPECT_FALSE(strings.hasTable("Nowhere"));
    // A file of that name is not enough: Broken cannot be parsed and List holds no dictionary, so
    // neither counts as a table.
    EXPECT_FALSE(strings.hasTable("Broken"));
    EXPECT_FALSE(strings.hasTable("List"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LocalizedStringsTest, WarnsOnceAboutEachMissingTable)
{
    const LocalizedStrings strings(bundle());
    const platform::LogCapture log(platform::LogCapture::Threads::callingOnly);
    EXPECT_FALSE(strings.hasTable("Nowhere"));  // asking whether it exists does not use up the warning
    strings.localizedString("a", "Nowhere");
    strings.localizedString("b", "Nowhere");
    // This file exists but cannot be read, which is warned about just like a missing one.
    strings.localizedString("c", "Broken");
    strings.localizedString("d", "Broken");
    strings.localizedString("OK");

    // Five lookups leave two lines, one for Nowhere and one for Broken; the repeats and the good
    // lookup add none.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("Warning: "), 2u);
    EXPECT_TRUE(log.contains("'Nowhere'"));
    EXPECT_TRUE(log.contains("'Broken'"));
}

// --- the tables the program ships ------------------------------------------------------------

namespace {

// Called while googletest builds its list of tests, before the first one runs, so it cannot rely
// on any fixture's set-up.
std::vector<std::string> bundledTables()
{
    std::vector<std::string> tables;
    // Each .lproj folder stands for one language; its last path component then names the folder in
    // which to look for .strings files.
    for (const std::string& language : Bundle::main().pathsForResources("lproj")) {
        const std::string folder = platform::paths::lastComponent(language);
        for (const std::string& path : Bundle::main().pathsForResources("strings", folder)) tables.push_back(path);
    }
    return tables;
}

std::string tableTestName(const ::testing::TestParamInfo<std::string>& info)
{
    // A path ending in en.lproj/Localizable.strings gives en.lproj_Localizable here and
    // en_lproj_Localizable after the loop. The language part keeps the same table in two languages
    // apart, as test names must be unique.
    std::string name = platform::paths::lastComponent(platform::paths::deletingLastComponent(info.param)) + "_" +
                       platform::paths::deletingExtension(platform::paths::lastComponent(info.param));
    for (char& c : name) {
        // Googletest accepts only letters, digits and underscores in these names. The cast is
        // needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

}  // namespace

class BundledStringsTableTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BundledStringsTableTest, ReadsAsADictionaryOfTexts)
{
    const platform::Result<platform::Value> table = platform::PropertyList::readFile(GetParam());
    // Ends the test on failure, as the lines below read the value that only a good result holds.
    ASSERT_TRUE(table.ok()) << table.error().description();
    ASSERT_TRUE(table->isDictionary());
    // For an entry of another type the lookup would give the key instead of a text.
    for (const auto& [key, text] : table->asDictionary()) EXPECT_TRUE(text.isString()) << key;
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundledStringsTableTest, ::testing::ValuesIn(bundledTables()), tableTestName);
