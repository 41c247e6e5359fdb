/*
 * Checks how a nib or image name is matched to the variant files a device can use. Every case
 * writes its files into a fresh temporary folder, opens a bundle on that folder and asks for one
 * name, so the answer rests on the files listed and the device setting alone. Nib answers come
 * back without an extension, while image answers keep theirs.
 */
#include "Classes/core/QBPlatformResources.h"

#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeviceProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

platform::DeviceProfile device(const char* setting)
{
    return platform::DeviceProfile::fromSetting(setting).value();
}

struct NibCase {
    const char* setting;
    std::vector<std::string> files;   // in the bundle
    const char* name;
    const char* expected;
};

class QBPlatformResourcesNibTest : public ::testing::TestWithParam<NibCase> {};

TEST_P(QBPlatformResourcesNibTest, ChoosesTheDeviceVariantThatExists)
{
    const qbtest::TemporaryFolder folder;
    // The content is a dummy, since the choice depends on which files exist and not on what they
    // hold.
    for (const std::string& file : GetParam().files) folder.writeFile(file, "x");
    const platform::Bundle bundle(folder.path());
    EXPECT_EQ(QBPlatformResources::platformNibName(GetParam().name, "DeckViewController", bundle,
                                                   device(GetParam().setting)),
              GetParam().expected);
}

// With height 667 the -568h~iphone file wins over ~iphone, while at height 480 it is passed over
// even as the sole file. Deck-568h.nib without ~iphone does not count as a variant. The plain name
// is the fallback and need not exist, as the tablet row without files shows. An empty name is
// replaced by the controller's class name.
INSTANTIATE_TEST_SUITE_P(
    Table, QBPlatformResourcesNibTest,
    ::testing::Values(NibCase{"phone:375x667@2", {"Deck-568h~iphone.nib", "Deck~iphone.nib"}, "Deck", "Deck-568h~iphone"},
                      NibCase{"phone:375x667@2", {"Deck~iphone.nib"}, "Deck", "Deck~iphone"},
                      NibCase{"phone:375x667@2", {"Deck-568h.nib"}, "Deck", "Deck"},
                      NibCase{"phone:320x480@2", {"Deck-568h~iphone.nib"}, "Deck", "Deck"},
                      NibCase{"tablet", {"Deck~ipad.nib"}, "Deck.nib", "Deck~ipad"},
                      NibCase{"tablet", {}, "Deck", "Deck"},
                      NibCase{"tablet", {"DeckViewController~ipad.nib"}, "", "DeckViewController~ipad"}));

struct ImageCase {
    const char* setting;
    std::vector<std::string> files;
    const char* name;
    const char* prefix;
    const char* expected;
};

class QBPlatformResourcesImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(QBPlatformResourcesImageTest, ChoosesTheDeviceVariantThenAddsThePrefix)
{
    const qbtest::TemporaryFolder folder;
    for (const std::string& file : GetParam().files) folder.writeFile(file, "x");
    const platform::Bundle bundle(folder.path());
    EXPECT_EQ(QBPlatformResources::platformImageName(GetParam().name, GetParam().prefix, bundle,
                                                     device(GetParam().setting)),
              GetParam().expected);
}

// Files are looked up by the name without its prefix, and the prefix goes on last. So
// knob~iphone.png in the bundle gives dark-knob~iphone.png, a name that is not itself in the
// folder.
INSTANTIATE_TEST_SUITE_P(Table, QBPlatformResourcesImageTest,
                         ::testing::Values(ImageCase{"tablet", {"knob~ipad.png", "knob.png"}, "knob.png", "", "knob~ipad.png"},
                                           ImageCase{"tablet", {"knob.png"}, "knob.png", "", "knob.png"},
                                           ImageCase{"phone", {"knob~iphone.png"}, "knob.png", "dark-", "dark-knob~iphone.png"},
                                           ImageCase{"phone", {"knob~ipad.png"}, "knob.png", "dark-", "dark-knob.png"}));

}  // namespace
