// The program's settings pages as they ship in the bundle: every page reads, every setting it
// shows is a registered setting whose factory value is the page's, the rows can show and take
// that value, and every child page is in the bundle.
#include "Classes/model/DJTDefaults.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PathUtilities.h"
#include "Platform/UI/SettingsReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using platform::SettingsSpecifier;

// Takes each plist's file name without folder or extension, so a page goes by the name a child
// entry uses for it. The list is sorted because the binary searches in the test depend on it.
std::vector<std::string> shippedPages()
{
    std::vector<std::string> pages;
    for (const std::string& path : platform::Bundle(platform::SettingsReader::defaultBundlePath()).pathsForResources("plist"))
        pages.push_back(platform::paths::deletingExtension(platform::paths::lastComponent(path)));
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Compares kinds loosely: an integer and a real both map to 1 and match, while true and 1 map to 0
// and 1 and do not. Kinds other than boolean, number and string share 3, so two such values count
// as alike.
bool sameKind(const platform::Value& a, const platform::Value& b)
{
    const auto kind = [](const platform::Value& value) {
        return value.kind() == platform::ValueKind::boolean ? 0 : value.isNumber() ? 1 : value.isString() ? 2 : 3;
    };
    return kind(a) == kind(b);
}

TEST(QBTAppSettingsPagesTest, EveryPageReadsAndNamesOnlyRegisteredSettingsWithTheirFactoryValues)
{
    const std::vector<std::string> pages = shippedPages();
    // The panel's root page and the automix panel's transition page are among them.
    ASSERT_TRUE(std::binary_search(pages.begin(), pages.end(), "Root"));
    ASSERT_TRUE(std::binary_search(pages.begin(), pages.end(), "Transition"));
    const platform::ValueDictionary factory = DJTDefaults::factoryValues(DJTDefaults::builtInSamplerPresetPath());
    std::set<std::string> children;
    std::size_t settings = 0;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const auto reader = platform::make<platform::SettingsReader>(page);
        // An assertion, not an expectation: the checks below would mean nothing on a page that
        // failed to read.
        ASSERT_TRUE(reader->fault().empty()) << reader->fault();
        ASSERT_GT(reader->numberOfSections(), 0);
        for (const platform::Ref<SettingsSpecifier>& entry : reader->allSpecifiers()) {
            SCOPED_TRACE(entry->title());
            EXPECT_NE(entry->kind(), SettingsSpecifier::Kind::unknown) << entry->type();
            // Only a group may go without a title.
            EXPECT_FALSE(entry->title().empty() && entry->kind() != SettingsSpecifier::Kind::group);
            if (entry->kind() == SettingsSpecifier::Kind::childPane) {
                // Comparing the two emptiness flags for inequality is an exclusive or: it fails
                // when both are set and when neither is.
                EXPECT_NE(entry->file().empty(), entry->viewControllerClass().empty()) << "a page or a screen class, not both";
                if (!entry->file().empty()) children.insert(entry->file());
            }
            // Entries without a setting stop here, so the lookup and the count below see settings
            // only.
            if (!entry->isSetting()) continue;
            ++settings;
            const auto registered = factory.find(entry->key());
            // Must end the test on a miss, since the next lines dereference the iterator.
            ASSERT_NE(registered, factory.end()) << entry->key() << " is no registered setting";
            EXPECT_TRUE(sameKind(entry->defaultValue(), registered->second)) << entry->key();
            EXPECT_TRUE(platform::settingValuesEqual(entry->defaultValue(), registered->second))
                << entry->key() << ": " << entry->defaultValue().toString() << " against " << registered->second.toString();
            if (entry->kind() == SettingsSpecifier::Kind::slider) {
                EXPECT_LT(entry->minimumValue(), entry->maximumValue()) << entry->key();
                EXPECT_GE(entry->defaultValue().toFloat(), entry->minimumValue()) << entry->key();
                EXPECT_LE(entry->defaultValue().toFloat(), entry->maximumValue()) << entry->key();
            }
            if (entry->kind() == SettingsSpecifier::Kind::multiValue) {
                EXPECT_EQ(entry->values().size(), entry->titles().size()) << entry->key();
                // The factory value has to be among the row's choices, or the row would have no
                // title to show for it.
                EXPECT_FALSE(entry->titleForValue(registered->second).empty()) << entry->key() << ": the factory value is no choice";
                for (const platform::Value& value : entry->values()) EXPECT_TRUE(sameKind(value, registered->second)) << entry->key();
            }
        }
    }
    // A floor against an empty pass: if no entry counted as a setting, the loop would skip the
    // value checks and still succeed.
    EXPECT_GE(settings, 30u);
    // Looked up after the loop, in the full list of pages, so a child may sort before or after the
    // page that names it.
    for (const std::string& child : children) EXPECT_TRUE(std::binary_search(pages.begin(), pages.end(), child)) << child;
}

}  // namespace
