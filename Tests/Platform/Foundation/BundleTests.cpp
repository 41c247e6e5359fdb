/*
 * Checks how a bundle turns a resource name into a path: which per-device variants are tried, in
 * which order, and that no lookup leaves the bundle's folder. Two tables drive the name order and
 * the lookups, and the fixture builds small bundles in a temporary folder for the rest. The last
 * tests use the program's real bundle, so they depend on the environment and on the shipped
 * Info.plist.
 */
#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/DeviceProfileOverride.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using platform::Bundle;
using platform::DeviceProfile;

namespace {

// The setting must be one that fromSetting accepts, as the result is dereferenced without a check.
DeviceProfile device(const char* setting) { return *DeviceProfile::fromSetting(setting); }

}  // namespace

// --- the order of per-device names -------------------------------------------------------------

namespace {

// One row: a device setting and the full list of names expected for "Deck", most specific first.
struct CandidateCase {
    const char* name;
    const char* setting;
    std::vector<std::string> candidates;
};

}  // namespace

class BundleCandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(BundleCandidateTest, TriesTheMostSpecificNameFirst)
{
    // Compares the whole list, so an extra, missing or misplaced name fails as well.
    EXPECT_EQ(Bundle::candidateNames("Deck", device(GetParam().setting)), GetParam().candidates);
}

// Tablets get the same two names at either size. On phones the height decides: 480 gives no
// "-568h" names, while 568 and 667 both put the two "-568h" names ahead of "~iphone". The closing
// lambda names the tests, so the row names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, BundleCandidateTest,
    ::testing::Values(CandidateCase{"Tablet", "tablet", {"Deck~ipad", "Deck"}},
                      CandidateCase{"LargeTablet", "tablet:1366x1024", {"Deck~ipad", "Deck"}},
                      CandidateCase{"ShortPhone", "phone:320x480", {"Deck~iphone", "Deck"}},
                      CandidateCase{"TallPhone", "phone:320x568", {"Deck-568h~iphone", "Deck-568h", "Deck~iphone", "Deck"}},
                      CandidateCase{"TallPhone667", "phone:375x667", {"Deck-568h~iphone", "Deck-568h", "Deck~iphone", "Deck"}}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.name); });

// --- lookups in a bundle made by the test ------------------------------------------------------

class BundleTest : public ::testing::Test {
protected:
    // Writes the files with their own relative path as contents, then opens a bundle on their
    // folder. An empty list writes nothing, so the folder itself need not exist yet.
    Bundle makeBundle(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) folder.writeFile("Resources/" + file, file);
        return Bundle(folder.pathOf("Resources"));
    }
    // Gives the absolute path a lookup should return for a file in the bundle.
    std::string resource(const std::string& relative) const { return folder.pathOf("Resources/" + relative); }

    qbtest::TemporaryFolder folder;
};

namespace {

// One row: the files that exist, what is asked for on which device, and the file that should win.
struct LookupCase {
    const char* name;
    const char* setting;
    std::vector<std::string> files;
    const char* lookupName;
    const char* type;
    const char* found;  // null when nothing is found
};

}  // namespace

// Joins the fixture's bundle building with table parameters; TestWithParam would bring in a second
// Test base.
class BundleLookupTest : public BundleTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(BundleLookupTest, FindsTheFirstExistingVariant)
{
    const LookupCase& c = GetParam();
    const Bundle bundle = makeBundle(c.files);
    // The empty third argument is the subfolder, here the top of the bundle.
    const std::optional<std::string> found = bundle.pathForResource(c.lookupName, c.type, {}, device(c.setting));
    // A null found must not reach resource, which would build a std::string from it.
    if (c.found) {
        EXPECT_EQ(found, resource(c.found));
    } else {
        EXPECT_EQ(found, std::nullopt);
    }
}

