/*
 * Checks which MIDI ports may be driven: a hardware port may at once, while a software port has to
 * be enabled by its display name first, and the enabled names are kept in a defaults file in a
 * temporary folder.
 */
#include "Classes/midi/QBMidiSoftwarePortSettings.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

platform::Ref<platform::MidiEndpoint> portNamed(std::string name, bool software)
{
    platform::MidiEndpointDescription description;
    description.displayName = std::move(name);
    description.isSoftwarePort = software;
    // Only a hardware port gets an identity, so two ports can share a name and still differ in
    // kind.
    if (!software) description.deviceIdentity = "usb:1234:0001@01100000";
    return platform::make<platform::MidiEndpoint>(nullptr, std::move(description));
}

TEST(QBMidiSoftwarePortSettingsTest, ASoftwarePortIsDrivenOnlyOnceEnabledByName)
{
    const qbtest::TemporaryFolder folder;
    const auto defaults = platform::make<platform::Defaults>(folder.pathOf("defaults.plist"));
    QBMidiSoftwarePortSettings settings(*defaults);
    const auto hardware = portNamed("Foo DJ MIDI 1", false);
    const auto virtualPort = portNamed("Foo DJ MIDI 1", true);
    EXPECT_TRUE(settings.mayDrive(*hardware));
    EXPECT_FALSE(settings.mayDrive(*virtualPort));

    settings.setSoftwarePortEnabled("Foo DJ MIDI 1", true);
    // Enabling twice must still store the name once.
    settings.setSoftwarePortEnabled("Foo DJ MIDI 1", true);
    EXPECT_TRUE(settings.mayDrive(*virtualPort));
    EXPECT_EQ(defaults->arrayForKey(QBMidiSoftwarePortSettings::kEnabledSoftwarePortsKey).size(), 1u);
    EXPECT_FALSE(settings.mayDrive(*portNamed("Foo DJ MIDI 2", true)));

    settings.setSoftwarePortEnabled("Foo DJ MIDI 1", false);
    EXPECT_FALSE(settings.mayDrive(*virtualPort));
    // An empty name can't be enabled, so a nameless software port stays off.
    settings.setSoftwarePortEnabled("", true);
    EXPECT_FALSE(settings.mayDrive(*portNamed("", true)));
}

}  // namespace
