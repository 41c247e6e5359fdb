/*
 * Builds a small copy of the sysfs layout in a temporary folder and checks the identity that
 * forCard reads from it. Passing the folder as the root keeps the tests independent of the sound
 * cards in the machine.
 */
#include "Platform/MIDI/SoundCardIdentity.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::SoundCardIdentity;

// A sysfs tree with card 1 on a USB device at bus 3, port path 2.4, and card 0 on PCI.
class SoundCardIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string usbDevice = "devices/pci0000:00/usb3/3-2/3-2.4";
        // The values end in a newline, as sysfs files do, and it must not end up in the identity.
        sysfs.writeFile(usbDevice + "/idVendor", "2b73\n");
        sysfs.writeFile(usbDevice + "/idProduct", "0011\n");
        sysfs.writeFile(usbDevice + "/busnum", "3\n");
        sysfs.writeFile(usbDevice + "/devpath", "2.4\n");
        sysfs.makeFolder(usbDevice + "/3-2.4:1.0");
        sysfs.writeFile("class/sound/card1/id", "DJController\n");
        // The card's device link leads to the USB interface folder, while the vendor, product and
        // place are files of its parent, so the lookup has to go up one level from the link's
        // target.
        std::filesystem::create_directory_symlink(sysfs.pathOf(usbDevice + "/3-2.4:1.0"), sysfs.pathOf("class/sound/card1/device"));
        sysfs.makeFolder("devices/pci0000:00/0000:00:1f.3");
        sysfs.writeFile("class/sound/card0/id", "PCH\n");
        std::filesystem::create_directory_symlink(sysfs.pathOf("devices/pci0000:00/0000:00:1f.3"), sysfs.pathOf("class/sound/card0/device"));
    }

    qbtest::TemporaryFolder sysfs;
};

TEST_F(SoundCardIdentityTest, AUsbCardIsNamedByItsDeviceAndPlace)
{
    const auto identity = SoundCardIdentity::forCard(1, sysfs.path());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->usbVendorProduct, 0x2b730011u);
    // The bus number fills the top byte and each port of the path takes one hex digit after it:
    // bus 3 and path 2.4 give 03, 2, 4 and then zeros.
    EXPECT_EQ(identity->usbLocationID, 0x03240000u);
    EXPECT_EQ(identity->deviceIdentity, "usb:2b73:0011@03240000");
}

TEST_F(SoundCardIdentityTest, AnotherCardIsNamedByItsIdAndAMissingOneHasNone)
{
    const auto identity = SoundCardIdentity::forCard(0, sysfs.path());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->deviceIdentity, "card:PCH");
    EXPECT_EQ(identity->usbVendorProduct, 0u);
    // Card 2 has no folder in the tree, and -1 is no card number; both give an empty result.
    EXPECT_FALSE(SoundCardIdentity::forCard(2, sysfs.path()));
    EXPECT_FALSE(SoundCardIdentity::forCard(-1, sysfs.path()));
}

}  // namespace