// The bare "phone" setting counts as a tall phone, as its rows expect "-568h" files to win. With
// "Deck~iphone.nib" and "Deck-568h.nib" both present, the height suffix beats the device suffix.
// When the type is part of the name, the variant still goes before the extension: "knob.png" finds
// "knob~ipad.png".
INSTANTIATE_TEST_SUITE_P(
    Table, BundleLookupTest,
    ::testing::Values(
        LookupCase{"TabletVariant", "tablet", {"knob.png", "knob~ipad.png", "knob~iphone.png"}, "knob", "png", "knob~ipad.png"},
        LookupCase{"TabletFallsBackToPlain", "tablet", {"knob.png", "knob~iphone.png"}, "knob", "png", "knob.png"},
        LookupCase{"PhoneVariant", "phone:320x480", {"knob.png", "knob~ipad.png", "knob~iphone.png"}, "knob", "png", "knob~iphone.png"},
        LookupCase{"ShortPhoneSkipsTallVariants", "phone:320x480", {"knob.png", "knob-568h.png"}, "knob", "png", "knob.png"},
        LookupCase{"TallPhoneMostSpecific", "phone", {"Deck.nib", "Deck~iphone.nib", "Deck-568h.nib", "Deck-568h~iphone.nib"}, "Deck", "nib", "Deck-568h~iphone.nib"},
        LookupCase{"TallPhoneWithoutSuffix", "phone", {"Deck.nib", "Deck~iphone.nib", "Deck-568h.nib"}, "Deck", "nib", "Deck-568h.nib"},
        LookupCase{"TallPhonePhoneVariant", "phone", {"Deck.nib", "Deck~iphone.nib"}, "Deck", "nib", "Deck~iphone.nib"},
        LookupCase{"TallPhonePlain", "phone", {"Deck.nib", "Deck~ipad.nib"}, "Deck", "nib", "Deck.nib"},
        LookupCase{"TabletIgnoresTallVariants", "tablet", {"Deck.nib", "Deck-568h.nib", "Deck-568h~iphone.nib"}, "Deck", "nib", "Deck.nib"},
        LookupCase{"TypeInTheName", "tablet", {"knob.png", "knob~ipad.png"}, "knob.png", "", "knob~ipad.png"},
        LookupCase{"NameWithoutType", "tablet", {"README"}, "README", "", "README"},
        LookupCase{"OtherTypeNotFound", "tablet", {"knob.jpg"}, "knob", "png", nullptr},
        LookupCase{"Missing", "phone", {"other.png"}, "knob", "png", nullptr},
        LookupCase{"FolderInTheName", "tablet", {"Images/knob.png"}, "Images/knob", "png", "Images/knob.png"},
        LookupCase{"ParentFolderRefused", "tablet", {"inside.png"}, "../secret", "png", nullptr},
        LookupCase{"AbsoluteNameRefused", "tablet", {"inside.png"}, "/etc/hostname", "", nullptr}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(BundleTest, NeverFindsAFileOutsideTheBundle)
{
    // Really exists beside the bundle's folder, so a lookup that followed ".." would find it and
    // fail the test.
    folder.writeFile("secret.png", "outside");
    const Bundle bundle = makeBundle({"Skins/knob.png"});
    EXPECT_EQ(bundle.pathForResource("../secret", "png", {}, device("tablet")), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("secret", "png", "..", device("tablet")), std::nullopt);
    // Skins exists, so this path does resolve to the parent folder; it has to be refused for where
    // it ends, not for a missing part.
    EXPECT_EQ(bundle.pathForResource("secret", "png", "Skins/../..", device("tablet")), std::nullopt);
    EXPECT_EQ(bundle.pathForExactResource("../secret", "png"), std::nullopt);
    EXPECT_TRUE(bundle.pathsForResources("png", "..").empty());
}

TEST_F(BundleTest, LooksInsideASubfolder)
{
    const Bundle bundle = makeBundle({"knob.png", "Skins/knob.png", "Skins/knob~ipad.png"});
    EXPECT_EQ(bundle.pathForResource("knob", "png", "Skins", device("tablet")), resource("Skins/knob~ipad.png"));
    // The exact lookup ignores variants: the same name and folder that gave "knob~ipad.png" above
    // give the plain file here.
    EXPECT_EQ(bundle.pathForExactResource("knob", "png", "Skins"), resource("Skins/knob.png"));
    EXPECT_EQ(bundle.pathForExactResource("knob", "png"), resource("knob.png"));
}

TEST_F(BundleTest, UsesTheProcessProfileWhenNoneIsGiven)
{
    const Bundle bundle = makeBundle({"knob.png", "knob~ipad.png", "knob~iphone.png"});
    // Named so that it lasts to the end of the test; a temporary would be gone before the lookup.
    // It is set after the bundle is made, as the profile in force at the lookup is what counts.
    const platform::DeviceProfileOverride phone(device("phone:320x480"));
    EXPECT_EQ(bundle.pathForResource("knob", "png"), resource("knob~iphone.png"));
}

TEST_F(BundleTest, ListsTheFilesOfATypeInAFolderSorted)
{
    // b is written before a, so the order of creation would not pass for a sorted one. The hidden
    // file and the one in "deeper" must stay out, since the listing covers a single folder.
    const Bundle bundle = makeBundle({"Presets/b.preset", "Presets/a.preset", "Presets/notes.txt", "Presets/.hidden.preset",
                                      "Presets/deeper/c.preset", "top.preset"});
    EXPECT_EQ(bundle.pathsForResources("preset", "Presets"),
              (std::vector<std::string>{resource("Presets/a.preset"), resource("Presets/b.preset")}));
    EXPECT_EQ(bundle.pathsForResources("preset"), std::vector<std::string>{resource("top.preset")});
    EXPECT_EQ(bundle.pathsForResources("", "Presets").size(), 4u);  // a, b, notes.txt and the folder "deeper"
    // A folder that is missing gives an empty list, not an error.
    EXPECT_TRUE(bundle.pathsForResources("preset", "Missing").empty());
}

TEST_F(BundleTest, AMissingInfoFileIsAnErrorNamingIt)
{
    const Bundle bundle = makeBundle({"knob.png"});
    const auto info = bundle.infoDictionary();
    ASSERT_FALSE(info.ok());
    EXPECT_NE(info.error().description().find(resource("Info.plist")), std::string::npos) << info.error().description();
}

TEST_F(BundleTest, AnInfoFileThatIsNoDictionaryIsAnError)
{
    const Bundle bundle = makeBundle({});
    // A well-formed property list whose root is an array, so parsing succeeds and it is the type
    // of the root that has to be rejected.
    folder.writeFile("Resources/Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array/></plist>\n");
    EXPECT_FALSE(bundle.infoDictionary().ok());
}

// --- the program's own bundle -----------------------------------------------------------------

TEST(BundleMainTest, IsFoundFromTheEnvironmentOrBesideTheExecutable)
{
    const Bundle& bundle = Bundle::main();
    // An empty QUIB_BUNDLE counts as not set. Without the variable, finding Info.plist below is
    // what shows that the right folder was chosen.
    if (const char* chosen = std::getenv("QUIB_BUNDLE"); chosen && *chosen) {
        EXPECT_EQ(bundle.resourcePath(), chosen);
    }
    EXPECT_TRUE(bundle.pathForExactResource("Info", "plist"));
}

TEST(BundleMainTest, ReadsTheProgramsInfoDictionary)
{
    const auto info = Bundle::main().infoDictionary();
    ASSERT_TRUE(info.ok()) << info.error().description();
    // These values mirror the program's Info.plist, so a new version number there has to be
    // changed here too.
    EXPECT_EQ(info->at("CFBundleIdentifier"), platform::Value("com.corvandine.quib"));
    EXPECT_EQ(info->at("CFBundleName"), platform::Value("quib"));
    EXPECT_EQ(info->at("CFBundleShortVersionString"), platform::Value("0.1"));
}
